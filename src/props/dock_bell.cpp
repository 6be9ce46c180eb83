#include "props/dock_bell.h"

#include <godot_cpp/core/class_db.hpp>

namespace godot {

void DockBell::_bind_methods() {}

} // namespace godot
