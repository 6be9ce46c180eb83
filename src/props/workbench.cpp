#include "props/workbench.h"

#include <godot_cpp/core/class_db.hpp>

namespace godot {

void Workbench::_bind_methods() {}

} // namespace godot
