#include "systems/save_system.h"

#include <godot_cpp/core/class_db.hpp>

namespace godot {

void SaveSystem::_bind_methods() {}

} // namespace godot
