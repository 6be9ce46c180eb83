#include "world/ambience.h"

#include <godot_cpp/core/class_db.hpp>

namespace godot {

void Ambience::_bind_methods() {}

} // namespace godot
