#include "props/path_trinkets.h"

#include <godot_cpp/core/class_db.hpp>

namespace godot {

void PathTrinkets::_bind_methods() {}

} // namespace godot
