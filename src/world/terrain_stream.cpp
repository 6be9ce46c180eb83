#include "world/terrain_builder.h"

namespace godot {

Vector3 TerrainBuilder::stream_point(float p_u) {
	(void)p_u;
	return Vector3();
}

void TerrainBuilder::build_stream_and_waterfall() {
}

void TerrainBuilder::build_waterfall() {
}

} // namespace godot
