#include "props/floating_lanterns.h"

#include <godot_cpp/core/class_db.hpp>

namespace godot {

void FloatingLanterns::_bind_methods() {}

} // namespace godot
