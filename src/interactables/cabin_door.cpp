#include "interactables/cabin_door.h"

#include <godot_cpp/core/class_db.hpp>

namespace godot {

void CabinDoor::_bind_methods() {}

void CabinDoor::_process(double) {}

} // namespace godot
