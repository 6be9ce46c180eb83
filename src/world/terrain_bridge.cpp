#include "world/terrain_builder.h"

namespace godot {

void TerrainBuilder::build_stream_bridge() {
}

} // namespace godot
