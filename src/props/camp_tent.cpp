#include "props/camp_tent.h"

#include "world/sky_cycle.h"

#include <godot_cpp/classes/omni_light3d.hpp>
#include <godot_cpp/core/class_db.hpp>

namespace godot {

void CampTent::_bind_methods() {}

} // namespace godot
