#include "props/kitchen_pantry.h"

#include <godot_cpp/core/class_db.hpp>

namespace godot {

void KitchenPantry::_bind_methods() {}

} // namespace godot
