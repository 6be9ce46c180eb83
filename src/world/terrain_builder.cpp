#include "world/terrain_builder.h"

#include <godot_cpp/core/class_db.hpp>

namespace godot {

void TerrainBuilder::_bind_methods() {}

} // namespace godot
