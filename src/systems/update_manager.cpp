#include "systems/update_manager.h"

#include <godot_cpp/core/class_db.hpp>

namespace godot {

void UpdateManager::_bind_methods() {}

} // namespace godot
