#include "props/beach_shell.h"

#include <godot_cpp/core/class_db.hpp>

namespace godot {

void BeachShell::_bind_methods() {}

} // namespace godot
