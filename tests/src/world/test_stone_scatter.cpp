/*
 * Checks the stones a built terrain ends up with: how many each layer has, where they stand, and
 * which bodies and sprays go with them. Tests on the first fixture read finished layers by node
 * name and hold them against the water level and the terrain's own answers for height, slope and
 * distance. Sprays are paired with their stones by child order under ShoreSpray. The last fixture
 * runs only the reef placement at two raised water levels, to show when the deep reef is left out.
 */
#include "scatter_test_support.h"
#include "test_support.h"
#include "world/terrain_builder.h"
#include "world/vegetation_scatter.h"

#include <godot_cpp/classes/gpu_particles3d.hpp>
#include <godot_cpp/classes/sphere_shape3d.hpp>
#include <godot_cpp/variant/packed_vector3_array.hpp>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

using namespace godot;
using namespace scatter_test;

namespace {

// Water level behind the expected heights; over a bed at -5.2 it gives the 4.65 m depth in the
// console line.
constexpr float STONE_SCATTER_W = -0.55f;

// The body of each instance: a sphere of p_radius_factor times the instance's scale at its origin.
void expect_sphere_bodies(const Node *p_terrain, const std::vector<Instance> &p_instances, float p_radius_factor) {
	// Origins must match exactly and radii within 1e-4, and the count must be one, so a missing
	// body and a doubled one both fail. Bodies that match no instance go unnoticed here; the
	// comparison of totals in the rocks and boulders test catches those.
	const auto spheres = bodies_with<SphereShape3D>(p_terrain);
	for (size_t i = 0; i < p_instances.size(); i++) {
		int found = 0;
		for (const auto &body : spheres) {
			if (body.first->get_position() == p_instances[i].origin() && std::fabs(body.second->get_radius() - p_radius_factor * p_instances[i].scale()) < 1e-4f) {
				found++;
				// The size is carried by the radius alone, so the body itself must stay unscaled
				// and unturned.
				EXPECT_TRUE(body.first->get_transform().basis.is_equal_approx(Basis())) << i;
			}
		}
		EXPECT_EQ(found, 1) << i;
	}
}

// Keeps child order, which callers rely on to match spray i with stone i. A terrain without the
// ShoreSpray node gives an empty list, and children of other types are skipped.
std::vector<GPUParticles3D *> sprays_of(const Node *p_terrain) {
	std::vector<GPUParticles3D *> result;
	const Node *root = p_terrain->get_node_or_null(NodePath("ShoreSpray"));
	if (root == nullptr) {
		return result;
	}
	for (int i = 0; i < root->get_child_count(); i++) {
		GPUParticles3D *spray = Object::cast_to<GPUParticles3D>(root->get_child(i));
		if (spray != nullptr) {
			result.push_back(spray);
		}
	}
	return result;
}

} // namespace

class StoneScatterTest : public BuiltTerrainSuite<StoneScatterTest> {};

// The captured output is compared whole, so an extra line would fail as surely as a wrong spot.
TEST_F(StoneScatterTest, TheOneConsoleLineNamesTheDeepReefSpot) {
	// The home lake's bed is flat at -5.2 around (-14, 58): the first point searched is as deep as any.
	EXPECT_EQ(world.out, "[TerrainBuilder] 深水巨礁落点 (-14.0, 58.0)，水深 4.65 m\n");

	const std::vector<Instance> reef = layer_instances(terrain(), "DeepReef");
	ASSERT_EQ(reef.size(), 1u);
	// This comes to -0.381; the 1.131 equals 0.39 · 2.9, so it goes with the scale checked next.
	EXPECT_EQ(reef[0].origin(), Vector3(-14.0f, STONE_SCATTER_W + 1.3f - 1.131f, 58.0f));
	EXPECT_NEAR(reef[0].scale(), 2.9f, 1e-4f);
	EXPECT_EQ(reef[0].color, Color(0.2f, 0.21f, 0.23f, 1.0f));
	Ref<Mesh> blob = layer_mesh(terrain(), "DeepReef");
	ASSERT_TRUE(blob.is_valid());
	// 8 rings of 14 points: 13 triangles in each polar fan and 2 · 13 in each of the five bands between.
	EXPECT_EQ(PackedVector3Array(blob->surface_get_arrays(0)[Mesh::ARRAY_VERTEX]).size(), 3 * (13 * 2 + 26 * 5));
	EXPECT_TRUE(blob->surface_get_material(0).is_valid());

	const std::vector<Instance> companions = layer_instances(terrain(), "DeepReefCompanions");
	// No companions at all is also accepted: the loop then checks nothing, and only the big reef's
	// burst may follow the shore sprays.
	EXPECT_LE(companions.size(), 2u);
	for (const Instance &rock : companions) {
		const Vector3 p = rock.origin();
		const float reach = planar_distance(p.x, p.z, -14.0f, 58.0f);
		EXPECT_GE(reach, 3.2f - 1e-4f);
		EXPECT_LE(reach, 5.0f + 1e-4f);
		// The ground under a companion has to lie at -1.0 or lower, which is 0.45 m below the
		// water.
		EXPECT_GE(STONE_SCATTER_W - terrain()->height_at(p.x, p.z), 0.45f);
		// Set from the water level: 0.3 to 0.55 m above it, less 0.36 of the scale.
		const float rise = p.y - STONE_SCATTER_W + 0.36f * rock.scale();
		EXPECT_GE(rise, 0.3f - 1e-4f);
		EXPECT_LE(rise, 0.55f + 1e-4f);
	}

	// The shore sprays first, then the big reef's burst, then one per companion.
	const std::vector<Instance> shore = layer_instances(terrain(), "ShoreReefs");
	const std::vector<GPUParticles3D *> sprays = sprays_of(terrain());
	// Settles the total before anything is indexed. With 10 shore reefs and 2 companions there
	// must be 13 sprays: the big burst at index 10, the companions' at 11 and 12.
	ASSERT_EQ(sprays.size(), shore.size() + 1 + companions.size());
	GPUParticles3D *big = sprays[shore.size()];
	EXPECT_EQ(big->get_position(), Vector3(-14.0f, STONE_SCATTER_W - 0.1f, 58.0f));
	EXPECT_EQ(big->get_amount(), 900);
	for (size_t i = 0; i < companions.size(); i++) {
		GPUParticles3D *spray = sprays[shore.size() + 1 + i];
		EXPECT_EQ(spray->get_amount(), 90);
		EXPECT_EQ(spray->get_position(), Vector3(companions[i].origin().x, STONE_SCATTER_W - 0.08f, companions[i].origin().z));
	}
}

TEST_F(StoneScatterTest, ShoreReefsBreakTheSurfaceApartWithSprayAndBodies) {
	const std::vector<Instance> reefs = layer_instances(terrain(), "ShoreReefs");
	ASSERT_FALSE(reefs.empty());
	EXPECT_LE(reefs.size(), 32u);
	const std::vector<GPUParticles3D *> sprays = sprays_of(terrain());
	// A lower bound only, because the deep reef's sprays follow the shore ones in the same list.
	ASSERT_GE(sprays.size(), reefs.size());
	for (size_t i = 0; i < reefs.size(); i++) {
		SCOPED_TRACE(i);
		const Vector3 p = reefs[i].origin();
		// The top counts as 0.37 of the scale above the origin. At scale 2 that is 0.74, so the
		// origin may lie from 0.62 m below the water to 0.01 m above it.
		const float top = p.y + 0.37f * reefs[i].scale() - STONE_SCATTER_W;
		EXPECT_GE(top, 0.12f - 1e-4f);
		EXPECT_LE(top, 0.75f + 1e-4f);
		EXPECT_TRUE(terrain()->is_in_lake(p.x, p.z, 7.0f));
		// Comparing with earlier reefs only still covers each pair once.
		for (size_t j = 0; j < i; j++) {
			EXPECT_GE(planar_distance(p.x, p.z, reefs[j].origin().x, reefs[j].origin().z), 2.6f);
		}
		EXPECT_EQ(sprays[i]->get_position(), Vector3(p.x, STONE_SCATTER_W - 0.06f, p.z));
		EXPECT_EQ(sprays[i]->get_amount(), 22);
	}
	expect_sphere_bodies(terrain(), reefs, 0.44f);
}

TEST_F(StoneScatterTest, EveryStoneKeepsItsClearances) {
	// One row of limits per layer. The two water fields bound the height of the ground under the
	// stone, measured from the water level, not the height of the stone itself.
	struct Case {
		const char *layer;
		bool pitch;
		float disc;
		float spawn;
		float path;
		float stream;
		float min_slope;
		float max_slope;
		float min_above_water;
		float max_above_water;
		size_t cap;
	};
	// Switches off disc, spawn, stream and min_slope, the only fields tested for being positive.
	// The other limits always apply, so the -0.85 for ShoreReefs is a real value: it allows ground
	// down to -0.55 - 0.85 = -1.4.
	const float none = -1.0f;
	const Case cases[] = {
		{ "Rocks", true, 9.5f, 3.0f, 1.2f, 4.8f, none, 100.0f, 0.12f, 100.0f, 320 },
		{ "Pebbles", false, 9.5f, 3.0f, 0.9f, none, none, 100.0f, 0.04f, 0.7f, 750 },
		{ "Scree", false, 12.0f, 4.0f, 1.5f, none, 0.62f, 1.6f, 0.25f, 100.0f, 660 },
		{ "Boulders", true, 14.0f, 6.0f, 2.2f, 5.0f, none, 0.55f, 0.3f, 100.0f, 72 },
		{ "ShoreReefs", true, none, none, 1.0f, none, none, 100.0f, -0.85f, 0.12f, 32 },
	};
	// Gives 192.64, applied to x and z separately, so the allowed area is a square.
	const float bound = 0.86f * 448.0f / 2.0f;
	for (const Case &c : cases) {
		SCOPED_TRACE(c.layer);
		const std::vector<Instance> stones = layer_instances(terrain(), c.layer);
		// An empty layer would pass the loop below without a single check, so it has to fail here.
		EXPECT_FALSE(stones.empty());
		EXPECT_LE(stones.size(), c.cap);
		for (size_t i = 0; i < stones.size(); i++) {
			const Vector3 p = stones[i].origin();
			const float h = terrain()->height_at(p.x, p.z);
			EXPECT_LE(std::fabs(p.x), bound) << i;
			EXPECT_LE(std::fabs(p.z), bound) << i;
			EXPECT_FALSE(terrain()->is_near_bridge(p.x, p.z)) << i;
			if (c.pitch) {
				EXPECT_FALSE(terrain()->is_in_flat_rect(p.x, p.z)) << i;
			}
			if (c.disc > 0.0f) {
				EXPECT_GE(planar_distance(p.x, p.z, 12.0f, 8.0f), c.disc) << i;
			}
			if (c.spawn > 0.0f) {
				EXPECT_GE(planar_distance(p.x, p.z, 0.0f, -28.0f), c.spawn) << i;
			}
			EXPECT_GE(terrain()->distance_to_path(p.x, p.z), c.path) << i;
			if (c.stream > 0.0f) {
				EXPECT_GE(TerrainBuilder::stream_distance(p.x, p.z).distance, c.stream) << i;
			}
			const float slope = terrain()->slope_at(p.x, p.z);
			if (c.min_slope > 0.0f) {
				EXPECT_GE(slope, c.min_slope) << i;
			}
			EXPECT_LE(slope, c.max_slope) << i;
			EXPECT_GE(h, STONE_SCATTER_W + c.min_above_water) << i;
			EXPECT_LE(h, STONE_SCATTER_W + c.max_above_water) << i;
		}
	}
	// Rocks, pebbles and scree share the main generator; their caps stop each section.
	EXPECT_EQ(layer_instances(terrain(), "Rocks").size(), 320u);
	EXPECT_EQ(layer_instances(terrain(), "Pebbles").size(), 750u);
	EXPECT_EQ(layer_instances(terrain(), "Boulders").size(), 72u);
}

TEST_F(StoneScatterTest, RocksAndBouldersRestOnTheGroundWithSphereBodies) {
	const std::vector<Instance> rocks = layer_instances(terrain(), "Rocks");
	const std::vector<Instance> boulders = layer_instances(terrain(), "Boulders");
	for (const Instance &rock : rocks) {
		const Vector3 p = rock.origin();
		EXPECT_NEAR(p.y, terrain()->height_at(p.x, p.z) + 0.12f * rock.scale(), 1e-4f);
		EXPECT_GE(rock.scale(), 0.5f - 1e-4f);
		EXPECT_LE(rock.scale(), 1.9f + 1e-4f);
	}
	for (const Instance &boulder : boulders) {
		const Vector3 p = boulder.origin();
		// Sunk by 0.2 to 0.3 of 0.85·s below its resting height of 0.425·s.
		const float sink = (terrain()->height_at(p.x, p.z) + 0.425f * boulder.scale() - p.y) / (0.85f * boulder.scale());
		EXPECT_GE(sink, 0.2f - 1e-4f);
		EXPECT_LE(sink, 0.3f + 1e-4f);
	}
	expect_sphere_bodies(terrain(), rocks, 0.34f);
	expect_sphere_bodies(terrain(), boulders, 0.42f);
	// Scree and pebbles are only looks: every sphere body belongs to a rock, a boulder or a shore reef.
	EXPECT_EQ(bodies_with<SphereShape3D>(terrain()).size(), rocks.size() + boulders.size() + layer_instances(terrain(), "ShoreReefs").size());
	// Pebbles are grey about 60 % of the time, otherwise sand-coloured.
	const std::vector<Instance> pebbles = layer_instances(terrain(), "Pebbles");
	size_t sand = 0;
	for (const Instance &pebble : pebbles) {
		EXPECT_NEAR(pebble.origin().y, terrain()->height_at(pebble.origin().x, pebble.origin().z) + 0.02f * pebble.scale(), 1e-4f);
		if (pebble.color == Color(0.44f, 0.37f, 0.29f, 1.0f)) {
			sand++;
			continue;
		}
		// Grey is tied to its green channel: a green of 0.4 needs a red of 0.44 and a blue of
		// 0.38.
		const float g = pebble.color.g;
		EXPECT_GE(g, 0.3f - 1e-5f);
		EXPECT_LE(g, 0.44f + 1e-5f);
		EXPECT_NEAR(pebble.color.r, g + 0.04f, 1e-5f);
		EXPECT_NEAR(pebble.color.b, g - 0.02f, 1e-5f);
	}
	// Integer arithmetic turns 750 pebbles into limits of 187 and 412, so 188 to 411 sand-coloured
	// ones pass.
	EXPECT_GT(sand, pebbles.size() * 25 / 100);
	EXPECT_LT(sand, pebbles.size() * 55 / 100);
}

TEST_F(StoneScatterTest, StoneLayersComeRightAfterTheirSections) {
	// Boulders, shore reefs, the spray, the deep reef and its companions are made before the stumps.
	std::vector<std::string> order;
	// Keeps order and repeats, so a missing, doubled or swapped layer breaks the comparison, while
	// children with other names may stand in between.
	for (int i = 0; i < terrain()->get_child_count(); i++) {
		const std::string name = node_name(terrain()->get_child(i));
		for (const char *early : { "Boulders", "ShoreReefs", "ShoreSpray", "DeepReef", "DeepReefCompanions", "TreeStumps" }) {
			if (name == early) {
				order.push_back(name);
			}
		}
	}
	const std::vector<std::string> expected = { "Boulders", "ShoreReefs", "ShoreSpray", "DeepReef", "DeepReefCompanions", "TreeStumps" };
	EXPECT_EQ(order, expected);
}

// The reef sections alone, on a terrain node outside the tree whose water level is raised towards the
// home lake's bed at -5.2.
class DeepReefSearchTest : public GameTest {};

// Over the bed at -5.2, the two levels leave 0.70 m and 1.00 m of water. The line is printed both
// times, but only the deeper water gets the reef.
TEST_F(DeepReefSearchTest, ShallowWaterLeavesOnlyTheConsoleLine) {
	struct Case {
		float water_level;
		const char *line;
		bool reef;
	};
	const Case cases[] = {
		{ -4.5f, "[TerrainBuilder] 深水巨礁落点 (-14.0, 58.0)，水深 0.70 m\n", false },
		{ -4.2f, "[TerrainBuilder] 深水巨礁落点 (-14.0, 58.0)，水深 1.00 m\n", true },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.water_level);
		TerrainBuilder *terrain = memnew(TerrainBuilder);
		// Set before the scatter is created, so the whole placement works with the raised level.
		terrain->water_level = c.water_level;
		{
			VegetationScatter scatter(terrain);
			scatter.make_stone_resources();
			standin::begin_capture();
			scatter.place_reefs();
			EXPECT_EQ(standin::end_capture().out, c.line);
		}
		EXPECT_EQ(terrain->get_node_or_null(NodePath("DeepReef")) != nullptr, c.reef);
		ASSERT_NE(terrain->get_node_or_null(NodePath("ShoreSpray")), nullptr);
		const size_t shore = layer_instances(terrain, "ShoreReefs").size();
		const size_t companions = layer_instances(terrain, "DeepReefCompanions").size();
		if (!c.reef) {
			EXPECT_EQ(companions, 0u);
		}
		// The spray node exists even without a deep reef, but then holds the shore sprays alone.
		EXPECT_EQ(sprays_of(terrain).size(), shore + (c.reef ? 1 + companions : 0));
		// The node never joined a tree that would free it. The scatter that was given its pointer
		// has already ended with the inner block.
		memdelete(terrain);
	}
}
