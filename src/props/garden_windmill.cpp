#include "props/garden_windmill.h"

#include <godot_cpp/core/class_db.hpp>

namespace godot {

void GardenWindmill::_bind_methods() {}

} // namespace godot
