#include "interactables/farm_animal.h"

#include <godot_cpp/core/class_db.hpp>

namespace godot {

void FarmAnimal::_bind_methods() {}

} // namespace godot
