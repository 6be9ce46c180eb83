#include "interactables/wardrobe.h"

#include <godot_cpp/core/class_db.hpp>

namespace godot {

void Wardrobe::_bind_methods() {}

} // namespace godot
