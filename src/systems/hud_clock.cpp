#include "systems/hud_clock.h"

#include <godot_cpp/core/class_db.hpp>

namespace godot {

void HUDClock::_bind_methods() {}

} // namespace godot
