#include "entities/dock_moths.h"

#include <godot_cpp/core/class_db.hpp>

namespace godot {

void DockMoths::_bind_methods() {}

} // namespace godot
