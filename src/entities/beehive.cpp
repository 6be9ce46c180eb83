#include "entities/beehive.h"

#include <godot_cpp/core/class_db.hpp>

namespace godot {

void Beehive::_bind_methods() {}

} // namespace godot
