#include "world/stone_path.h"

#include <godot_cpp/core/class_db.hpp>

namespace godot {

void StonePath::_bind_methods() {}

} // namespace godot
