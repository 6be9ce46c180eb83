#include "world/sky_cycle.h"

#include <godot_cpp/core/class_db.hpp>

namespace godot {

void SkyCycle::_bind_methods() {}

} // namespace godot
