#include "interactables/bed.h"

#include <godot_cpp/core/class_db.hpp>

namespace godot {

void Bed::_bind_methods() {}

} // namespace godot
