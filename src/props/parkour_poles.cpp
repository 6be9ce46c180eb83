#include "props/parkour_poles.h"

#include <godot_cpp/core/class_db.hpp>

namespace godot {

void ParkourPoles::_bind_methods() {}

} // namespace godot
