#include "props/shell_field.h"

#include <godot_cpp/core/class_db.hpp>

namespace godot {

void ShellField::_bind_methods() {}

} // namespace godot
