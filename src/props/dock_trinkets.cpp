#include "props/dock_trinkets.h"

#include <godot_cpp/core/class_db.hpp>

namespace godot {

void DockTrinkets::_bind_methods() {}

} // namespace godot
