#include "interactables/duck_flock.h"

#include <godot_cpp/core/class_db.hpp>

namespace godot {

void DuckFlock::_bind_methods() {}

} // namespace godot
