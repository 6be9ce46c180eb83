#include "props/garden_tools.h"

#include <godot_cpp/core/class_db.hpp>

namespace godot {

void GardenTools::_bind_methods() {}

} // namespace godot
