#include "systems/fishing_system.h"

#include <godot_cpp/core/class_db.hpp>

namespace godot {

void FishingSystem::_bind_methods() {}

} // namespace godot
