#pragma once

#include "world/instance_layers.h"

#include <godot_cpp/classes/array_mesh.hpp>
#include <godot_cpp/classes/mesh.hpp>
#include <godot_cpp/classes/ref.hpp>
#include <godot_cpp/variant/vector3.hpp>

#include <random>
#include <vector>

namespace godot {

// One crown blob of a tree shape, in unscaled metres around the trunk axis.
struct TreeCluster {
	float angle = 0.0f;
	float reach = 0.0f;
	float height = 0.0f;
	float radius = 0.0f;
};

// A tapered branch from near the trunk axis out to one crown blob.
struct TreeBranch {
	float angle = 0.0f;
	float reach = 0.0f;
	float base_height = 0.0f;
	float tip_height = 0.0f;
	float base_radius = 0.0f;
	float tip_radius = 0.0f;
};

// One of the six tree shapes every tree of the world is drawn from.
struct TreeVariant {
	std::vector<TreeCluster> clusters;
	std::vector<TreeBranch> branches;
	Ref<ArrayMesh> wood_mesh;
	float top_height = 4.0f;
	float cap_height = 3.3f;
	float crown_radius = 1.7f;
};

constexpr int TREE_VARIANT_COUNT = 6;
constexpr int SNOW_TIER_COUNT = 3;
// Absolute crown-top heights from which a tree belongs to the next snow tier: higher crowns whiten later.
constexpr float SNOW_TIER_MID_TOP = 5.35f;
constexpr float SNOW_TIER_HIGH_TOP = 7.35f;

// 0, 1 or 2 for a crown top at p_crown_top metres.
int tree_snow_tier(float p_crown_top);
// "T1LowSnow", "T2MidSnow", "T3HighSnow"; the low tier's name for an index out of range.
const char *snow_tier_name(int p_tier);

// Draws one tree shape; wood_mesh stays null.
TreeVariant generate_tree_variant(std::mt19937 &r_rng);
// Trunk and branches of the variant as one smooth surface with a white vertex colour, so that the
// instance colour gives the bark its tint.
Ref<ArrayMesh> build_tree_wood_mesh(const TreeVariant &p_variant);

// Shared tree and bush resources of one scatter call, and the batches the tree steps fill.
struct TreeScatterState {
	std::vector<TreeVariant> variants;
	Ref<ArrayMesh> crown_meshes[SNOW_TIER_COUNT];
	Ref<Mesh> snow_cap_meshes[SNOW_TIER_COUNT];
	Ref<ArrayMesh> bush_mesh;
	Ref<Mesh> fruit_mesh;

	// Batches inside the scatter's layer map; map entries never move, so the pointers stay valid.
	InstanceBatch *trunks[TREE_VARIANT_COUNT] = {};
	InstanceBatch *crowns[SNOW_TIER_COUNT][TREE_VARIANT_COUNT] = {};
	InstanceBatch *snow_caps[SNOW_TIER_COUNT] = {};
	InstanceBatch *fruit = nullptr;
	InstanceBatch *bushes = nullptr;
	InstanceBatch *berry_bushes = nullptr;
	InstanceBatch *berries = nullptr;

	// Grove trees come first in the scatter's tree positions; this many of them.
	int grove_tree_count = 0;
	// Centres of the usable berry-bush patches, in patch order.
	std::vector<Vector3> berry_bush_spots;
};

} // namespace godot
