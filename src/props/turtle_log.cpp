#include "props/turtle_log.h"

#include <godot_cpp/core/class_db.hpp>

namespace godot {

void TurtleLog::_bind_methods() {}

} // namespace godot
