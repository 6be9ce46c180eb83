#include "props/yarn_basket.h"

#include <godot_cpp/core/class_db.hpp>

namespace godot {

void YarnBasket::_bind_methods() {}

} // namespace godot
