#include "props/garden_gnome.h"

#include <godot_cpp/core/class_db.hpp>

namespace godot {

void GardenGnome::_bind_methods() {}

} // namespace godot
