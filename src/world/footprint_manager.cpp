#include "world/footprint_manager.h"

#include <godot_cpp/core/class_db.hpp>

namespace godot {

void FootprintManager::_bind_methods() {}

void FootprintManager::_process(double) {}

} // namespace godot
