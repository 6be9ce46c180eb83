#include "world/terrain_builder.h"

namespace godot {

void TerrainBuilder::update_materials() {
}

} // namespace godot
