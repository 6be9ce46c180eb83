#include "props/plant_stand.h"

#include <godot_cpp/core/class_db.hpp>

namespace godot {

void PlantStand::_bind_methods() {}

} // namespace godot
