/*
 * Grows a set of random tree shapes, then plants trees, bushes, berry patches and stumps from
 * them. make_tree_resources comes first: it builds the meshes and stores pointers to the batches
 * that the placing steps fill. Every planted tree goes into tree_positions, which keeps later
 * trees at a distance and gives berry patches and stumps something to stand near, so trees must
 * precede both. Placement draws from main_rng, a tree's variant and blob details from pick_rng,
 * variant shapes from shape_rng and stumps from a reseeded section_rng. The order of draws within
 * each generator is therefore part of the result.
 */
#include "world/vegetation_trees.h"

#include "kit/collision.h"
#include "kit/random.h"
#include "world/noise_meshes.h"
#include "world/scatter_materials.h"
#include "world/scatter_picks.h"
#include "world/terrain_builder.h"
#include "world/vegetation_scatter.h"

#include <godot_cpp/classes/class_db_singleton.hpp>
#include <godot_cpp/classes/cylinder_mesh.hpp>
#include <godot_cpp/classes/node3d.hpp>
#include <godot_cpp/classes/sphere_mesh.hpp>
#include <godot_cpp/classes/standard_material3d.hpp>
#include <godot_cpp/classes/surface_tool.hpp>
#include <godot_cpp/core/math.hpp>
#include <godot_cpp/variant/string_name.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace godot {

using namespace scatter_picks;

namespace {

// The scatter's angle constant, a little short of 2π.
constexpr float FULL_TURN = 6.2831f;

// Truncates c·U to an index below p_count (p_count ≥ 1).
int pick_index(float p_scaled, int p_count) {
	// Written as a negation so that NaN, which fails every comparison, also lands on index 0.
	// Together with the upper check this keeps the cast to int within range.
	if (!(p_scaled >= 0.0f)) {
		return 0;
	}
	if (p_scaled >= float(p_count)) {
		return p_count - 1;
	}
	return std::min(int(p_scaled), p_count - 1);
}

// A mesh without surfaces is passed over as well as a null one, because setting surface 0 needs
// that surface to exist.
void set_surface_material(const Ref<Mesh> &p_mesh, const Ref<Material> &p_material) {
	if (p_mesh.is_valid() && p_mesh->get_surface_count() > 0) {
		p_mesh->surface_set_material(0, p_material);
	}
}

// Where a tree may stand: the tests of both tree steps, in their order.
bool is_tree_spot(const TerrainBuilder &p_terrain, const std::vector<Vector2> &p_trees, float p_x, float p_z) {
	// No generator is passed in, so a rejected spot costs the caller nothing beyond its position
	// draws. The scan over all earlier trees stands last and runs only for spots that passed
	// everything else.
	const float b = scatter_bound(p_terrain.terrain_size);
	if (std::fabs(p_x) > b || std::fabs(p_z) > b) {
		return false;
	}
	if (distance(p_x, p_z, p_terrain.spawn_pad_center) < 5.0f) {
		return false;
	}
	if (p_terrain.is_in_flat_rect(p_x, p_z)) {
		return false;
	}
	if (p_terrain.distance_to_path(p_x, p_z) < 2.2f) {
		return false;
	}
	if (p_terrain.is_near_bridge(p_x, p_z)) {
		return false;
	}
	if (distance(p_x, p_z, p_terrain.disc_pad_center) < 14.0f) {
		return false;
	}
	if (p_terrain.is_in_lake(p_x, p_z, 3.5f)) {
		return false;
	}
	if (TerrainBuilder::stream_distance(p_x, p_z).distance < 6.0f) {
		return false;
	}
	const float h = p_terrain.height_at(p_x, p_z);
	// The lower limit follows the water but the upper one is a fixed height, so raising the water
	// narrows the band: at water level 2 trees stand between 2.6 and 4, and above 3.4 there are
	// none.
	if (h < p_terrain.water_level + 0.6f || h > 4.0f) {
		return false;
	}
	if (p_terrain.slope_at(p_x, p_z) > 0.55f) {
		return false;
	}
	// Squared metres: trees stand about 2.3 m apart at least.
	for (const Vector2 &tree : p_trees) {
		const float dx = p_x - tree.x;
		const float dz = p_z - tree.y;
		if (dx * dx + dz * dz < 5.3f) {
			return false;
		}
	}
	return true;
}

// The tests of a berry-bush patch centre and of each of its bushes (the bushes skip the pitch test).
bool is_berry_spot(const TerrainBuilder &p_terrain, float p_x, float p_z, bool p_test_pitch) {
	if (p_test_pitch && p_terrain.is_in_flat_rect(p_x, p_z)) {
		return false;
	}
	if (distance(p_x, p_z, p_terrain.disc_pad_center) < 10.0f) {
		return false;
	}
	if (p_terrain.distance_to_path(p_x, p_z) < 1.4f) {
		return false;
	}
	if (p_terrain.is_near_bridge(p_x, p_z)) {
		return false;
	}
	if (p_terrain.height_at(p_x, p_z) < p_terrain.water_level + 0.3f) {
		return false;
	}
	return p_terrain.slope_at(p_x, p_z) <= 0.7f;
}

// The look of one snow tier. The name becomes part of layer names, the seed shapes the crown mesh,
// and the start and end are registered with the tier's snow materials.
struct SnowTierLook {
	const char *name;
	int crown_seed;
	float snow_start;
	float snow_end;
};

// The index is the number tree_snow_tier returns, so rows must stay in rising order. Each range is
// 0.3 wide and starts 0.2 after the one before, so neighbouring tiers overlap by 0.1.
const SnowTierLook SNOW_TIERS[SNOW_TIER_COUNT] = {
	{ "T1LowSnow", 6100, 0.15f, 0.45f },
	{ "T2MidSnow", 6137, 0.35f, 0.65f },
	{ "T3HighSnow", 6174, 0.55f, 0.85f },
};

} // namespace

// Expects the crown's top in world height, ground included, not the height of the tree. A top
// exactly on a limit belongs to the higher tier.
int tree_snow_tier(float p_crown_top) {
	if (p_crown_top < SNOW_TIER_MID_TOP) {
		return 0;
	}
	return p_crown_top < SNOW_TIER_HIGH_TOP ? 1 : 2;
}

// The result points into a constant table, so callers need not copy or free it. A tier out of
// range gets the name of the lowest.
const char *snow_tier_name(int p_tier) {
	if (p_tier < 0 || p_tier >= SNOW_TIER_COUNT) {
		return SNOW_TIERS[0].name;
	}
	return SNOW_TIERS[p_tier].name;
}

// Builds one crown from the waist upwards, all in unscaled tree units with the foot at height 0.
// Three rings of blobs each come with a branch, and fillers without one follow. For draws below 1
// the counts are 3 to 5, 2 to 4, 1 to 3 and 2 to 3, so a crown has 8 to 15 blobs. The wood mesh is
// left for the caller to build from the branches.
TreeVariant generate_tree_variant(std::mt19937 &r_rng) {
	TreeVariant variant;
	const float spread = rand_range(r_rng, 0.84f, 1.14f);
	const float tall = rand_range(r_rng, 0.94f, 1.08f);
	const float size = rand_range(r_rng, 0.72f, 0.92f);
	const float rot = float(Math_TAU * double(rand_unit(r_rng)));
	const int n_main = 3 + int(3.0f * rand_unit(r_rng));

	// Main blobs ring the crown's waist, each carried by a long low branch.
	for (int i = 0; i < n_main; i++) {
		TreeCluster cluster;
		const float jitter = rand_range(r_rng, -0.26f, 0.26f);
		// Blobs are spaced evenly and then nudged: with four of them the second stands a quarter
		// turn after the first, give or take 0.26 radians. The product with Math_TAU is formed
		// first, so the division by the count is not an integer one.
		cluster.angle = float(double(rot) + Math_TAU * i / n_main + double(jitter));
		cluster.reach = rand_range(r_rng, 0.56f, 0.86f) * spread;
		cluster.height = rand_range(r_rng, 2.38f, 2.78f) * tall;
		cluster.radius = rand_range(r_rng, 0.66f, 0.84f) * size;
		variant.clusters.push_back(cluster);

		TreeBranch branch;
		branch.angle = cluster.angle;
		branch.reach = 0.96f * cluster.reach;
		branch.base_height = rand_range(r_rng, 1.1f, 1.48f);
		// The tip ends a tenth of a radius below the blob's centre, well inside it, so the end of
		// the branch is hidden by leaves.
		branch.tip_height = cluster.height - 0.1f * cluster.radius;
		branch.base_radius = rand_range(r_rng, 0.075f, 0.092f);
		branch.tip_radius = rand_range(r_rng, 0.03f, 0.04f);
		variant.branches.push_back(branch);
	}

	const int n_up = 2 + int(2.99f * rand_unit(r_rng));
	for (int i = 0; i < n_up; i++) {
		TreeCluster cluster;
		const float jitter = rand_range(r_rng, -0.34f, 0.34f);
		// The extra 0.9 radians turn this ring against the one below, so its blobs do not start
		// out in line with them.
		cluster.angle = float(double(rot) + 0.9 + Math_TAU * i / n_up + double(jitter));
		cluster.reach = rand_range(r_rng, 0.32f, 0.64f) * spread;
		cluster.height = rand_range(r_rng, 2.9f, 3.28f) * tall;
		cluster.radius = rand_range(r_rng, 0.58f, 0.76f) * size;
		variant.clusters.push_back(cluster);

		TreeBranch branch;
		branch.angle = cluster.angle;
		branch.reach = cluster.reach;
		branch.base_height = rand_range(r_rng, 1.55f, 1.95f);
		branch.tip_height = cluster.height - 0.1f * cluster.radius;
		branch.base_radius = rand_range(r_rng, 0.055f, 0.07f);
		branch.tip_radius = rand_range(r_rng, 0.024f, 0.034f);
		variant.branches.push_back(branch);
	}

	// The top blobs take free angles instead of even spacing. Their reach goes down to zero, so
	// they gather around the axis and close the crown from above.
	const int n_top = 1 + int(2.99f * rand_unit(r_rng));
	for (int i = 0; i < n_top; i++) {
		TreeCluster cluster;
		cluster.angle = float(double(rot) + Math_TAU * double(rand_unit(r_rng)));
		cluster.reach = rand_range(r_rng, 0.0f, 0.28f) * spread;
		cluster.height = rand_range(r_rng, 3.26f, 3.6f) * tall;
		cluster.radius = rand_range(r_rng, 0.5f, 0.7f) * size;
		variant.clusters.push_back(cluster);

		TreeBranch branch;
		branch.angle = cluster.angle;
		branch.reach = cluster.reach;
		branch.base_height = rand_range(r_rng, 2.05f, 2.35f);
		branch.tip_height = cluster.height - 0.1f * cluster.radius;
		branch.base_radius = rand_range(r_rng, 0.045f, 0.058f);
		branch.tip_radius = rand_range(r_rng, 0.02f, 0.028f);
		variant.branches.push_back(branch);
	}

	// Fillers bulge out of the branched blobs and close the gaps between them; they need no wood.
	const int n_fill = 2 + int(1.99f * rand_unit(r_rng));
	// Fixed before the loop so that fillers attach only to blobs that have a branch. Reading the
	// size anew would let a filler hang on another filler and drift away from the wood.
	const int carried = int(variant.clusters.size());
	for (int i = 0; i < n_fill; i++) {
		const TreeCluster base = variant.clusters[size_t(pick_index((float(carried) - 0.001f) * rand_unit(r_rng), carried))];
		const float px = base.reach * std::cos(base.angle);
		const float pz = base.reach * std::sin(base.angle);
		const float a2 = float(Math_TAU * double(rand_unit(r_rng)));
		const float d = rand_range(r_rng, 0.55f, 0.85f) * base.radius;
		// The offset is added in plain x and z and turned back into angle and reach, the form
		// every blob is stored in. A base at angle 0 and reach 0.6, moved 0.5 along z, ends at
		// angle 0.69 and reach 0.78.
		const float qx = px + d * std::cos(a2);
		const float qz = pz + d * std::sin(a2);
		TreeCluster cluster;
		cluster.height = base.height + base.radius * rand_range(r_rng, -0.18f, 0.48f);
		cluster.radius = base.radius * rand_range(r_rng, 0.36f, 0.54f);
		cluster.angle = std::atan2(qz, qx);
		cluster.reach = std::sqrt(qx * qx + qz * qz);
		variant.clusters.push_back(cluster);
	}

	float top = 0.0f;
	float crown = 0.0f;
	for (const TreeCluster &cluster : variant.clusters) {
		// These extents decide later where snow caps and fruit go, so they are taken over all
		// blobs, fillers included. A blob at height 3.4 with radius 0.5 reaches 3.4 + 0.43 = 3.83,
		// and if it is the highest, the lower cap sits at 3.21.
		top = std::max(top, cluster.height + 0.86f * cluster.radius);
		crown = std::max(crown, cluster.reach + cluster.radius);
	}
	variant.top_height = top;
	variant.cap_height = std::max(top - 0.62f, 2.0f);
	variant.crown_radius = crown;
	return variant;
}

// Turns trunk and branches into one surface, so that a tree's wood is a single instance. The trunk
// takes 80 triangles, its underside 8 and each branch 12.
Ref<ArrayMesh> build_tree_wood_mesh(const TreeVariant &p_variant) {
	Ref<SurfaceTool> st;
	st.instantiate();
	st->begin(Mesh::PRIMITIVE_TRIANGLES);
	// Group 0 asks for smooth normals: faces that meet at a point share one, so the eight-sided
	// trunk looks round.
	st->set_smooth_group(0);
	const Color white(1.0f, 1.0f, 1.0f, 1.0f);
	// White leaves the tint to the instance colour, which lets trees with the same mesh differ in
	// bark.
	auto vertex = [&st, &white](const Vector3 &p_point) {
		st->set_color(white);
		st->add_vertex(p_point);
	};

	// The lowest profile ring stands in the ground, so a tree on a slope shows no gap at its foot.
	const float profile_y[6] = { -0.8f, -0.15f, 0.1f, 0.55f, 1.4f, 2.3f };
	const float profile_r[6] = { 0.36f, 0.36f, 0.315f, 0.26f, 0.165f, 0.085f };
	float theta[9];
	for (int j = 0; j <= 8; j++) {
		theta[j] = (float(j) * 0.125f) * float(Math_TAU);
	}
	auto ring = [](float p_theta, float p_r, float p_y) {
		return Vector3(-p_r * std::sin(p_theta), p_y, -p_r * std::cos(p_theta));
	};
	for (int k = 0; k < 5; k++) {
		for (int j = 0; j < 8; j++) {
			const Vector3 a = ring(theta[j], profile_r[k], profile_y[k]);
			const Vector3 b = ring(theta[j + 1], profile_r[k], profile_y[k]);
			const Vector3 c = ring(theta[j], profile_r[k + 1], profile_y[k + 1]);
			const Vector3 d = ring(theta[j + 1], profile_r[k + 1], profile_y[k + 1]);
			vertex(a);
			vertex(d);
			vertex(c);
			vertex(a);
			vertex(b);
			vertex(d);
		}
	}
	const Vector3 bottom(0.0f, -0.8f, 0.0f);
	// This disc starts at +x while the trunk's rings start at -z. With eight steps of 45 degrees
	// both run through the same eight corners, so the underside still fits. A number of sides not
	// divisible by four would break that.
	for (int j = 0; j < 8; j++) {
		vertex(bottom);
		vertex(Vector3(0.36f * std::cos(theta[j]), -0.8f, 0.36f * std::sin(theta[j])));
		vertex(Vector3(0.36f * std::cos(theta[j + 1]), -0.8f, 0.36f * std::sin(theta[j + 1])));
	}

	for (const TreeBranch &branch : p_variant.branches) {
		const float ca = std::cos(branch.angle);
		const float sa = std::sin(branch.angle);
		// The branch starts 0.055 off the axis, less than the trunk's thinnest radius of 0.085, so
		// its open end stays buried in the wood.
		const Vector3 base(0.055f * ca, branch.base_height, 0.055f * sa);
		const Vector3 tip(branch.reach * ca, branch.tip_height, branch.reach * sa);
		const Vector3 along = tip - base;
		const float length = along.length();
		// Skips a branch too short to have a direction, and one whose length is NaN, before the
		// division below.
		if (!(length >= 1e-4f)) {
			continue;
		}
		const Vector3 w = along / length;
		// The cross product needs a helper axis that is not parallel to the branch. Top branches
		// are often nearly upright: one that moves 0.045 sideways while rising 1.1 has w.y near
		// 0.999, so x is used in place of y.
		const Vector3 up = std::fabs(w.y) < 0.95f ? Vector3(0.0f, 1.0f, 0.0f) : Vector3(1.0f, 0.0f, 0.0f);
		auto unit = [](const Vector3 &p_v) {
			const Vector3 n = p_v.normalized();
			return n.is_finite() ? n : Vector3();
		};
		const Vector3 side = unit(w.cross(up));
		const Vector3 second = unit(w.cross(side));
		Vector3 offsets[7];
		for (int j = 0; j <= 6; j++) {
			const float psi = (float(j) / 6.0f) * float(Math_TAU);
			// Both ends use the same offsets with their own radius, so the tube tapers without
			// twisting. The seventh offset repeats the first and closes the hexagon.
			offsets[j] = side * std::cos(psi) + second * std::sin(psi);
		}
		for (int j = 0; j < 6; j++) {
			const Vector3 a = base + offsets[j] * branch.base_radius;
			const Vector3 b = base + offsets[j + 1] * branch.base_radius;
			const Vector3 c = tip + offsets[j] * branch.tip_radius;
			const Vector3 d = tip + offsets[j + 1] * branch.tip_radius;
			vertex(a);
			vertex(d);
			vertex(c);
			vertex(a);
			vertex(b);
			vertex(d);
		}
	}

	st->generate_normals(false);
	Ref<ArrayMesh> mesh = st->commit();
	set_surface_material(mesh, make_vertex_color_material(Color(0.0f, 0.0f, 0.0f, 1.0f)));
	return mesh;
}

// Prepares the materials, meshes and batches that place_tree and the bush step use. Shapes come
// from shape_rng alone, so altering them leaves the draws for tree positions untouched.
void VegetationScatter::make_tree_resources() {
	TreeScatterState &st = trees;
	st.variants.clear();
	for (int v = 0; v < TREE_VARIANT_COUNT; v++) {
		TreeVariant variant = generate_tree_variant(shape_rng);
		variant.wood_mesh = build_tree_wood_mesh(variant);
		st.variants.push_back(variant);
	}

	// Per tier a crown and a snow cap, registered in that order: the per-frame update walks the list.
	for (int t = 0; t < SNOW_TIER_COUNT; t++) {
		const SnowTierLook &look = SNOW_TIERS[t];
		st.crown_meshes[t] = build_crown_mesh(look.crown_seed);
		Ref<ShaderMaterial> crown_material = make_wind_material(-0.8f, 1.6f, 0.05f);
		if (crown_material.is_valid()) {
			crown_material->set_shader_parameter("snow_amount", 0.0f);
			crown_material->set_shader_parameter("flutter_strength", 0.042f);
			crown_material->set_shader_parameter("flutter_scale", 5.5f);
			crown_material->set_shader_parameter("bottom_shade", 0.78f);
			crown_material->set_shader_parameter("backlight", 0.5f);
			terrain->sun_dir_materials.push_back(crown_material);
			set_surface_material(st.crown_meshes[t], crown_material);
			// The shader starts without snow, and the material is registered with its tier's range
			// so that it can be changed later. The final flag is false for leaves and true for the
			// caps below, whose alpha starts at 0. The plain fallback material has no such
			// parameters and is not registered.
			terrain->snow_blend_materials.push_back({ crown_material, look.snow_start, look.snow_end, false });
		} else {
			set_surface_material(st.crown_meshes[t], make_plain_vertex_color_material());
		}

		Ref<SphereMesh> cap;
		cap.instantiate();
		cap->set_radius(1.05f);
		cap->set_height(0.45f);
		cap->set_radial_segments(10);
		cap->set_rings(4);
		Ref<ShaderMaterial> cap_material = make_wind_material(-0.75f, 1.5f, 0.05f);
		if (cap_material.is_valid()) {
			cap_material->set_shader_parameter("snow_amount", 0.0f);
			cap_material->set_shader_parameter("alpha", 0.0f);
			cap->set_material(cap_material);
			terrain->snow_blend_materials.push_back({ cap_material, look.snow_start, look.snow_end, true });
		} else {
			// Without the shader the caps cannot fade in with the snow, so they never show.
			Ref<StandardMaterial3D> hidden;
			hidden.instantiate();
			hidden->set_transparency(BaseMaterial3D::TRANSPARENCY_ALPHA);
			hidden->set_albedo(Color(0.93f, 0.95f, 0.99f, 0.0f));
			hidden->set_roughness(0.55f);
			cap->set_material(hidden);
		}
		st.snow_cap_meshes[t] = cap;
	}

	st.bush_mesh = build_bush_mesh();
	// Bushes have a single look without tiers. Their range starts at 0.02, ahead of the lowest
	// tree tier at 0.15. Berry bushes share this mesh and so its material.
	Ref<ShaderMaterial> bush_material = apply_wind_material(st.bush_mesh, -0.36f, 0.72f, 0.04f);
	if (bush_material.is_valid()) {
		terrain->snow_blend_materials.push_back({ bush_material, 0.02f, 0.3f, false });
	}

	Ref<SphereMesh> fruit;
	fruit.instantiate();
	fruit->set_radius(0.09f);
	fruit->set_height(0.13f);
	fruit->set_radial_segments(8);
	fruit->set_rings(4);
	fruit->set_material(make_vertex_color_material(Color(0.1f, 0.03f, 0.02f, 1.0f)));
	st.fruit_mesh = fruit;

	// The buffer can be reused for each name because layer takes a std::string made from it. The
	// batch pointers stored below stay valid as more layers are added, since std::map never moves
	// its elements; a vector or a hash map with inline storage would break them.
	char name[64];
	for (int v = 0; v < TREE_VARIANT_COUNT; v++) {
		std::snprintf(name, sizeof(name), "TreeTrunks_A%d", v);
		ScatterLayer &trunk_layer = layer(name);
		trunk_layer.mesh = st.variants[size_t(v)].wood_mesh;
		st.trunks[v] = &trunk_layer.batch;
	}
	for (int t = 0; t < SNOW_TIER_COUNT; t++) {
		for (int v = 0; v < TREE_VARIANT_COUNT; v++) {
			std::snprintf(name, sizeof(name), "TreeCanopy%s_A%d", snow_tier_name(t), v);
			ScatterLayer &crown_layer = layer(name);
			crown_layer.mesh = st.crown_meshes[t];
			// All variants of a tier share one crown mesh, yet each pair of tier and variant has
			// its own batch, so a crown layer can be matched to its trunk layer by the suffix.
			st.crowns[t][v] = &crown_layer.batch;
		}
		std::snprintf(name, sizeof(name), "TreeSnowCaps%s", snow_tier_name(t));
		ScatterLayer &cap_layer = layer(name);
		cap_layer.mesh = st.snow_cap_meshes[t];
		st.snow_caps[t] = &cap_layer.batch;
	}
	ScatterLayer &fruit_layer = layer("TreeFruits");
	fruit_layer.mesh = st.fruit_mesh;
	st.fruit = &fruit_layer.batch;
	ScatterLayer &bush_layer = layer("Bushes");
	bush_layer.mesh = st.bush_mesh;
	st.bushes = &bush_layer.batch;
	ScatterLayer &berry_bush_layer = layer("BerryBushes");
	berry_bush_layer.mesh = st.bush_mesh;
	st.berry_bushes = &berry_bush_layer.batch;
	ScatterLayer &berry_layer = layer("Berries");
	berry_layer.mesh = st.fruit_mesh;
	st.berries = &berry_layer.batch;
}

void VegetationScatter::place_tree(float p_x, float p_z) {
	TreeScatterState &st = trees;
	// Without make_tree_resources there are no variants and the batch pointers are unset, so
	// nothing is planted. The return comes before any draw.
	if (st.variants.size() != size_t(TREE_VARIANT_COUNT) || !st.fruit) {
		return;
	}
	const float e = terrain->height_at(p_x, p_z);
	const float s = rand_range(main_rng, 0.8f, 1.45f);
	const float yaw = FULL_TURN * rand_unit(main_rng);
	const float tilt = rand_range(main_rng, -0.05f, 0.05f);
	// One draw to a statement, here and below: C++ does not fix the order in which arguments are
	// evaluated, so several draws inside one call could give different worlds on different
	// compilers.
	const float u1 = rand_unit(main_rng);
	const float u2 = rand_unit(main_rng);
	const float u3 = rand_unit(main_rng);
	// For draws below 1, 5.999 gives indices 0 to 5, and pick_index caps them at the last variant.
	// If the number of variants grows beyond that, this factor has to grow too or the new ones are
	// never chosen.
	const int v = pick_index(5.999f * rand_unit(pick_rng), TREE_VARIANT_COUNT);
	const TreeVariant &variant = st.variants[size_t(v)];
	// The tier depends on ground height and scale as well as shape, so the same variant can fall
	// into different tiers. It is settled once per tree, which keeps all its blobs and both caps
	// in one tier.
	const int tier = tree_snow_tier(e + s * variant.top_height);

	const float bark = 0.29f + 0.05f * rand_unit(main_rng);
	add_instance_tilted(*st.trunks[v], Vector3(p_x, e, p_z), Color(bark, 0.195f, 0.13f, 1.0f), yaw, tilt, s);
	// The cylinder runs from 0.05 · s below the ground to 2.95 · s above it. It stands upright and
	// ignores the trunk's tilt, which is at most 0.05.
	add_static_body(terrain, Transform3D(Basis(), Vector3(p_x, e + 1.45f * s, p_z)), cylinder_shape(0.17f * s, 3.0f * s));

	for (const TreeCluster &cluster : variant.clusters) {
		const float jitter = rand_range(pick_rng, -0.15f, 0.15f);
		const float rf = rand_range(pick_rng, 0.94f, 1.06f);
		const float hf = rand_range(pick_rng, 0.96f, 1.04f);
		const float sf = rand_range(pick_rng, 0.9f, 1.1f);
		const float shift = rand_range(pick_rng, -0.07f, 0.07f);
		const float bf = rand_range(pick_rng, 0.94f, 1.06f);
		const float blob_tilt = rand_range(pick_rng, -0.22f, 0.22f);
		const float spin = FULL_TURN * rand_unit(pick_rng);

		// Higher blobs catch more light and turn a little yellower.
		const float w = (cluster.height - 2.3f) / 1.4f;
		float lift = 0.0f;
		float brightness = 0.86f;
		// A blob at height 3.0 gives w = 0.5 and brightness 1.04; from 3.7 upwards it stays at
		// 1.22. The lowest blobs can come out at about 2.24, just under the 2.3 base, and keep the
		// floor of 0.86.
		if (w >= 0.0f) {
			lift = std::min(w, 1.0f);
			brightness = 0.86f + 0.36f * lift;
		}
		const float y = brightness * bf;
		// u1 to u3 are drawn once per tree and set its overall hue, while bf and shift vary from
		// blob to blob. A positive shift adds red and removes blue. The clamps matter because
		// bright, high blobs can exceed 1.
		const Color color(std::clamp(y * (0.54f + 0.2f * u3) + shift + 0.07f * lift, 0.0f, 1.0f),
				std::clamp(y * (0.77f + 0.18f * u2), 0.0f, 1.0f),
				std::clamp(y * (0.32f + 0.12f * u1) - 0.7f * shift - 0.05f * lift, 0.0f, 1.0f), 1.0f);
		const float theta = yaw + cluster.angle + jitter;
		const float reach = s * cluster.reach * rf;
		const Vector3 origin(p_x + reach * std::cos(theta), e + s * cluster.height * hf, p_z + reach * std::sin(theta));
		add_instance_tilted(*st.crowns[tier][v], origin, color, spin, blob_tilt, s * cluster.radius * sf);
	}

	// Two caps make the snow look layered: a small one just under the top and a wider one lower
	// down. For a top of 3.83 at s = 1 they sit at 3.53 and 3.21.
	add_instance_tilted(*st.snow_caps[tier], Vector3(p_x, e + (variant.top_height - 0.3f) * s, p_z), Color(1.0f, 1.0f, 1.0f, 1.0f), yaw / 2.0f, tilt, 0.4f * variant.crown_radius * s);
	add_instance_tilted(*st.snow_caps[tier], Vector3(p_x, e + variant.cap_height * s, p_z), Color(0.96f, 0.97f, 1.0f, 1.0f), yaw / 2.0f, tilt, 0.58f * variant.crown_radius * s);

	tree_positions.push_back(Vector2(p_x, p_z));

	// About two trees in five bear fruit, two to four pieces each, out at 0.72 to 1 of the crown's
	// radius. Each piece takes five draws from main_rng, so changing the share or the count moves
	// the trees that follow.
	if (rand_unit(main_rng) < 0.42f) {
		const int count = 2 + int(2.9f * rand_unit(main_rng));
		for (int i = 0; i < count; i++) {
			const float a = FULL_TURN * rand_unit(main_rng);
			const float r = s * variant.crown_radius * (0.72f + 0.28f * rand_unit(main_rng));
			const float k = 3.0f * rand_unit(main_rng);
			Color color(0.95f, 0.84f, 0.25f, 1.0f);
			if (k < 1.0f) {
				color = Color(0.88f, 0.22f, 0.18f, 1.0f);
			} else if (k < 2.0f) {
				color = Color(0.95f, 0.55f, 0.15f, 1.0f);
			}
			const float size = rand_range(main_rng, 0.8f, 1.25f);
			const float y = e + s * variant.top_height * (0.56f + 0.32f * rand_unit(main_rng));
			add_instance(*st.fruit, Vector3(p_x + r * std::cos(a), y, p_z + r * std::sin(a)), color, 0.0f, size);
		}
	}
}

void VegetationScatter::place_trees() {
	TreeScatterState &st = trees;
	// Groves on a coarse grid: rows along x outside, columns along z inside.
	for (int r = 0; r < 9; r++) {
		for (int c = 0; c < 8; c++) {
			// Before the shift of up to 8 either way, centres run from -92.5 to 166.5 along z and
			// from -105 to 175 along x. z is drawn before x, and swapping the lines would move
			// every grove.
			const float cz = 37.0f * float(c) - 92.5f + rand_range(main_rng, -8.0f, 8.0f);
			const float cx = 35.0f * float(r) - 105.0f + rand_range(main_rng, -8.0f, 8.0f);
			if (terrain->is_in_lake(cx, cz, 7.0f) || distance(cx, cz, terrain->spawn_pad_center) < 16.0f) {
				continue;
			}
			int in_cell = 0;
			// A grove ends at eight trees or sixty tries. The distance is drawn evenly rather than
			// by area, so trees crowd towards the centre. A grove beyond the terrain's bound
			// plants nothing but still uses up all its tries.
			for (int attempt = 0; attempt < 60 && in_cell < 8; attempt++) {
				const float a = FULL_TURN * rand_unit(main_rng);
				const float d = 7.5f * rand_unit(main_rng);
				const float x = cx + d * std::cos(a);
				const float z = cz + d * std::sin(a);
				if (is_tree_spot(*terrain, tree_positions, x, z)) {
					place_tree(x, z);
					in_cell++;
				}
			}
		}
	}
	// Marks where grove trees end in tree_positions and single ones begin, so it must be taken
	// between the two loops.
	st.grove_tree_count = int(tree_positions.size());

	const float b = scatter_bound(terrain->terrain_size);
	int placed = 0;
	for (int attempt = 0; attempt < 2100 && placed < 70; attempt++) {
		const Vector2 pick = uniform_pick(main_rng, b);
		const float x = pick.x;
		const float z = pick.y;
		if (is_tree_spot(*terrain, tree_positions, x, z)) {
			place_tree(x, z);
			placed++;
		}
	}
}

void VegetationScatter::place_bushes_and_berries() {
	TreeScatterState &st = trees;
	if (!st.bushes) {
		return;
	}
	const float b = scatter_bound(terrain->terrain_size);
	const float w = terrain->water_level;

	// The first 180 tries aim at the lake's shore and the other 600 at the whole terrain. There is
	// no cap on the count: each spot that passes gets a bush.
	for (int attempt = 0; attempt < 780; attempt++) {
		float x = 0.0f;
		float z = 0.0f;
		if (attempt < 180) {
			// A ring just outside the home lake's shore: its lobes grown by 3 % to 30 %.
			const float a = FULL_TURN * rand_unit(main_rng);
			const float k = 4.0f * rand_unit(main_rng);
			// The draw picks a lobe by share: 35 % for the radius of 44, 25 % for 32, 20 % for 22
			// and 20 % for the 13 by 18 ellipse. A point beside one lobe may lie in another, and
			// the height test further down drops it if it is too low.
			if (k < 3.2f) {
				float lx = -15.0f;
				float lz = 8.0f;
				float radius = 22.0f;
				if (k < 1.4f) {
					lx = -14.0f;
					lz = 66.0f;
					radius = 44.0f;
				} else if (k < 2.4f) {
					lx = 16.0f;
					lz = 56.0f;
					radius = 32.0f;
				}
				const float f = rand_range(main_rng, 1.03f, 1.3f);
				x = lx + radius * f * std::cos(a);
				z = lz + radius * f * std::sin(a);
			} else {
				z = 26.0f + 18.0f * std::sin(a) * rand_range(main_rng, 1.03f, 1.3f);
				x = -6.0f + 13.0f * std::cos(a) * rand_range(main_rng, 1.03f, 1.3f);
			}
		} else {
			const Vector2 pick = uniform_pick(main_rng, b);
			x = pick.x;
			z = pick.y;
		}
		if (std::fabs(x) > b || std::fabs(z) > b) {
			continue;
		}
		if (distance(x, z, terrain->spawn_pad_center) < 3.0f) {
			continue;
		}
		if (terrain->is_in_flat_rect(x, z)) {
			continue;
		}
		if (distance(x, z, terrain->disc_pad_center) < 10.0f) {
			continue;
		}
		if (terrain->distance_to_path(x, z) < 1.3f || terrain->is_near_bridge(x, z)) {
			continue;
		}
		const float h = terrain->height_at(x, z);
		if (h < w + 0.2f || terrain->slope_at(x, z) > 0.75f) {
			continue;
		}
		const float s = rand_range(main_rng, 0.6f, 1.5f);
		// Colours are drawn blue first, then green, then red. Putting them in the usual order
		// would recolour every bush.
		const float blue = rand_range(main_rng, 0.17f, 0.24f);
		const float green = rand_range(main_rng, 0.36f, 0.48f);
		const float red = rand_range(main_rng, 0.22f, 0.32f);
		const float tilt = rand_range(main_rng, -0.08f, 0.08f);
		const float yaw = FULL_TURN * rand_unit(main_rng);
		add_instance_tilted(*st.bushes, Vector3(x, h + 0.28f * s, z), Color(red, green, blue, 1.0f), yaw, tilt, s);
		terrain->bush_volumes.push_back({ x, h, z, 0.52f * s, 0.72f * s });
	}

	// Berry patches near trees; every third one is a bush the player can pick from.
	st.berry_bush_spots.clear();
	const int tree_count = int(tree_positions.size());
	int patches = 0;
	// Without trees the loop never starts, which keeps pick_index and the list access from working
	// on an empty list. A patch counts once its centre passes, even if none of its bushes finds a
	// place.
	for (int attempt = 0; attempt < 2000 && patches < 58 && tree_count > 0; attempt++) {
		const Vector2 tree = tree_positions[size_t(pick_index(rand_unit(main_rng) * (float(tree_count) - 0.001f), tree_count))];
		const float a = FULL_TURN * rand_unit(main_rng);
		const float d = rand_range(main_rng, 2.0f, 3.5f);
		const float cx = tree.x + d * std::cos(a);
		const float cz = tree.y + d * std::sin(a);
		if (!is_berry_spot(*terrain, cx, cz, true)) {
			continue;
		}
		// Tested before the count goes up, so patches 0, 3, 6 and so on are usable: 20 of them if
		// all 58 are placed.
		const bool usable = patches % 3 == 0;
		patches++;
		const float ch = terrain->height_at(cx, cz);
		if (usable) {
			st.berry_bush_spots.push_back(Vector3(cx, ch, cz));
			terrain->bush_volumes.push_back({ cx, ch, cz, 0.52f, 0.72f });
		}
		// A usable patch takes the same draws as a decorative one and draws nothing: its node has its own looks.
		const int bush_count = 3 + int(2.9f * rand_unit(main_rng));
		for (int i = 0; i < bush_count; i++) {
			const float r = 1.4f * rand_unit(main_rng);
			const float u_z = rand_unit(main_rng);
			const float u_x = rand_unit(main_rng);
			// r limits both axes, so bushes spread over a square of at most 1.4 to each side,
			// denser in the middle. A bush that fails its test has used three draws and no more.
			const float x = cx + (2.0f * u_x - 1.0f) * r;
			const float z = cz + (2.0f * u_z - 1.0f) * r;
			if (!is_berry_spot(*terrain, x, z, false)) {
				continue;
			}
			const float h = terrain->height_at(x, z);
			const float s = rand_range(main_rng, 0.75f, 1.15f);
			const float blue = rand_range(main_rng, 0.14f, 0.18f);
			const float green = rand_range(main_rng, 0.30f, 0.38f);
			const float red = rand_range(main_rng, 0.16f, 0.22f);
			const float u_yaw = rand_unit(main_rng);
			const float u_tilt = rand_unit(main_rng);
			if (!usable) {
				add_instance_tilted(*st.berry_bushes, Vector3(x, h + 0.3f * s, z), Color(red, green, blue, 1.0f), FULL_TURN * u_yaw, 0.12f * u_tilt - 0.06f, s);
				terrain->bush_volumes.push_back({ x, h, z, 0.52f * s, 0.72f * s });
			}
			const int berry_count = 5 + int(4.9f * rand_unit(main_rng));
			for (int j = 0; j < berry_count; j++) {
				// Seven draws per berry are made even when the patch is usable and the berry is
				// dropped. Moving them inside the condition would shift every later draw from
				// main_rng.
				const float ba = FULL_TURN * rand_unit(main_rng);
				const float radial = rand_range(main_rng, 0.28f, 0.46f);
				const float lift = rand_range(main_rng, 0.15f, 0.52f);
				const float berry_blue = rand_range(main_rng, 0.10f, 0.13f);
				const float berry_green = rand_range(main_rng, 0.13f, 0.19f);
				const float berry_red = rand_range(main_rng, 0.78f, 0.85f);
				const float size = rand_range(main_rng, 0.5f, 0.75f);
				if (!usable) {
					const Vector3 origin(x + radial * s * std::cos(ba), h + lift * s, z + radial * s * std::sin(ba));
					add_instance(*st.berries, origin, Color(berry_red, berry_green, berry_blue, 1.0f), 0.0f, size);
				}
			}
		}
	}

	// The bushes are interactables, a layer above the world: they are made by their registered class name.
	static const StringName berry_bush_class("BerryBush");
	for (const Vector3 &spot : st.berry_bush_spots) {
		Object *made = ClassDBSingleton::get_singleton()->instantiate(berry_bush_class);
		Node3D *bush = Object::cast_to<Node3D>(made);
		// The cast gives null if the class is not registered or is not a Node3D, and that spot is
		// then left without a node. The position is set before the node enters the tree, so it is
		// already in place when its ready step runs.
		if (!bush) {
			continue;
		}
		bush->set_position(spot);
		terrain->add_child(bush);
	}
}

void VegetationScatter::place_stumps() {
	// With its own seed this step is untouched by changes in the bush code, though it still
	// depends on tree_positions and so on where the trees came to stand.
	section_rng.seed(913377);
	std::mt19937 &rng = section_rng;

	Ref<CylinderMesh> stump;
	stump.instantiate();
	stump->set_top_radius(0.2f);
	stump->set_bottom_radius(0.25f);
	stump->set_height(0.44f);
	stump->set_radial_segments(8);
	stump->set_rings(1);
	stump->set_material(make_vertex_color_material(Color(0.0f, 0.0f, 0.0f, 1.0f)));
	Ref<CylinderMesh> stump_top;
	stump_top.instantiate();
	stump_top->set_top_radius(0.185f);
	stump_top->set_bottom_radius(0.185f);
	stump_top->set_height(0.014f);
	stump_top->set_radial_segments(9);
	stump_top->set_rings(1);
	stump_top->set_material(make_vertex_color_material(Color(0.0f, 0.0f, 0.0f, 1.0f)));
	ScatterLayer &stump_layer = layer("TreeStumps");
	stump_layer.mesh = stump;
	ScatterLayer &top_layer = layer("StumpTops");
	top_layer.mesh = stump_top;
	InstanceBatch &stumps = stump_layer.batch;
	InstanceBatch &tops = top_layer.batch;

	const int tree_count = int(tree_positions.size());
	const float w = terrain->water_level;
	for (int attempt = 0; attempt < 1400 && stumps.size() < 28 && tree_count > 0; attempt++) {
		const Vector2 tree = tree_positions[size_t(pick_index(rand_unit(rng) * (float(tree_count) - 0.001f), tree_count))];
		const float a = FULL_TURN * rand_unit(rng);
		const float d = rand_range(rng, 1.2f, 3.2f);
		const float x = tree.x + d * std::cos(a);
		const float z = tree.y + d * std::sin(a);
		if (terrain->is_in_flat_rect(x, z)) {
			continue;
		}
		if (distance(x, z, terrain->disc_pad_center) < 10.0f) {
			continue;
		}
		if (terrain->distance_to_path(x, z) < 1.4f || terrain->is_near_bridge(x, z)) {
			continue;
		}
		const float h = terrain->height_at(x, z);
		if (h < w + 0.3f || terrain->slope_at(x, z) > 0.5f) {
			continue;
		}
		// Three points around the foot: a stump is cut on fairly flat ground only.
		const float h1 = terrain->height_at(x - 0.24f, z);
		const float h2 = terrain->height_at(x + 0.12f, z + 0.2088f);
		const float h3 = terrain->height_at(x + 0.12f, z - 0.2088f);
		// The stump's foot goes to the lowest of the four heights, so no gap shows on the downhill
		// side. The sample points lie 0.24 out, close to the foot's radius of 0.25. With at most
		// 0.22 of difference, even the smallest stump, 0.35 high, still rises about 0.13 above the
		// highest point.
		const float lowest = std::min(std::min(h, h1), std::min(h2, h3));
		const float highest = std::max(std::max(h, h1), std::max(h2, h3));
		if (highest - lowest > 0.22f) {
			continue;
		}
		const float s = rand_range(rng, 0.8f, 1.15f);
		const float blue = rand_range(rng, 0.24f, 0.30f);
		const float green = rand_range(rng, 0.35f, 0.43f);
		const float red = rand_range(rng, 0.45f, 0.55f);
		const float tilt = rand_range(rng, -0.04f, 0.04f);
		const float yaw = FULL_TURN * rand_unit(rng);
		const float y = lowest + 0.22f * s;
		add_instance_tilted(stumps, Vector3(x, y, z), Color(red, green, blue, 1.0f), yaw, tilt, s);

		const float ring_blue = rand_range(rng, 0.40f, 0.47f);
		const float ring_green = rand_range(rng, 0.61f, 0.70f);
		const float ring_red = rand_range(rng, 0.72f, 0.82f);
		// The disc's centre is 0.008 above the cut and half its thickness is 0.007 at s = 1, so
		// its lower face is not level with the cut, where the two surfaces would flicker.
		add_instance(tops, Vector3(x, y + 0.22f * s + 0.008f, z), Color(ring_red, ring_green, ring_blue, 1.0f), 0.0f, s);

		// The body is an upright cylinder of one radius, 0.215 · s, between the stump's 0.2 at the
		// top and 0.25 at the foot. It shares the stump's centre and height but not its slight
		// tilt.
		add_static_body(terrain, Transform3D(Basis(), Vector3(x, y, z)), cylinder_shape(0.215f * s, 0.44f * s));
	}
}

} // namespace godot
