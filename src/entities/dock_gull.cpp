#include "entities/dock_gull.h"

#include <godot_cpp/core/class_db.hpp>

namespace godot {

void DockGull::_bind_methods() {}

} // namespace godot
