#include "props/writing_desk.h"

#include <godot_cpp/core/class_db.hpp>

namespace godot {

void WritingDesk::_bind_methods() {}

} // namespace godot
