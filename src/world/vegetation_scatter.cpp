#include "world/vegetation_scatter.h"

#include "world/terrain_builder.h"

namespace godot {

VegetationScatter::VegetationScatter(TerrainBuilder *p_terrain) :
		terrain(p_terrain) {
}

ScatterLayer &VegetationScatter::layer(const std::string &p_name) {
	return layers[p_name];
}

void VegetationScatter::run() {
}

void VegetationScatter::add_layers() {
}

void TerrainBuilder::scatter_vegetation() {
	VegetationScatter scatter(this);
	scatter.run();
}

bool TerrainBuilder::is_near_bridge(float p_x, float p_z) const {
	(void)p_x;
	(void)p_z;
	return false;
}

} // namespace godot
