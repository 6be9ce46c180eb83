/*
 * Checks procedural tree shapes, then where the scatter puts trees, bushes and stumps, and finally
 * the layer nodes that come out of it. The shape tests call the generator and mesh builder
 * directly. The placement tests run single scatter steps on a terrain outside the scene tree, so
 * they must keep the order resources, trees, then whatever grows beside trees, and they read the
 * results from the scatter's batches, its tree positions and the terrain's children. The last
 * suite adds one terrain to a scene tree and has its tests share it, reading node names, cells and
 * instance counts.
 */
#include "interactables/berry_bush.h"
#include "scatter_test_support.h"
#include "test_support.h"
#include "world/terrain_builder.h"
#include "world/vegetation_scatter.h"
#include "world/vegetation_trees.h"

#include <godot_cpp/classes/collision_shape3d.hpp>
#include <godot_cpp/classes/cpu_particles3d.hpp>
#include <godot_cpp/classes/cylinder_shape3d.hpp>
#include <godot_cpp/classes/geometry_instance3d.hpp>
#include <godot_cpp/classes/multi_mesh.hpp>
#include <godot_cpp/classes/multi_mesh_instance3d.hpp>
#include <godot_cpp/classes/static_body3d.hpp>
#include <godot_cpp/variant/packed_color_array.hpp>
#include <godot_cpp/variant/packed_vector3_array.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace godot;

namespace {

// Height is left out on purpose: the spacing rules checked with this are distances on the map, not
// along the slope.
float planar(float p_ax, float p_az, float p_bx, float p_bz) {
	return std::sqrt((p_ax - p_bx) * (p_ax - p_bx) + (p_az - p_bz) * (p_az - p_bz));
}

// The UTF-8 buffer is a temporary that dies at the end of the statement, so the text is copied
// into a std::string rather than returned as a pointer.
std::string tree_scatter_node_name(const Node *p_node) {
	return std::string(String(p_node->get_name()).utf8().get_data());
}

// Every layer the scatter may build, in creation order, and whether it is split into 80 m cells.
struct ExpectedLayer {
	// The base name, without the "_c<cx>_<cz>" ending that the nodes of a chunked layer carry.
	std::string name;
	bool chunked;
};

// A layer's position in this list is its rank in the order test. There are 55 entries: the trunks
// take 6 to 11, the first tier's canopies 12 to 17 and its snow caps 18. Moving an entry changes
// what that test demands.
std::vector<ExpectedLayer> expected_layer_order() {
	std::vector<ExpectedLayer> order = { { "Boulders", false }, { "ShoreReefs", false }, { "DeepReef", false }, { "DeepReefCompanions", false }, { "TreeStumps", false }, { "StumpTops", false } };
	for (int v = 0; v < 6; v++) {
		order.push_back({ "TreeTrunks_A" + std::to_string(v), true });
	}
	for (const char *tier : { "T1LowSnow", "T2MidSnow", "T3HighSnow" }) {
		for (int v = 0; v < 6; v++) {
			order.push_back({ std::string("TreeCanopy") + tier + "_A" + std::to_string(v), true });
		}
		order.push_back({ std::string("TreeSnowCaps") + tier, true });
	}
	order.push_back({ "TreeFruits", true });
	for (const char *name : { "Bushes", "BerryBushes", "Berries" }) {
		order.push_back({ name, false });
	}
	order.push_back({ "GrassTufts", true });
	for (const char *name : { "GrassCarpet", "Reeds", "TallGrass", "LilyPads", "LotusFlowers", "Flowers", "Rocks", "Pebbles", "FallenLeaves", "Scree", "FallenLogs", "MushroomStems", "MushroomCaps", "MushroomSpots", "ShroomSnow", "DandelionStems", "Dandelions" }) {
		order.push_back({ name, false });
	}
	return order;
}

// Returns -1 for a name outside the list, which the callers treat as a layer nobody planned for.
int expected_layer_index(const std::string &p_name) {
	const std::vector<ExpectedLayer> order = expected_layer_order();
	for (size_t i = 0; i < order.size(); i++) {
		if (order[i].name == p_name) {
			return int(i);
		}
	}
	return -1;
}

// A chunk name "Base_c<cx>_<cz>" split into its parts; false for any other name.
bool split_chunk_name(const std::string &p_name, std::string &r_base, int &r_cx, int &r_cz) {
	// Searches from the end, so an earlier "_c" inside the base name would not be taken for the
	// cell mark.
	const size_t mark = p_name.rfind("_c");
	if (mark == std::string::npos) {
		return false;
	}
	char tail[8];
	// Exactly two conversions must succeed. "TreeFruits_c-1_2" gives -1 and 2 and passes; "_c1_2x"
	// also fills the tail, returns 3 and is refused. The tail is limited to 7 characters plus the
	// terminator. On a refusal r_cx and r_cz may already have been written, but r_base has not.
	if (std::sscanf(p_name.c_str() + mark, "_c%d_%d%7s", &r_cx, &r_cz, tail) != 2) {
		return false;
	}
	r_base = p_name.substr(0, mark);
	return true;
}

// The trunk of every tree: its variant, origin and scale.
struct Trunk {
	int variant = 0;
	Vector3 origin;
	float scale = 0.0f;
};

// For a rotation times a uniform scale s, the first row has length s whatever the rotation. If an
// instance is only turned about y and flattened in y, the result is still its horizontal scale.
float basis_scale(const Transform3D &p_transform) {
	return p_transform.basis.rows[0].length();
}

} // namespace

TEST(TreeShapes, SnowTierBoundariesAndNames) {
	struct Case {
		float crown_top;
		int tier;
	};
	// nextafter gives the largest float below each boundary, which pins the boundary itself to the
	// upper tier: 5.35 is already tier 1 and 7.35 already tier 2.
	const Case cases[] = {
		{ -3.0f, 0 },
		{ std::nextafter(5.35f, 0.0f), 0 },
		{ 5.35f, 1 },
		{ std::nextafter(7.35f, 0.0f), 1 },
		{ 7.35f, 2 },
		{ 30.0f, 2 },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(tree_snow_tier(c.crown_top), c.tier) << c.crown_top;
	}
	EXPECT_STREQ(snow_tier_name(0), "T1LowSnow");
	EXPECT_STREQ(snow_tier_name(1), "T2MidSnow");
	EXPECT_STREQ(snow_tier_name(2), "T3HighSnow");
}

// Two generators with one seed run side by side through six variants. If one call drew a different
// number of values than its twin, the later variants would drift apart too, so repeating the call
// also tests the draw count.
TEST(TreeShapes, VariantsRepeatAndStayWithinTheirBounds) {
	std::mt19937 first(90210);
	std::mt19937 second(90210);
	for (int i = 0; i < 6; i++) {
		const TreeVariant a = generate_tree_variant(first);
		const TreeVariant b = generate_tree_variant(second);
		// The sizes are asserted, not just expected, because the loop below indexes both lists
		// with one counter.
		ASSERT_EQ(a.clusters.size(), b.clusters.size());
		ASSERT_EQ(a.branches.size(), b.branches.size());
		for (size_t k = 0; k < a.clusters.size(); k++) {
			EXPECT_EQ(a.clusters[k].angle, b.clusters[k].angle);
			EXPECT_EQ(a.clusters[k].reach, b.clusters[k].reach);
			EXPECT_EQ(a.clusters[k].height, b.clusters[k].height);
			EXPECT_EQ(a.clusters[k].radius, b.clusters[k].radius);
		}
		EXPECT_EQ(a.top_height, b.top_height);
		EXPECT_EQ(a.crown_radius, b.crown_radius);
	}
	// Many generator states: every shape keeps its blob and branch counts, and its extents hold the crown.
	for (uint32_t seed = 1; seed <= 400; seed++) {
		std::mt19937 rng(seed);
		const TreeVariant v = generate_tree_variant(rng);
		ASSERT_GE(v.clusters.size(), 8u) << seed;
		ASSERT_LE(v.clusters.size(), 15u) << seed;
		ASSERT_GE(v.branches.size(), 6u) << seed;
		ASSERT_LE(v.branches.size(), 12u) << seed;
		// The generator leaves the wood mesh unset; build_tree_wood_mesh makes it from the
		// finished variant in a separate step.
		EXPECT_FALSE(v.wood_mesh.is_valid());
		EXPECT_GE(v.cap_height, 2.0f);
		// A top height of 3.0 gives a cap height of 2.38, while 2.5 would give 1.88 and is raised
		// to 2.0.
		EXPECT_EQ(v.cap_height, std::max(v.top_height - 0.62f, 2.0f));
		// The extents are worked out again from the blobs. A blob counts as 0.86 of its radius
		// tall above its centre but its full radius wide. The equalities after the loop show that
		// the stored extents are tight, not merely large enough.
		float top = 0.0f;
		float reach = 0.0f;
		for (const TreeCluster &c : v.clusters) {
			EXPECT_LE(c.height + 0.86f * c.radius, v.top_height);
			EXPECT_LE(c.reach + c.radius, v.crown_radius);
			EXPECT_GE(c.reach, 0.0f);
			top = std::max(top, c.height + 0.86f * c.radius);
			reach = std::max(reach, c.reach + c.radius);
		}
		EXPECT_EQ(top, v.top_height);
		EXPECT_EQ(reach, v.crown_radius);
		// Each branch ends at the blob it carries, a tenth of the blob's radius below its centre.
		for (size_t k = 0; k < v.branches.size(); k++) {
			// Branch k belongs to cluster k, so the two lists must keep the same order.
			EXPECT_EQ(v.branches[k].angle, v.clusters[k].angle);
			EXPECT_FLOAT_EQ(v.branches[k].tip_height, v.clusters[k].height - 0.1f * v.clusters[k].radius);
		}
	}
}

class TreeMeshTest : public GameTest {};

// The mesh stores three vertices per triangle without sharing them: 80 triangles for the trunk's
// side, 8 for its bottom, then 12 per branch. Six branches therefore give 3 * (88 + 72) = 480
// points. The index ranges below depend on that order.
TEST_F(TreeMeshTest, WoodMeshIsTheTrunkAndOneTubePerBranch) {
	std::mt19937 rng(90210);
	for (int i = 0; i < 6; i++) {
		const TreeVariant variant = generate_tree_variant(rng);
		Ref<ArrayMesh> mesh = build_tree_wood_mesh(variant);
		ASSERT_TRUE(mesh.is_valid());
		ASSERT_EQ(mesh->get_surface_count(), 1);
		Array arrays = mesh->surface_get_arrays(0);
		PackedVector3Array points = arrays[Mesh::ARRAY_VERTEX];
		PackedColorArray colors = arrays[Mesh::ARRAY_COLOR];
		PackedVector3Array normals = arrays[Mesh::ARRAY_NORMAL];
		ASSERT_EQ(points.size(), int64_t(3 * (80 + 8 + 12 * variant.branches.size())));
		ASSERT_EQ(colors.size(), points.size());
		EXPECT_EQ(normals.size(), points.size());
		for (int64_t k = 0; k < colors.size(); k++) {
			ASSERT_EQ(colors[k], Color(1, 1, 1, 1));
		}
		// The trunk's rings follow its profile: radius 0.36 at the bottom, 0.085 at the open top.
		const float ys[6] = { -0.8f, -0.15f, 0.1f, 0.55f, 1.4f, 2.3f };
		const float rs[6] = { 0.36f, 0.36f, 0.315f, 0.26f, 0.165f, 0.085f };
		// The first 80 triangles are points 0 to 239. Ring heights are compared exactly, while the
		// radius is recomputed through a square root and needs a tolerance.
		for (int64_t k = 0; k < 240; k++) {
			const Vector3 p = points[k];
			bool on_ring = false;
			for (int ring = 0; ring < 6; ring++) {
				on_ring = on_ring || (p.y == ys[ring] && std::fabs(std::sqrt(p.x * p.x + p.z * p.z) - rs[ring]) < 1e-5f);
			}
			ASSERT_TRUE(on_ring) << k;
		}
		// Points 240 to 263 are the 8 triangles closing the trunk's bottom, all flat at its lowest
		// ring.
		for (int64_t k = 240; k < 264; k++) {
			EXPECT_EQ(points[k].y, -0.8f);
		}
		EXPECT_TRUE(mesh->surface_get_material(0).is_valid());
	}
}

// Hand-made variants reach two directions a generated tree may not show: a branch of zero length,
// which has no direction to build a tube along, and a vertical one, which needs another axis to
// start its ring from.
TEST_F(TreeMeshTest, DegenerateBranchIsSkippedAndAVerticalOneRingsAroundX) {
	TreeVariant variant;
	// Base and tip on the same point.
	variant.branches.push_back({ 0.0f, 0.055f, 1.5f, 1.5f, 0.08f, 0.03f });
	Ref<ArrayMesh> bare = build_tree_wood_mesh(variant);
	ASSERT_TRUE(bare.is_valid());
	PackedVector3Array bare_points = Array(bare->surface_get_arrays(0))[Mesh::ARRAY_VERTEX];
	// 3 * 88 points is the trunk alone, so the zero-length branch added nothing.
	EXPECT_EQ(bare_points.size(), 3 * 88);

	// Straight up from its base: the ring is built from the x axis, so its first offset is -z.
	variant.branches.clear();
	variant.branches.push_back({ 0.0f, 0.055f, 1.5f, 2.5f, 0.08f, 0.03f });
	Ref<ArrayMesh> upright = build_tree_wood_mesh(variant);
	PackedVector3Array points = Array(upright->surface_get_arrays(0))[Mesh::ARRAY_VERTEX];
	ASSERT_EQ(points.size(), 3 * (88 + 12));
	const Vector3 base(0.055f, 1.5f, 0.0f);
	// Point 264 is the first after the trunk's 3 * 88 and so the first of the branch tube.
	const Vector3 first = points[264];
	EXPECT_NEAR(first.x, base.x, 1e-6f);
	EXPECT_NEAR(first.y, base.y, 1e-6f);
	EXPECT_NEAR(first.z, -0.08f, 1e-6f);
	for (int64_t k = 264; k < points.size(); k++) {
		const Vector3 p = points[k];
		// The height 2.0 lies midway between the two ends and tells which ring a point is on:
		// radius 0.08 at 1.5 and 0.03 at 2.5. Since no point lies on the axis, the tube's ends
		// have no centre vertex.
		const float radius = p.y < 2.0f ? 0.08f : 0.03f;
		EXPECT_NEAR(planar(p.x, p.z, base.x, base.z), radius, 1e-5f) << k;
		EXPECT_TRUE(p.y == 1.5f || p.y == 2.5f) << k;
	}
}

// The tree steps on a terrain outside the scene tree: its height field answers from construction on,
// and the tree steps come first in the scatter, so they give the same trees as the whole world.
class TreeScatterTest : public GameTest {
protected:
	// Owned by the fixture and freed by hand, since it is not handed to a scene tree.
	TerrainBuilder *terrain = nullptr;
	std::unique_ptr<VegetationScatter> scatter;

	// The terrain is made before the scatter, which is given its pointer. Because it is not added
	// to a tree, its READY does not run and the tests decide which scatter steps happen.
	void SetUp() override {
		GameTest::SetUp();
		terrain = memnew(TerrainBuilder);
		scatter = std::make_unique<VegetationScatter>(terrain);
	}
	// Undoes SetUp in reverse: the scatter goes before the terrain it was built on. Deleting the
	// terrain also frees the bodies and bushes placed under it as children.
	void TearDown() override {
		scatter.reset();
		memdelete(terrain);
		GameTest::TearDown();
	}

	// The result is grouped by variant, not by planting order, so its indices do not match those
	// of tree_positions.
	std::vector<Trunk> trunks() const {
		std::vector<Trunk> result;
		for (int v = 0; v < TREE_VARIANT_COUNT; v++) {
			for (const Transform3D &t : scatter->trees.trunks[v]->transforms) {
				result.push_back({ v, t.origin, basis_scale(t) });
			}
		}
		return result;
	}

	// Bodies come in child order, which is the order they were added. The stump test relies on
	// this to find its own bodies behind those of the trees.
	std::vector<StaticBody3D *> bodies() const {
		std::vector<StaticBody3D *> result;
		for (int32_t i = 0; i < terrain->get_child_count(); i++) {
			StaticBody3D *body = Object::cast_to<StaticBody3D>(terrain->get_child(i));
			if (body) {
				result.push_back(body);
			}
		}
		return result;
	}

	// Gives an empty reference unless the body has exactly one child, that child is a collision
	// shape and its shape is a cylinder. One validity check by the caller covers all three.
	static Ref<CylinderShape3D> cylinder_of(StaticBody3D *p_body) {
		if (p_body->get_child_count() != 1) {
			return Ref<CylinderShape3D>();
		}
		CollisionShape3D *shape = Object::cast_to<CollisionShape3D>(p_body->get_child(0));
		return shape ? Ref<CylinderShape3D>(shape->get_shape()) : Ref<CylinderShape3D>();
	}
};

TEST_F(TreeScatterTest, IsNearBridgeCoversBothBridgeStrips) {
	struct Case {
		float x, z;
		bool near;
	};
	// The probes bracket each edge. The lake strip spans x from -21.6 to 9.6 and z from 23.4 to
	// 28.6. The stream bridge is centred at (50, 69.4), and 53.79 against 53.81 puts its reach
	// along x at 3.8 m.
	const Case cases[] = {
		{ -6.0f, 26.0f, true }, // on the lake bridge between its landings
		{ -21.5f, 26.0f, true },
		{ -21.6f, 26.0f, false }, // the strip's ends are open
		{ 9.59f, 28.59f, true },
		{ 9.6f, 26.0f, false },
		{ -6.0f, 23.41f, true },
		{ -6.0f, 28.6f, false },
		{ -6.0f, 29.0f, false },
		{ 52.0f, 69.4f, true }, // 2 m from the stream bridge's centre
		{ 50.0f, 67.4f, true },
		{ 48.5858f, 70.8142f, true },
		{ 53.79f, 69.4f, true },
		{ 53.81f, 69.4f, false },
		{ 50.0f, 74.0f, false },
		{ 0.0f, -28.0f, false },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(terrain->is_near_bridge(c.x, c.z), c.near) << c.x << ", " << c.z;
	}
}

// Reruns the site rules on the finished trees from the terrain's own queries, then checks pair
// spacing and the number of trees per grove cell.
TEST_F(TreeScatterTest, TreesKeepTheirRulesSpacingAndGroveCaps) {
	scatter->make_tree_resources();
	scatter->place_trees();
	const std::vector<Vector2> &trees = scatter->tree_positions;
	// The first grove_tree_count positions are the grove trees and the rest, at most 70, stand
	// outside the groves. The cell check below depends on this split.
	const int grove = scatter->trees.grove_tree_count;
	ASSERT_GT(grove, 100);
	ASSERT_GE(int(trees.size()), grove);
	EXPECT_LE(int(trees.size()) - grove, 70);

	// The outermost 7 percent of the terrain on each side stays free: the limit is 0.43 of the
	// terrain's size from the centre.
	const float b = 0.86f * terrain->terrain_size / 2.0f;
	const float w = terrain->water_level;
	for (size_t i = 0; i < trees.size(); i++) {
		const float x = trees[i].x;
		// Positions are 2D, so the vector's y holds the world's z.
		const float z = trees[i].y;
		const float h = terrain->height_at(x, z);
		EXPECT_TRUE(std::fabs(x) <= b && std::fabs(z) <= b) << i;
		EXPECT_GE(planar(x, z, 0.0f, -28.0f), 5.0f) << i;
		// A rectangle kept clear around (60, -40): x from 36 to 84 and z from -55 to -25. A tree
		// may pass on one axis, just not lie inside on both.
		EXPECT_FALSE(std::fabs(x - 60.0f) < 24.0f && std::fabs(z + 40.0f) < 15.0f) << i;
		EXPECT_GE(terrain->distance_to_path(x, z), 2.2f) << i;
		EXPECT_FALSE(terrain->is_near_bridge(x, z)) << i;
		EXPECT_GE(planar(x, z, 12.0f, 8.0f), 14.0f) << i;
		EXPECT_FALSE(terrain->is_in_lake(x, z, 3.5f)) << i;
		EXPECT_GE(TerrainBuilder::stream_distance(x, z).distance, 6.0f) << i;
		EXPECT_TRUE(h >= w + 0.6f && h <= 4.0f) << i << " at height " << h;
		EXPECT_LE(terrain->slope_at(x, z), 0.55f) << i;
		for (size_t j = 0; j < i; j++) {
			const float dx = x - trees[j].x;
			const float dz = z - trees[j].y;
			// Compares squared distances, so 5.3 means about 2.3 m between trunks. Running j only
			// up to i visits each pair once.
			ASSERT_GE(dx * dx + dz * dz, 5.3f) << "trees " << j << " and " << i;
		}
	}

	// A grove tree stands at most 8 + 7.5 m from its cell's grid point on each axis, so the nearest
	// grid point names its cell; a cell whose jittered centre is within 16 m of the spawn pad is skipped.
	std::map<std::pair<int, int>, int> per_cell;
	for (int i = 0; i < grove; i++) {
		// Grid points lie at x = -105 + 35 r and z = -92.5 + 37 c. An offset of at most 15.5 m is
		// less than half of either spacing, so rounding finds the right cell: x = -60 gives 45 /
		// 35 = 1.29 and thus row 1, whose grid point is -70.
		const int r = int(std::lround((trees[size_t(i)].x + 105.0f) / 35.0f));
		const int c = int(std::lround((trees[size_t(i)].y + 92.5f) / 37.0f));
		ASSERT_TRUE(r >= 0 && r <= 8 && c >= 0 && c <= 7) << i;
		per_cell[{ r, c }]++;
		// A cell centre at least 16 m from the pad, less the 7.5 m a tree may stand off its
		// centre, leaves 8.5 m.
		EXPECT_GE(planar(trees[size_t(i)].x, trees[size_t(i)].y, 0.0f, -28.0f), 16.0f - 7.5f) << i;
	}
	int full = 0;
	for (const auto &cell : per_cell) {
		EXPECT_LE(cell.second, 8) << "cell " << cell.first.first << ", " << cell.first.second;
		full += cell.second == 8 ? 1 : 0;
	}
	// At least one cell must reach 8 trees, otherwise the upper limit above could hold without
	// ever being put to the test.
	EXPECT_GT(full, 0);

	// One trunk, two snow caps and one collision body per tree.
	EXPECT_EQ(trunks().size(), trees.size());
	// Caps are spread over the tiers by crown height, so they are summed over the tiers before
	// being compared with the number of trees.
	size_t caps = 0;
	for (int t = 0; t < SNOW_TIER_COUNT; t++) {
		caps += scatter->trees.snow_caps[t]->size();
	}
	EXPECT_EQ(caps, 2 * trees.size());
	EXPECT_EQ(bodies().size(), trees.size());
}

// Calls place_tree directly on a fixed grid of 300 points. That step plants wherever it is told,
// without the site rules of place_trees, so even the lake bed serves as a site. The effect of each
// call is read as the difference between batch sizes before and after it.
TEST_F(TreeScatterTest, PlaceTreeAddsTrunkCrownCapsFruitAndBody) {
	scatter->make_tree_resources();
	TreeScatterState &st = scatter->trees;
	int tiers_seen[SNOW_TIER_COUNT] = {};
	int fruit_trees = 0;
	int calls = 0;
	// Lake bed to mountain side: every snow tier comes up.
	for (int gz = 0; gz < 15; gz++) {
		for (int gx = 0; gx < 20; gx++) {
			const float x = -190.0f + 19.5f * float(gx);
			const float z = -170.0f + 22.0f * float(gz);
			const float e = terrain->height_at(x, z);
			size_t trunk_before[TREE_VARIANT_COUNT];
			size_t crown_before[SNOW_TIER_COUNT][TREE_VARIANT_COUNT];
			size_t cap_before[SNOW_TIER_COUNT];
			for (int t = 0; t < SNOW_TIER_COUNT; t++) {
				cap_before[t] = st.snow_caps[t]->size();
				for (int v = 0; v < TREE_VARIANT_COUNT; v++) {
					trunk_before[v] = st.trunks[v]->size();
					crown_before[t][v] = st.crowns[t][v]->size();
				}
			}
			const size_t fruit_before = st.fruit->size();
			const int32_t children_before = terrain->get_child_count();

			scatter->place_tree(x, z);
			calls++;

			int variant = -1;
			for (int v = 0; v < TREE_VARIANT_COUNT; v++) {
				if (st.trunks[v]->size() != trunk_before[v]) {
					// Fails if a second variant's trunk batch grew as well; together with the
					// check after the loop this proves that exactly one trunk was added.
					ASSERT_EQ(variant, -1);
					ASSERT_EQ(st.trunks[v]->size(), trunk_before[v] + 1);
					variant = v;
				}
			}
			ASSERT_NE(variant, -1);
			const TreeVariant &shape = st.variants[size_t(variant)];
			const Transform3D trunk = st.trunks[variant]->transforms.back();
			EXPECT_EQ(trunk.origin, Vector3(x, e, z));
			const float s = basis_scale(trunk);
			// The small margin allows for rounding when the scale is recovered as the length of a
			// basis row.
			ASSERT_TRUE(s >= 0.8f - 1e-5f && s <= 1.45f + 1e-5f) << s;
			// The tier follows the world height of the crown's top, not that of the ground. With
			// scale 1 and a top height of 3.5, ground at 1 gives 4.5 and tier 0, ground at 3 gives
			// 6.5 and tier 1, and ground at 4 gives 7.5 and tier 2.
			const int tier = tree_snow_tier(e + s * shape.top_height);
			tiers_seen[tier]++;
			for (int t = 0; t < SNOW_TIER_COUNT; t++) {
				for (int v = 0; v < TREE_VARIANT_COUNT; v++) {
					// The chosen tier and variant gain one crown instance per blob, and the other
					// crown batches must stay as they were.
					const size_t added = (t == tier && v == variant) ? shape.clusters.size() : 0;
					ASSERT_EQ(st.crowns[t][v]->size(), crown_before[t][v] + added) << "tier " << t << " variant " << v;
				}
				ASSERT_EQ(st.snow_caps[t]->size(), cap_before[t] + (t == tier ? 2 : 0));
			}
			const InstanceBatch &crowns = *st.crowns[tier][variant];
			for (size_t k = crown_before[tier][variant]; k < crowns.size(); k++) {
				const Color c = crowns.colors[k];
				EXPECT_TRUE(c.r >= 0.0f && c.r <= 1.0f && c.g >= 0.0f && c.g <= 1.0f && c.b >= 0.0f && c.b <= 1.0f);
				EXPECT_EQ(c.a, 1.0f);
			}
			const InstanceBatch &caps = *st.snow_caps[tier];
			// The two caps are added upper one first. With scale 1 and a top height of 3.0 they
			// sit 2.7 and 2.38 above the ground.
			EXPECT_NEAR(caps.transforms[cap_before[tier]].origin.y, e + (shape.top_height - 0.3f) * s, 1e-4f);
			EXPECT_NEAR(caps.transforms[cap_before[tier] + 1].origin.y, e + shape.cap_height * s, 1e-4f);
			EXPECT_NEAR(basis_scale(caps.transforms[cap_before[tier] + 1]), 0.58f * shape.crown_radius * s, 1e-4f);

			// The collision cylinder reaches from the ground to 2.95 s.
			ASSERT_EQ(terrain->get_child_count(), children_before + 1);
			// The old child count is the index of the new child. Trunk, crown, caps and fruit go
			// into batches, so the body is the one node a tree adds.
			StaticBody3D *body = Object::cast_to<StaticBody3D>(terrain->get_child(children_before));
			ASSERT_NE(body, nullptr);
			EXPECT_NEAR(body->get_position().y, e + 1.45f * s, 1e-4f);
			EXPECT_EQ(body->get_position().x, x);
			Ref<CylinderShape3D> cylinder = cylinder_of(body);
			ASSERT_TRUE(cylinder.is_valid());
			EXPECT_NEAR(cylinder->get_radius(), 0.17f * s, 1e-5f);
			// With scale 1 the centre is 1.45 above the ground and the half height 1.5, so the
			// foot of the cylinder is sunk 0.05 into the ground and its top is at 2.95.
			EXPECT_NEAR(cylinder->get_height(), 3.0f * s, 1e-5f);

			// A tree bears either no fruit or two to four pieces; a single one would be an error.
			const size_t fruits = st.fruit->size() - fruit_before;
			EXPECT_TRUE(fruits == 0 || (fruits >= 2 && fruits <= 4)) << fruits;
			fruit_trees += fruits > 0 ? 1 : 0;
			for (size_t k = fruit_before; k < st.fruit->size(); k++) {
				const Vector3 o = st.fruit->transforms[k].origin;
				// Fruit hangs in the outer part of the crown, between 0.72 and 1.0 of its radius,
				// and between 0.56 and 0.88 of the tree's height.
				const float d = planar(o.x, o.z, x, z);
				EXPECT_LE(d, s * shape.crown_radius + 1e-4f);
				EXPECT_GE(d, 0.72f * s * shape.crown_radius - 1e-4f);
				EXPECT_GE(o.y, e + s * shape.top_height * 0.56f - 1e-4f);
				EXPECT_LE(o.y, e + s * shape.top_height * 0.88f + 1e-4f);
			}
			ASSERT_EQ(scatter->tree_positions.size(), size_t(calls));
			EXPECT_EQ(scatter->tree_positions.back(), Vector2(x, z));
		}
	}
	for (int t = 0; t < SNOW_TIER_COUNT; t++) {
		EXPECT_GT(tiers_seen[t], 0) << "tier " << t;
	}
	// Whether a tree bears fruit varies from tree to tree, so only the share is bounded: of 300
	// trees, more than 96 and fewer than 156.
	const float share = float(fruit_trees) / float(calls);
	EXPECT_TRUE(share > 0.32f && share < 0.52f) << share;
}

// Trees are placed first because berry patches are laid out around tree positions. Usable bushes
// are nodes of their own, while the decorative ones are instances in batches.
TEST_F(TreeScatterTest, BerryPatchesMakeTwentyUsableBushes) {
	scatter->make_tree_resources();
	scatter->place_trees();
	scatter->place_bushes_and_berries();
	const TreeScatterState &st = scatter->trees;
	ASSERT_EQ(st.berry_bush_spots.size(), 20u);

	std::vector<BerryBush *> nodes;
	for (int32_t i = 0; i < terrain->get_child_count(); i++) {
		BerryBush *bush = Object::cast_to<BerryBush>(terrain->get_child(i));
		if (bush) {
			nodes.push_back(bush);
		}
	}
	ASSERT_EQ(nodes.size(), 20u);
	const std::vector<TerrainBuilder::BushVolume> &volumes = terrain->bush_volumes;
	for (size_t i = 0; i < nodes.size(); i++) {
		// Nodes and spots are matched by index, so the bushes must be added in the order in which
		// their spots were recorded.
		const Vector3 spot = st.berry_bush_spots[i];
		EXPECT_EQ(nodes[i]->get_position(), spot);
		EXPECT_EQ(spot.y, terrain->height_at(spot.x, spot.z));
		// Compares floats exactly: the volume has to hold the very numbers of the spot, not values
		// worked out a second time.
		const bool has_volume = std::any_of(volumes.begin(), volumes.end(), [&spot](const TerrainBuilder::BushVolume &v) {
			return v.x == spot.x && v.z == spot.z && v.base_y == spot.y && v.radius == 0.52f && v.height == 0.72f;
		});
		EXPECT_TRUE(has_volume) << i;
		// Near a tree, on open ground.
		const bool near_tree = std::any_of(scatter->tree_positions.begin(), scatter->tree_positions.end(), [&spot](const Vector2 &t) {
			const float d = planar(spot.x, spot.z, t.x, t.y);
			return d >= 2.0f - 1e-4f && d <= 3.5f + 1e-4f;
		});
		EXPECT_TRUE(near_tree) << i;
		EXPECT_GE(spot.y, terrain->water_level + 0.3f);
	}

	// One volume per drawn bush, and the player standing in any bush is in it.
	ASSERT_FALSE(st.bushes->empty());
	ASSERT_FALSE(st.berry_bushes->empty());
	// The 20 stands for the usable bushes, which are nodes and so are missing from both batch
	// sizes.
	EXPECT_EQ(volumes.size(), st.bushes->size() + st.berry_bushes->size() + 20);
	for (const TerrainBuilder::BushVolume &v : volumes) {
		EXPECT_TRUE(terrain->is_in_bush(v.x, v.z, v.base_y + 0.3f));
		// Probes halfway to the rim at the volume's full height, so the top of a bush must still
		// count as inside.
		EXPECT_TRUE(terrain->is_in_bush(v.x + 0.5f * v.radius, v.z, v.base_y + v.height));
	}
	for (size_t i = 0; i < st.bushes->size(); i++) {
		const Transform3D &t = st.bushes->transforms[i];
		const float s = basis_scale(t);
		const float h = terrain->height_at(t.origin.x, t.origin.z);
		// The instance's origin is its middle, raised by 0.28 of its scale above the ground, so
		// the ground height is queried again for the rules below.
		EXPECT_NEAR(t.origin.y, h + 0.28f * s, 1e-4f);
		EXPECT_GE(h, terrain->water_level + 0.2f);
		EXPECT_LE(terrain->slope_at(t.origin.x, t.origin.z), 0.75f);
		EXPECT_FALSE(terrain->is_near_bridge(t.origin.x, t.origin.z));
	}
	// Berries hang on the decorative bushes only, close to one of them.
	for (const Transform3D &berry : st.berries->transforms) {
		const bool on_bush = std::any_of(st.berry_bushes->transforms.begin(), st.berry_bushes->transforms.end(), [&berry](const Transform3D &bush) {
			return planar(berry.origin.x, berry.origin.z, bush.origin.x, bush.origin.z) <= 0.46f * basis_scale(bush) + 1e-4f;
		});
		EXPECT_TRUE(on_bush);
	}
}

TEST_F(TreeScatterTest, StumpsStandOnFlatGroundNearTrees) {
	scatter->make_tree_resources();
	scatter->place_trees();
	// Counted before the stumps are placed, so that stump i can be found at tree_bodies + i.
	const size_t tree_bodies = bodies().size();
	scatter->place_stumps();
	const InstanceBatch &stumps = scatter->layer("TreeStumps").batch;
	const InstanceBatch &tops = scatter->layer("StumpTops").batch;
	ASSERT_FALSE(stumps.empty());
	EXPECT_LE(stumps.size(), 28u);
	ASSERT_EQ(tops.size(), stumps.size());
	std::vector<StaticBody3D *> all = bodies();
	ASSERT_EQ(all.size(), tree_bodies + stumps.size());
	for (size_t i = 0; i < stumps.size(); i++) {
		const Vector3 o = stumps.transforms[i].origin;
		const float s = basis_scale(stumps.transforms[i]);
		const float h = terrain->height_at(o.x, o.z);
		// The centre and three points about 0.24 m from it, 120 degrees apart, stand for the
		// stump's footprint. Their spread in height decides whether the ground is flat enough.
		const float around[4] = { h, terrain->height_at(o.x - 0.24f, o.z), terrain->height_at(o.x + 0.12f, o.z + 0.2088f), terrain->height_at(o.x + 0.12f, o.z - 0.2088f) };
		const float lowest = *std::min_element(around, around + 4);
		const float highest = *std::max_element(around, around + 4);
		EXPECT_LE(highest - lowest, 0.22f) << i;
		// The base sits on the lowest of the four points.
		EXPECT_NEAR(o.y, lowest + 0.22f * s, 1e-4f) << i;
		// The origin is half the stump's height above its base, so another 0.22 s reaches the cut
		// face. The extra 8 mm lifts the top disc off that face so that the two do not coincide.
		EXPECT_NEAR(tops.transforms[i].origin.y, o.y + 0.22f * s + 0.008f, 1e-4f) << i;
		EXPECT_GE(h, terrain->water_level + 0.3f);
		EXPECT_LE(terrain->slope_at(o.x, o.z), 0.5f);
		EXPECT_GE(planar(o.x, o.z, 12.0f, 8.0f), 10.0f);
		const bool near_tree = std::any_of(scatter->tree_positions.begin(), scatter->tree_positions.end(), [&o](const Vector2 &t) {
			const float d = planar(o.x, o.z, t.x, t.y);
			return d >= 1.2f - 1e-4f && d <= 3.2f + 1e-4f;
		});
		EXPECT_TRUE(near_tree) << i;
		StaticBody3D *body = all[tree_bodies + i];
		EXPECT_EQ(body->get_position(), o);
		Ref<CylinderShape3D> cylinder = cylinder_of(body);
		ASSERT_TRUE(cylinder.is_valid());
		EXPECT_NEAR(cylinder->get_radius(), 0.215f * s, 1e-5f);
		EXPECT_NEAR(cylinder->get_height(), 0.44f * s, 1e-5f);
	}
}

// Leaves out place_trees, so tree_positions is empty when the later steps look for a tree to stand
// beside. They must then place nothing instead of picking from an empty list.
TEST_F(TreeScatterTest, WithoutTreesThereAreNoBerryBushesOrStumps) {
	scatter->make_tree_resources();
	scatter->place_bushes_and_berries();
	scatter->place_stumps();
	EXPECT_TRUE(scatter->trees.berry_bush_spots.empty());
	EXPECT_TRUE(scatter->trees.berry_bushes->empty());
	EXPECT_TRUE(scatter->layer("TreeStumps").batch.empty());
	for (int32_t i = 0; i < terrain->get_child_count(); i++) {
		EXPECT_EQ(Object::cast_to<BerryBush>(terrain->get_child(i)), nullptr);
	}
	// The plain bushes do not need trees.
	EXPECT_FALSE(scatter->trees.bushes->empty());
}

// Guards against a batch filled under a name for which no node is built: its instances would
// silently be missing from the world. Cells are added up under their base name, so that a chunked
// layer can be compared with its one batch.
TEST_F(TreeScatterTest, EveryFilledBatchHasALayerOfItsOwnName) {
	scatter->run();
	std::map<std::string, size_t> shown;
	for (int32_t i = 0; i < terrain->get_child_count(); i++) {
		MultiMeshInstance3D *node = Object::cast_to<MultiMeshInstance3D>(terrain->get_child(i));
		if (!node) {
			continue;
		}
		std::string base = tree_scatter_node_name(node);
		int cx = 0;
		int cz = 0;
		std::string chunk_base;
		if (split_chunk_name(base, chunk_base, cx, cz)) {
			base = chunk_base;
		}
		shown[base] += size_t(node->get_multimesh()->get_instance_count());
	}
	for (const auto &entry : scatter->layers) {
		if (entry.second.batch.empty()) {
			continue;
		}
		EXPECT_GE(expected_layer_index(entry.first), 0) << "a batch no layer is made for: " << entry.first;
		// Looking up a name that was not shown yields zero, so a missing layer fails here as a
		// wrong count.
		EXPECT_EQ(shown[entry.first], entry.second.batch.size()) << entry.first;
	}
}

// One terrain built by its READY for the whole suite.
class ScatteredTerrainTest : public ::testing::Test {
protected:
	static standin::TestTree *tree;
	static TerrainBuilder *terrain;

	// The helper sets the tree pointer and returns the node to build under. The name and the old
	// bush volume must be in place before add_child, because entering the tree runs the terrain's
	// READY.
	static void SetUpTestSuite() {
		Node3D *main = scatter_test::open_suite_tree(&tree);
		terrain = memnew(TerrainBuilder);
		terrain->set_name("Terrain");
		// Left over from before: the scatter starts its bush list afresh.
		terrain->bush_volumes.push_back({ 0.0f, -100.0f, 0.0f, 1000.0f, 1.0f });
		main->add_child(terrain);
	}
	// The terrain was handed to the tree, so it gets no memdelete of its own and its pointer is
	// just cleared.
	static void TearDownTestSuite() {
		delete tree;
		tree = nullptr;
		terrain = nullptr;
	}
};

standin::TestTree *ScatteredTerrainTest::tree = nullptr;
TerrainBuilder *ScatteredTerrainTest::terrain = nullptr;

TEST_F(ScatteredTerrainTest, TwentyBerryBushesWithTheirVolumes) {
	std::vector<BerryBush *> bushes;
	for (int32_t i = 0; i < terrain->get_child_count(); i++) {
		BerryBush *bush = Object::cast_to<BerryBush>(terrain->get_child(i));
		if (bush) {
			bushes.push_back(bush);
		}
	}
	ASSERT_EQ(bushes.size(), 20u);
	for (BerryBush *bush : bushes) {
		const Vector3 p = bush->get_position();
		EXPECT_EQ(p.y, terrain->height_at(p.x, p.z));
		// Counts the matches rather than stopping at the first, so that a bush registered twice
		// fails too.
		int volumes = 0;
		for (const TerrainBuilder::BushVolume &v : terrain->bush_volumes) {
			volumes += (v.x == p.x && v.z == p.z && v.base_y == p.y && v.radius == 0.52f && v.height == 0.72f) ? 1 : 0;
		}
		EXPECT_EQ(volumes, 1);
	}
	for (const TerrainBuilder::BushVolume &v : terrain->bush_volumes) {
		// A base height of -100 marks the volume put in before the build; finding it would mean
		// that the list was added to and not started afresh.
		EXPECT_NE(v.base_y, -100.0f);
	}
}

// Walks the children once and remembers the previous layer's rank and cell. Layers without
// instances make no node, so gaps in the order are allowed but steps backwards are not.
TEST_F(ScatteredTerrainTest, LayersComeInTheirOrderWithTheirCellsAndShadows) {
	const std::vector<ExpectedLayer> order = expected_layer_order();
	int last_index = -1;
	std::string last_base;
	int last_cx = 0;
	int last_cz = 0;
	int32_t last_layer_child = -1;
	std::map<std::string, int> seen;
	for (int32_t i = 0; i < terrain->get_child_count(); i++) {
		Node *child = terrain->get_child(i);
		if (Object::cast_to<CPUParticles3D>(child)) {
			// The glow motes join after every layer.
			EXPECT_GT(i, last_layer_child) << tree_scatter_node_name(child);
		}
		MultiMeshInstance3D *node = Object::cast_to<MultiMeshInstance3D>(child);
		if (!node) {
			continue;
		}
		last_layer_child = i;
		const std::string name = tree_scatter_node_name(node);
		std::string base = name;
		int cx = 0;
		int cz = 0;
		// On a plain name the split leaves base untouched, so it keeps the full name it was given
		// above.
		const bool chunk = split_chunk_name(name, base, cx, cz);
		const int index = expected_layer_index(base);
		ASSERT_GE(index, 0) << "unexpected layer " << name;
		EXPECT_EQ(order[size_t(index)].chunked, chunk) << name;
		// Equality is allowed because the cells of one layer share its rank.
		EXPECT_GE(index, last_index) << name << " after " << last_base;
		if (chunk && base == last_base) {
			// Cells rise by cx and then by cz: (-1, 0) may be followed by (-1, 1) or (0, -2). The
			// strict comparison also rules out two nodes for one cell.
			EXPECT_TRUE(cx > last_cx || (cx == last_cx && cz > last_cz)) << name;
		}
		Ref<MultiMesh> multimesh = node->get_multimesh();
		ASSERT_TRUE(multimesh.is_valid()) << name;
		EXPECT_GT(multimesh->get_instance_count(), 0) << name;
		EXPECT_EQ(multimesh->get_transform_format(), MultiMesh::TRANSFORM_3D);
		EXPECT_TRUE(multimesh->is_using_colors());
		if (chunk) {
			for (int32_t k = 0; k < multimesh->get_instance_count(); k++) {
				const Vector3 o = multimesh->get_instance_transform(k).origin;
				// Floor, not truncation, so that cells stay 80 m wide across zero: x = -0.5
				// belongs to cell -1, where a plain cast would give 0.
				ASSERT_EQ(int(std::floor(o.x / 80.0f)), cx) << name;
				ASSERT_EQ(int(std::floor(o.z / 80.0f)), cz) << name;
			}
		}
		// Three grass layers cast no shadow, and the other layers must have shadows switched on.
		const bool shadowless = base == "GrassTufts" || base == "GrassCarpet" || base == "TallGrass";
		EXPECT_EQ(node->get_cast_shadows_setting(), shadowless ? GeometryInstance3D::SHADOW_CASTING_SETTING_OFF : GeometryInstance3D::SHADOW_CASTING_SETTING_ON) << name;
		seen[base]++;
		last_index = index;
		last_base = base;
		last_cx = cx;
		last_cz = cz;
	}
	// The woody layers are always there; the trees spread over several cells.
	for (const char *name : { "TreeStumps", "StumpTops", "TreeFruits", "Bushes", "BerryBushes", "Berries" }) {
		EXPECT_GT(seen[name], 0) << name;
	}
	int trunk_chunks = 0;
	for (int v = 0; v < 6; v++) {
		trunk_chunks += seen["TreeTrunks_A" + std::to_string(v)];
	}
	// More than six nodes for six variants means that at least one variant is split over several
	// cells.
	EXPECT_GT(trunk_chunks, 6);
}
