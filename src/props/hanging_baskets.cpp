#include "props/hanging_baskets.h"

#include <godot_cpp/core/class_db.hpp>

namespace godot {

void HangingBaskets::_bind_methods() {}

} // namespace godot
