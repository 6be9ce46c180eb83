#include "props/reading_corner.h"

#include <godot_cpp/core/class_db.hpp>

namespace godot {

void ReadingCorner::_bind_methods() {}

} // namespace godot
