#include "props/snowman.h"

#include <godot_cpp/core/class_db.hpp>

namespace godot {

void Snowman::_bind_methods() {}

} // namespace godot
