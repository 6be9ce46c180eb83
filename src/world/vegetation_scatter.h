#pragma once

#include "world/instance_layers.h"
#include "world/vegetation_cover.h"
#include "world/vegetation_stones.h"
#include "world/vegetation_trees.h"

#include <godot_cpp/classes/mesh.hpp>
#include <godot_cpp/classes/ref.hpp>
#include <godot_cpp/variant/vector2.hpp>

#include <map>
#include <random>
#include <string>
#include <vector>

namespace godot {

class TerrainBuilder;

// A batch waiting to become a layer, with the mesh its layer draws.
struct ScatterLayer {
	InstanceBatch batch;
	Ref<Mesh> mesh;
};

// The working state of one scatter call. Sections run in a fixed order and share the generators, so
// the order of sections and of the draws inside them fixes the world.
class VegetationScatter {
public:
	explicit VegetationScatter(TerrainBuilder *p_terrain);

	TerrainBuilder *terrain = nullptr;

	std::mt19937 main_rng{ 1337 };
	std::mt19937 pick_rng{ 20250810 };
	std::mt19937 water_rng{ 552211 };
	std::mt19937 shape_rng{ 90210 };
	// The one further generator, seeded anew at the start of each section that uses it.
	std::mt19937 section_rng;

	std::vector<Vector2> tree_positions;

	// Batches by their final layer name ("TreeTrunks_A3", "GrassTufts", ...), created on first use.
	std::map<std::string, ScatterLayer> layers;
	ScatterLayer &layer(const std::string &p_name);

	TreeScatterState trees;
	CoverScatterState cover;
	StoneScatterState stones;

	// The whole call, section by section.
	void run();

	// Trees, bushes, berry bushes, stumps (vegetation_trees.cpp).
	void make_tree_resources();
	// One tree at (x, z): trunk, crown blobs, snow caps, fruit, its collision body and its position.
	void place_tree(float p_x, float p_z);
	void place_trees();
	void place_bushes_and_berries();
	void place_stumps();

	// Grass, water plants, flowers and the forest floor (vegetation_cover.cpp).
	void make_cover_resources();
	void place_grass();
	// Waits for the pitch carpet's blades that place_grass left to the workers.
	void finish_carpet();
	void place_water_plants_and_flowers();
	// The forest floor, layer by layer: fallen leaves, fallen logs, mushroom clusters, dandelions.
	void place_forest_floor();
	void place_fallen_leaves();
	void place_fallen_logs();
	void place_mushroom_clusters();
	// One cluster's mushrooms about its centre, then perhaps its glow motes.
	void place_mushroom_cluster(float p_cx, float p_cz, float p_ground);
	void place_dandelions();

	// Rocks, boulders and reefs (vegetation_stones.cpp). Boulders and reefs make their own layers.
	void make_stone_resources();
	void place_rocks();
	void place_boulders();
	void place_reefs();

	// The remaining layers in their fixed order, then the glow motes.
	void add_layers();
};

} // namespace godot
