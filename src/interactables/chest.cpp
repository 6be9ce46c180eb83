#include "interactables/chest.h"

#include <godot_cpp/core/class_db.hpp>

namespace godot {

void Chest::_bind_methods() {}

void Chest::_process(double) {}

} // namespace godot
