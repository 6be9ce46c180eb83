#include "props/swallow_nest.h"

#include <godot_cpp/core/class_db.hpp>

namespace godot {

void SwallowNest::_bind_methods() {}

} // namespace godot
