#include "entities/bird.h"

#include <godot_cpp/core/class_db.hpp>

namespace godot {

void Bird::_bind_methods() {}

} // namespace godot
