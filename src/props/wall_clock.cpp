#include "props/wall_clock.h"

#include <godot_cpp/core/class_db.hpp>

namespace godot {

void WallClock::_bind_methods() {}

} // namespace godot
