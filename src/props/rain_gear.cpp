#include "props/rain_gear.h"

#include <godot_cpp/core/class_db.hpp>

namespace godot {

void RainGear::_bind_methods() {}

} // namespace godot
