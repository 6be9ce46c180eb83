/*
 * Fills the terrain with vegetation and stones, then turns the collected batches into scene nodes.
 * One run makes the shared resources, lets each placing section continue the random sequences of
 * the one before, and finally adds the named layers as nodes. The scatter object lives only for
 * that call, while the nodes stay with the terrain. A separate test tells whether a point lies
 * close to a bridge.
 */
#include "world/vegetation_scatter.h"

#include "world/terrain_builder.h"

#include <godot_cpp/classes/cpu_particles3d.hpp>
#include <godot_cpp/classes/geometry_instance3d.hpp>

#include <cmath>
#include <cstdio>

namespace godot {

VegetationScatter::VegetationScatter(TerrainBuilder *p_terrain)
		: terrain(p_terrain) {
}

// Asking for an unknown name creates an empty layer, so a misspelt name raises no error. A new
// layer also needs its name in the order list of add_layers(), or it never becomes a node.
ScatterLayer &VegetationScatter::layer(const std::string &p_name) {
	return layers[p_name];
}

void VegetationScatter::run() {
	terrain->bush_volumes.clear();

	// No generator is drawn in the resource phase except the tree shapes.
	make_tree_resources();
	make_cover_resources();
	make_stone_resources();

	// Every section continues the sequences of the sections before it, so this order fixes the world.
	place_trees();
	place_bushes_and_berries();
	place_grass();
	place_water_plants_and_flowers();
	place_rocks();
	place_forest_floor();
	place_boulders();
	place_reefs();
	place_stumps();
	// Must come before add_layers(), which skips a layer whose batch is still empty.
	finish_carpet();

	add_layers();
}

void VegetationScatter::add_layers() {
	// The batches that become one node per 80 m cell, so the engine culls them per cell.
	enum Split {
		SINGLE,
		CHUNKED,
		CHUNKED_NO_SHADOWS,
	};
	struct Slot {
		std::string name;
		Split split;
	};
	std::vector<Slot> order;
	order.push_back({ "TreeStumps", SINGLE });
	order.push_back({ "StumpTops", SINGLE });
	char name[64];
	for (int v = 0; v < TREE_VARIANT_COUNT; v++) {
		std::snprintf(name, sizeof(name), "TreeTrunks_A%d", v);
		order.push_back({ name, CHUNKED });
	}
	for (int t = 0; t < SNOW_TIER_COUNT; t++) {
		for (int v = 0; v < TREE_VARIANT_COUNT; v++) {
			std::snprintf(name, sizeof(name), "TreeCanopy%s_A%d", snow_tier_name(t), v);
			order.push_back({ name, CHUNKED });
		}
		std::snprintf(name, sizeof(name), "TreeSnowCaps%s", snow_tier_name(t));
		order.push_back({ name, CHUNKED });
	}
	order.push_back({ "TreeFruits", CHUNKED });
	for (const char *single : { "Bushes", "BerryBushes", "Berries" }) {
		order.push_back({ single, SINGLE });
	}
	order.push_back({ "GrassTufts", CHUNKED_NO_SHADOWS });
	for (const char *single : { "GrassCarpet", "Reeds", "TallGrass", "LilyPads", "LotusFlowers", "Flowers", "Rocks", "Pebbles", "FallenLeaves", "Scree", "FallenLogs", "MushroomStems", "MushroomCaps", "MushroomSpots", "ShroomSnow", "DandelionStems", "Dandelions" }) {
		order.push_back({ single, SINGLE });
	}

	for (const Slot &slot : order) {
		auto found = layers.find(slot.name);
		// Uses find() rather than layer(), so that looking up an unused name adds no entry.
		if (found == layers.end() || found->second.batch.empty()) {
			continue;
		}
		const ScatterLayer &entry = found->second;
		const String layer_name = String::utf8(slot.name.c_str());
		if (slot.split == SINGLE) {
			add_instance_layer(terrain, layer_name, entry.mesh, entry.batch);
		} else {
			add_chunked_instance_layer(terrain, layer_name, entry.mesh, entry.batch, slot.split == CHUNKED);
		}
	}

	// The single-layer builder leaves shadows on; the two grass layers turn theirs off by name.
	for (const char *grass : { "GrassCarpet", "TallGrass" }) {
		// Works only after the loop above has made the nodes. A skipped layer has no node, hence
		// the null check.
		GeometryInstance3D *geometry = Object::cast_to<GeometryInstance3D>(terrain->get_node_or_null(NodePath(grass)));
		if (geometry) {
			geometry->set_cast_shadows_setting(GeometryInstance3D::SHADOW_CASTING_SETTING_OFF);
		}
	}

	for (CPUParticles3D *motes : terrain->mushroom_motes) {
		if (motes) {
			terrain->add_child(motes);
		}
	}
}

void TerrainBuilder::scatter_vegetation() {
	VegetationScatter scatter(this);
	scatter.run();
}

bool TerrainBuilder::is_near_bridge(float p_x, float p_z) const {
	// The bridge runs along x, and lake_center.y holds a world z. The box reaches 0.6 past both
	// ends and 2.6 to either side.
	if (p_x > bridge_west_x - 0.6f && p_x < bridge_east_x + 0.6f && std::fabs(p_z - lake_center.y) < 2.6f) {
		return true;
	}
	// The stream bridge's centre.
	const float dx = p_x - 50.0f;
	const float dz = p_z - 69.4f;
	// A point at (52, 72.4) gives offsets 2 and 3, a distance of about 3.61, and so counts as
	// near.
	return std::sqrt(dx * dx + dz * dz) < 3.8f;
}

} // namespace godot
