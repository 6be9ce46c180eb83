#include "props/campfire.h"

#include <godot_cpp/core/class_db.hpp>

namespace godot {

void Campfire::_bind_methods() {}

} // namespace godot
