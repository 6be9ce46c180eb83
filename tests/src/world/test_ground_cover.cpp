/*
 * Reads back the instance layers that a built terrain holds and checks them against rules on
 * count, position, height, colour and spacing. The layout tests share terrain() and fetch layers
 * by node name, then compare each instance with terrain queries such as height_at, or with the
 * tree trunks and collision bodies of the same build. One test builds a second terrain and expects
 * identical layers. The later fixture takes another path: it runs only make_cover_resources on a
 * terrain outside the tree, so meshes and materials can be checked without any placement.
 */
#include "scatter_test_support.h"
#include "test_support.h"
#include "world/terrain_builder.h"
#include "world/vegetation_scatter.h"

#include <godot_cpp/classes/base_material3d.hpp>
#include <godot_cpp/classes/cpu_particles3d.hpp>
#include <godot_cpp/classes/cylinder_shape3d.hpp>
#include <godot_cpp/classes/image_texture.hpp>
#include <godot_cpp/classes/primitive_mesh.hpp>
#include <godot_cpp/classes/shader.hpp>
#include <godot_cpp/classes/shader_material.hpp>
#include <godot_cpp/classes/standard_material3d.hpp>

#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

using namespace godot;
using namespace scatter_test;

namespace {

// Height of the water surface. The water-related heights below are offsets from it, so a minimum
// of 0.18 above water means ground at -0.37 or higher.
constexpr float W = -0.55f;

// Collects the trunk positions of the layers TreeTrunks_A0 to TreeTrunks_A5 as ground-plane
// points. World z is stored in the y of each Vector2, which nearest_tree relies on when it passes
// tree.y as a z coordinate.
std::vector<Vector2> tree_spots(const Node *p_terrain) {
	std::vector<Vector2> result;
	for (int v = 0; v < 6; v++) {
		for (const Instance &trunk : layer_instances(p_terrain, "TreeTrunks_A" + std::to_string(v))) {
			result.push_back(Vector2(trunk.origin().x, trunk.origin().z));
		}
	}
	return result;
}

// Linear search for the planar distance to the closest tree; height plays no part. With an empty
// list it returns 1e9, so an upper-bound check against it fails instead of passing by accident.
float nearest_tree(const std::vector<Vector2> &p_trees, float p_x, float p_z) {
	float best = 1e9f;
	for (const Vector2 &tree : p_trees) {
		best = std::min(best, planar_distance(p_x, p_z, tree.x, tree.y));
	}
	return best;
}

} // namespace

class GroundCoverTest : public BuiltTerrainSuite<GroundCoverTest> {};

TEST_F(GroundCoverTest, CarpetFillsThePitchWithStripesAndLines) {
	const std::vector<Instance> carpet = layer_instances(terrain(), "GrassCarpet");
	// The carpet must reach its cap, not merely stay below it. The second check pins the cap
	// itself, so changing grass_carpet_max fails here even when the carpet still fills up to the
	// new value.
	ASSERT_EQ(carpet.size(), size_t(terrain()->grass_carpet_max));
	ASSERT_EQ(carpet.size(), 400000u);

	const Color white(0.96f, 0.98f, 0.98f, 1.0f);
	std::set<int> stripes;
	int marked = 0;
	for (size_t i = 0; i < carpet.size(); i++) {
		const Instance &blade = carpet[i];
		// Offsets from the pitch centre at (60, -40). In this frame the pitch runs from -24 to 24
		// along x and from -15 to 15 along z.
		const float ox = blade.origin().x - 60.0f;
		const float oz = blade.origin().z + 40.0f;
		ASSERT_LE(std::fabs(ox), 24.0f) << i;
		ASSERT_LE(std::fabs(oz), 15.0f) << i;
		// Height and scale are sampled on every 97th blade, about 4100 of the 400000, while bounds
		// and colours are checked on the full set. Blades are sunk 0.01 into the ground.
		if (i % 97 == 0) {
			EXPECT_FLOAT_EQ(blade.origin().y, terrain()->height_at(blade.origin().x, blade.origin().z) - 0.01f) << i;
			EXPECT_GE(blade.scale(), 0.85f - 1e-4f);
			EXPECT_LE(blade.scale(), 1.1f + 1e-4f);
		}
		// Three markings are tested: the halfway line, the centre spot and the two long side
		// lines. The limits select blades close to the middle of a marking, where the colour has
		// to be plain white without jitter.
		if (std::fabs(ox) < 0.15f || std::sqrt(ox * ox + oz * oz) < 0.27f || std::fabs(std::fabs(oz) - 15.0f) < 0.15f) {
			EXPECT_EQ(blade.color, white) << i;
			marked++;
			continue;
		}
		// Well clear of every marking: the stripe colour with its small jitter.
		const float radial = std::sqrt(ox * ox + oz * oz);
		const bool clear = std::fabs(ox) > 0.3f && std::fabs(ox) < 18.0f && std::fabs(oz) < 14.7f && std::fabs(radial - 4.5f) > 0.3f && radial > 0.4f;
		// Blades near a marking's edge, on the 4.5 m circle or towards the short ends are left
		// unjudged, because this test does not fix which of the two colours they should have.
		if (!clear) {
			continue;
		}
		// Stripes are counted from the edge at ox = -24. The clear band |ox| < 18 gives indices
		// from floor(6 / 3) = 2 up to floor(41.9 / 3) = 13, which are the twelve expected at the
		// end. The index cannot be negative here, so % 2 is a sound parity test.
		const int stripe = int(std::floor((ox + 24.0f) / 3.0f));
		stripes.insert(stripe);
		const float green = stripe % 2 == 0 ? 0.30f : 0.36f;
		// The two greens lie 0.06 apart and the tolerance is about 0.02, so a blade with its
		// neighbour stripe's shade cannot pass.
		EXPECT_NEAR(blade.color.g, green, 0.0201f) << i;
		EXPECT_NE(blade.color, white) << i;
	}
	// Guards against a vacuous pass: without enough blades on the markings, the white check above
	// would have proved little.
	EXPECT_GT(marked, 1000);
	// 16 stripes of 3 m across the 48 m pitch; the clear band covers the middle twelve.
	EXPECT_EQ(stripes.size(), 12u);
}

TEST_F(GroundCoverTest, EveryCategoryKeepsItsClearances) {
	// One row per layer. disc, spawn and path are minimum distances in metres, and a value of zero
	// or less switches that check off. The water limits apply to the ground under the instance,
	// not to its origin. A negative lift skips the height check, which leaves lift 0 free to mean
	// an origin at ground level plus drop.
	struct Case {
		const char *layer;
		bool pitch;
		float disc;
		float spawn;
		float path;
		float min_above_water;
		float max_above_water;
		float lift; // origin height above the ground, as a multiple of the instance scale
		float drop; // plus this fixed amount
	};
	const float none = -1.0f;
	// Reeds show how a row reads: their ground lies between -0.55 - 0.9 = -1.45 and -0.55 - 0.02 =
	// -0.57, so they stand in water, and at scale 1 their origin is 0.42 above that ground. An
	// upper limit of 100 or a lower one of -100 leaves that side practically open.
	const Case cases[] = {
		{ "GrassTufts", true, 8.5f, none, 1.0f, 0.18f, 100.0f, 0.0f, -0.01f },
		{ "Reeds", false, none, none, none, -0.9f, -0.02f, 0.42f, 0.0f },
		{ "TallGrass", false, 12.0f, 5.0f, 2.0f, 0.25f, 100.0f, 0.0f, -0.02f },
		{ "Flowers", true, 8.5f, none, 1.2f, 0.3f, 100.0f, 0.0f, 0.09f },
		{ "DandelionStems", true, 8.5f, none, 1.0f, 0.18f, 100.0f, 0.1f, 0.0f },
		{ "Dandelions", true, 8.5f, none, 1.0f, 0.18f, 100.0f, 0.26f, 0.0f },
		{ "FallenLogs", true, 12.0f, 5.0f, 1.8f, 0.3f, 100.0f, -1.0f, 0.0f },
		{ "LilyPads", false, none, none, none, -100.0f, -0.65f, -1.0f, 0.0f },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.layer);
		const std::vector<Instance> instances = layer_instances(terrain(), c.layer);
		// An empty layer would pass the loop below without checking anything.
		EXPECT_FALSE(instances.empty());
		for (size_t i = 0; i < instances.size(); i++) {
			const Vector3 p = instances[i].origin();
			// Ground height is asked for again at the instance's own x and z, so the check does
			// not depend on a height kept from placement.
			const float h = terrain()->height_at(p.x, p.z);
			EXPECT_FALSE(terrain()->is_near_bridge(p.x, p.z)) << i;
			if (c.pitch) {
				EXPECT_FALSE(terrain()->is_in_flat_rect(p.x, p.z)) << i;
			}
			if (c.disc > 0.0f) {
				// The disc is centred on (12, 8) and the spawn area on (0, -28), both measured in
				// the ground plane.
				EXPECT_GE(planar_distance(p.x, p.z, 12.0f, 8.0f), c.disc) << i;
			}
			if (c.spawn > 0.0f) {
				EXPECT_GE(planar_distance(p.x, p.z, 0.0f, -28.0f), c.spawn) << i;
			}
			if (c.path > 0.0f) {
				EXPECT_GE(terrain()->distance_to_path(p.x, p.z), c.path) << i;
			}
			EXPECT_GE(h, W + c.min_above_water) << i;
			EXPECT_LE(h, W + c.max_above_water) << i;
			if (c.lift >= 0.0f) {
				EXPECT_NEAR(p.y, h + c.lift * instances[i].scale() + c.drop, 1e-4f) << i;
			}
		}
	}
	// Tufts only have an upper limit, while flowers and dandelion stems must reach exactly 1400.
	// Clearance rules that reject too many candidates would therefore show up as a short count.
	EXPECT_LE(layer_instances(terrain(), "GrassTufts").size(), 90000u);
	EXPECT_EQ(layer_instances(terrain(), "Flowers").size(), 1400u);
	EXPECT_EQ(layer_instances(terrain(), "DandelionStems").size(), 1400u);
}

TEST_F(GroundCoverTest, LilyPadsFloatWithTheirBodiesAndTheLotusStartsWithTheFixedEight) {
	const std::vector<Instance> pads = layer_instances(terrain(), "LilyPads");
	ASSERT_EQ(pads.size(), 120u);
	const auto bodies = bodies_with<CylinderShape3D>(terrain());
	int matched = 0;
	int lifted = 0;
	for (const Instance &pad : pads) {
		const Vector3 p = pad.origin();
		// Height above the resting level of a flat pad, 0.06 over the water. Anything beyond
		// rounding error marks the pad as curled, and its lift must then fall between 0.1296 and
		// 0.1912, so no pad may sit between flat and that range.
		const float lift = p.y - (W + 0.06f);
		if (std::fabs(lift) > 1e-5f) {
			// A curled pad rises with its tilt a: 0.09 + 0.22·a, a from 0.18 to 0.46.
			EXPECT_GE(lift, 0.09f + 0.22f * 0.18f - 1e-5f);
			EXPECT_LE(lift, 0.09f + 0.22f * 0.46f + 1e-5f);
			lifted++;
		}
		for (const auto &body : bodies) {
			const Vector3 at = body.first->get_position();
			// Pads and bodies are paired by exactly equal x and z, so both have to be placed from
			// the same float values. Cylinder bodies of other objects, such as logs, are passed
			// over by this comparison.
			if (at.x == p.x && at.z == p.z) {
				// The body is centred 0.02 above the water and is 0.12 high, so it reaches from
				// 0.04 below the surface to 0.08 above it. It stays at this height even when the
				// visible pad is curled and lifted.
				EXPECT_FLOAT_EQ(at.y, W + 0.02f);
				EXPECT_FLOAT_EQ(body.second->get_height(), 0.12f);
				EXPECT_NEAR(body.second->get_radius(), 0.52f * pad.scale(), 1e-4f);
				matched++;
			}
		}
	}
	// The total counts pairs over all pads, so a missing body lowers it and a second body at the
	// same spot raises it.
	EXPECT_EQ(matched, 120);
	// About a third of the pads curl.
	EXPECT_GT(lifted, 20);
	EXPECT_LT(lifted, 70);

	const std::vector<Instance> lotus = layer_instances(terrain(), "LotusFlowers");
	ASSERT_GE(lotus.size(), 8u);
	EXPECT_LE(lotus.size(), 46u);
	// These positions must come first in the layer and in this order, since they are compared by
	// index.
	const Vector2 fixed[8] = { { -4.5f, 30.5f }, { -7.5f, 21.5f }, { -16.0f, 58.0f }, { -10.0f, 74.0f }, { 12.0f, 52.0f }, { 20.0f, 64.0f }, { -14.0f, 12.0f }, { -18.0f, 3.0f } };
	for (size_t i = 0; i < lotus.size(); i++) {
		const Vector3 p = lotus[i].origin();
		EXPECT_FLOAT_EQ(p.y, W + 0.065f);
		EXPECT_EQ(lotus[i].color, Color(1, 1, 1, 1));
		if (i < 8) {
			EXPECT_EQ(Vector2(p.x, p.z), fixed[i]) << i;
			EXPECT_GE(lotus[i].scale(), 1.05f - 1e-4f);
			EXPECT_LE(lotus[i].scale(), 1.35f + 1e-4f);
		} else {
			// Lotus flowers after the fixed eight need ground at least 0.4 below the water surface
			// and must keep clear of the bridge. The fixed ones are not held to either rule here.
			EXPECT_LE(terrain()->height_at(p.x, p.z), -0.95f) << i;
			EXPECT_FALSE(terrain()->is_near_bridge(p.x, p.z)) << i;
		}
	}
}

TEST_F(GroundCoverTest, ForestFloorGathersUnderTheTrees) {
	const std::vector<Vector2> trees = tree_spots(terrain());
	// Without trees nearest_tree would return 1e9 and each leaf would fail with a misleading
	// distance, so the test stops here instead.
	ASSERT_FALSE(trees.empty());

	const std::vector<Instance> leaves = layer_instances(terrain(), "FallenLeaves");
	// With 2099 leaves the cap is not yet reached, so one more tree may add up to eight, giving at
	// most 2107.
	EXPECT_GE(leaves.size(), 2100u);
	// The cap is checked per tree, and a tree drops at most eight leaves.
	EXPECT_LT(leaves.size(), 2108u);
	for (const Instance &leaf : leaves) {
		EXPECT_LE(nearest_tree(trees, leaf.origin().x, leaf.origin().z), 1.8f + 1e-3f);
	}

	const std::vector<Instance> logs = layer_instances(terrain(), "FallenLogs");
	ASSERT_EQ(logs.size(), 34u);
	const auto bodies = bodies_with<CylinderShape3D>(terrain());
	for (size_t i = 0; i < logs.size(); i++) {
		// Comparing each log only with the earlier ones covers each pair once and never measures a
		// log against itself.
		for (size_t j = 0; j < i; j++) {
			EXPECT_GE(planar_distance(logs[i].origin().x, logs[i].origin().z, logs[j].origin().x, logs[j].origin().z), 7.0f);
		}
		int found = 0;
		// The body list also holds cylinders that are not logs, so a log's body is recognised by
		// having exactly the log's origin. found must end at 1, which rules out both a missing and
		// a doubled body.
		for (const auto &body : bodies) {
			if (body.first->get_position() != logs[i].origin()) {
				continue;
			}
			found++;
			const float s = logs[i].scale();
			// Scale goes into the shape's radius and height, not into the body's transform. A log
			// of scale 1.5 needs radius 0.3 and height 4.35.
			EXPECT_NEAR(body.second->get_radius(), 0.2f * s, 1e-4f);
			EXPECT_NEAR(body.second->get_height(), 2.9f * s, 1e-4f);
			// The body lies along the log: its basis is the instance's without the scale.
			const Basis log_basis = logs[i].transform.basis.scaled(Vector3(1, 1, 1) / s);
			EXPECT_TRUE(body.first->get_transform().basis.is_equal_approx(log_basis)) << i;
			// Nearly flat: the long axis is close to horizontal.
			EXPECT_LT(std::fabs(body.first->get_transform().basis.get_column(1).y), 0.16f);
		}
		EXPECT_EQ(found, 1) << i;
	}
}

TEST_F(GroundCoverTest, EveryMushroomLeavesOneSpot) {
	const std::vector<Instance> stems = layer_instances(terrain(), "MushroomStems");
	const std::vector<Instance> caps = layer_instances(terrain(), "MushroomCaps");
	const std::vector<Instance> snow = layer_instances(terrain(), "ShroomSnow");
	const std::vector<Instance> dots = layer_instances(terrain(), "MushroomSpots");
	const std::vector<Vector3> &spots = terrain()->mushroom_spots;
	ASSERT_FALSE(caps.empty());
	// Stems, caps, snow and spots are parallel lists: index i means the same mushroom in each of
	// them. Equal sizes are asserted first because the loop indexes all four by the cap count.
	ASSERT_EQ(stems.size(), caps.size());
	ASSERT_EQ(snow.size(), caps.size());
	ASSERT_EQ(spots.size(), caps.size());

	const std::vector<Vector2> trees = tree_spots(terrain());
	int red = 0;
	for (size_t i = 0; i < caps.size(); i++) {
		const float s = caps[i].scale();
		// Works back from the cap to the ground point: the cap sits 0.15 times its scale above it.
		// Stem and snow are then expected at 0.07 and 0.17 times that scale, so the three parts
		// grow together and the snow stays above the cap's origin.
		const Vector3 ground(caps[i].origin().x, caps[i].origin().y - 0.15f * s, caps[i].origin().z);
		EXPECT_EQ(spots[i], caps[i].origin()) << i;
		EXPECT_NEAR(stems[i].origin().y, ground.y + 0.07f * s, 1e-4f);
		EXPECT_NEAR(snow[i].origin().y, ground.y + 0.17f * s, 1e-4f);
		EXPECT_NEAR(ground.y, terrain()->height_at(ground.x, ground.z), 1e-4f);
		// Cluster centres lie 0.9 to 2.2 m from a tree, mushrooms up to 0.9·√2 m from their centre.
		EXPECT_LT(nearest_tree(trees, ground.x, ground.z), 2.2f + 1.28f) << i;
		// Sorts caps by colour alone: strong red with little green counts as a red cap. Only these
		// caps contribute to the expected number of white dots.
		if (caps[i].color.r > 0.7f && caps[i].color.g < 0.22f) {
			red++;
		}
	}
	// About 60 % of the caps are red, each with three to five white spots.
	EXPECT_GT(red, int(caps.size() * 45 / 100));
	EXPECT_LT(red, int(caps.size() * 75 / 100));
	// The dots are not parallel to the caps, so only their total can be bounded. With 100 red caps
	// it must lie between 300 and 500.
	EXPECT_GE(dots.size(), size_t(3 * red));
	EXPECT_LE(dots.size(), size_t(5 * red));

	const std::vector<CPUParticles3D *> &motes = terrain()->mushroom_motes;
	ASSERT_FALSE(motes.empty());
	EXPECT_LE(motes.size(), 45u);
	for (CPUParticles3D *mote : motes) {
		ASSERT_NE(mote, nullptr);
		EXPECT_EQ(mote->get_parent(), terrain());
		// Motes exist from the build onwards but must not be running yet.
		EXPECT_FALSE(mote->is_emitting());
		const Vector3 p = mote->get_position();
		EXPECT_NEAR(p.y, terrain()->height_at(p.x, p.z) + 0.3f, 1e-4f);
		// A mote obeys the 2.2 m limit of a cluster centre, without the extra 1.28 m allowed for
		// single mushrooms.
		EXPECT_LE(nearest_tree(trees, p.x, p.z), 2.2f + 1e-3f);
	}
	EXPECT_TRUE(terrain()->is_near_mushroom(spots[0], 0.1f));
}

TEST_F(GroundCoverTest, ASecondBuildGivesTheSameGroundCoverAndStones) {
	TerrainBuilder *again = memnew(TerrainBuilder);
	again->set_name("TerrainAgain");
	standin::begin_capture();
	// Adding the node to the tree is the only step before its layers are read, so the whole build
	// has to run during this call. It happens in the same process as the first build, so random
	// state left over from that one would show as a difference.
	terrain()->get_parent()->add_child(again);
	standin::end_capture();

	const char *names[] = { "GrassCarpet", "GrassTufts", "Reeds", "TallGrass", "LilyPads", "LotusFlowers", "Flowers", "FallenLeaves", "FallenLogs", "MushroomStems", "MushroomCaps", "MushroomSpots", "ShroomSnow", "DandelionStems", "Dandelions", "Rocks", "Pebbles", "Scree", "Boulders", "ShoreReefs", "DeepReef", "DeepReefCompanions" };
	for (const char *name : names) {
		SCOPED_TRACE(name);
		const std::vector<Instance> first = layer_instances(terrain(), name);
		const std::vector<Instance> second = layer_instances(again, name);
		// Sizes are asserted before the loop because it indexes both lists with the first one's
		// length. Transforms and colours are then compared without a tolerance: the same draws in
		// the same order must give the same values.
		ASSERT_EQ(first.size(), second.size());
		for (size_t i = 0; i < first.size(); i++) {
			ASSERT_EQ(first[i].transform, second[i].transform) << i;
			ASSERT_EQ(first[i].color, second[i].color) << i;
		}
	}
	EXPECT_EQ(again->mushroom_spots, terrain()->mushroom_spots);
	// The node is detached from its parent before it is deleted, and the shared terrain stays in
	// place.
	again->get_parent()->remove_child(again);
	memdelete(again);
}

// The resource phase alone, on a terrain node outside the tree.
class CoverResourcesTest : public GameTest {
protected:
	TerrainBuilder *terrain = nullptr;
	std::unique_ptr<VegetationScatter> scatter;

	// Creates the pair that the tests below inspect. It is called by each test instead of by
	// SetUp, so a test can change the resource directory first.
	void make_resources() {
		terrain = memnew(TerrainBuilder);
		scatter = std::make_unique<VegetationScatter>(terrain);
		scatter->make_cover_resources();
	}
	void TearDown() override {
		// The scatter was constructed with a pointer to the terrain, so it goes first. The null
		// check covers a test that ends before make_resources has run.
		scatter.reset();
		if (terrain) {
			memdelete(terrain);
		}
		GameTest::TearDown();
	}

	// Finds a layer's material wherever its mesh keeps it: a PrimitiveMesh has its own material
	// property, other meshes carry it on surface 0. A layer without a mesh gives a null reference,
	// which the callers' validity checks then report.
	Ref<Material> material_of(const char *p_layer) {
		Ref<Mesh> mesh = scatter->layer(p_layer).mesh;
		if (mesh.is_null()) {
			return Ref<Material>();
		}
		Ref<PrimitiveMesh> primitive = mesh;
		return primitive.is_valid() ? primitive->get_material() : mesh->surface_get_material(0);
	}
};

TEST_F(CoverResourcesTest, GrassAndSnowMaterialsAreRegistered) {
	make_resources();
	// The order of this list matters: the loop below pairs index 0, 1 and 2 with tufts, carpet and
	// tall grass.
	ASSERT_EQ(terrain->trample_materials.size(), 3u);
	struct Grass {
		const char *layer;
		Ref<ImageTexture> blades;
		bool bottom_shade;
	};
	const Grass grasses[] = {
		{ "GrassTufts", scatter->cover.wide_blade_texture, true },
		{ "GrassCarpet", scatter->cover.fine_blade_texture, false },
		{ "TallGrass", scatter->cover.wide_blade_texture, false },
	};
	ASSERT_NE(scatter->cover.wide_blade_texture, scatter->cover.fine_blade_texture);
	for (size_t i = 0; i < 3; i++) {
		SCOPED_TRACE(grasses[i].layer);
		Ref<ShaderMaterial> wind = terrain->trample_materials[i];
		ASSERT_TRUE(wind.is_valid());
		// The registered material must be the very object on the mesh. A copy would take later
		// parameter changes without any effect on the visible grass.
		EXPECT_EQ(material_of(grasses[i].layer), Ref<Material>(wind));
		EXPECT_EQ(Ref<ImageTexture>(wind->get_shader_parameter("blade_tex")), grasses[i].blades);
		EXPECT_EQ(wind->get_shader_parameter("use_blade_tex"), Variant(true));
		EXPECT_EQ(wind->get_shader_parameter("normal_up"), Variant(true));
		EXPECT_EQ(wind->get_shader_parameter("sway_base_y"), Variant(0.0f));
		if (grasses[i].bottom_shade) {
			EXPECT_EQ(wind->get_shader_parameter("bottom_shade"), Variant(0.92f));
		} else {
			// NIL means the parameter was never set on this material, so the shader's own default
			// applies. Only the tufts override it.
			EXPECT_EQ(wind->get_shader_parameter("bottom_shade").get_type(), Variant::NIL);
		}
	}

	// Grass, carpet, tall grass, reeds, then the snow on the mushroom caps, which fades in with the snow.
	ASSERT_EQ(terrain->snow_blend_materials.size(), 5u);
	for (size_t i = 0; i < 4; i++) {
		const TerrainBuilder::SnowBlendEntry &entry = terrain->snow_blend_materials[i];
		EXPECT_FLOAT_EQ(entry.snow_start, 0.02f);
		EXPECT_FLOAT_EQ(entry.snow_end, 0.30f);
		EXPECT_FALSE(entry.drive_alpha);
	}
	EXPECT_EQ(Ref<Material>(terrain->snow_blend_materials[3].material), material_of("Reeds"));
	// The last entry differs from the grasses: it has a later and wider range, 0.08 to 0.35, and
	// is the only one with drive_alpha set. Its alpha and snow amount start at 0, so the caps
	// begin without visible snow.
	const TerrainBuilder::SnowBlendEntry &shroom = terrain->snow_blend_materials[4];
	EXPECT_EQ(Ref<Material>(shroom.material), material_of("ShroomSnow"));
	EXPECT_FLOAT_EQ(shroom.snow_start, 0.08f);
	EXPECT_FLOAT_EQ(shroom.snow_end, 0.35f);
	EXPECT_TRUE(shroom.drive_alpha);
	EXPECT_EQ(shroom.material->get_shader_parameter("alpha"), Variant(0.0f));
	EXPECT_EQ(shroom.material->get_shader_parameter("snow_amount"), Variant(0.0f));
}

TEST_F(CoverResourcesTest, MushroomGlowMaterialsStartDark) {
	make_resources();
	struct Case {
		const char *layer;
		Ref<StandardMaterial3D> material;
		Color emission;
	};
	const Case cases[] = {
		{ "MushroomCaps", terrain->mushroom_cap_material, Color(0.72f, 0.2f, 0.1f, 1.0f) },
		{ "MushroomSpots", terrain->mushroom_spot_material, Color(0.55f, 0.6f, 0.52f, 1.0f) },
	};
	// Caps and dots need separate materials, since they carry different emission colours.
	ASSERT_NE(terrain->mushroom_cap_material, terrain->mushroom_spot_material);
	for (const Case &c : cases) {
		SCOPED_TRACE(c.layer);
		ASSERT_TRUE(c.material.is_valid());
		EXPECT_EQ(material_of(c.layer), Ref<Material>(c.material));
		EXPECT_TRUE(c.material->get_flag(BaseMaterial3D::FLAG_ALBEDO_FROM_VERTEX_COLOR));
		// Emission is enabled with its final colour but with zero energy, so the glow stays dark
		// until the multiplier is raised. White albedo leaves the vertex colours unchanged,
		// because the two are multiplied.
		EXPECT_TRUE(c.material->get_feature(BaseMaterial3D::FEATURE_EMISSION));
		EXPECT_EQ(c.material->get_emission(), c.emission);
		EXPECT_EQ(c.material->get_emission_energy_multiplier(), 0.0f);
		EXPECT_EQ(c.material->get_roughness(), 1.0f);
		EXPECT_EQ(c.material->get_albedo(), Color(1, 1, 1, 1));
	}
	// The motes are made with the clusters, not with the resources.
	EXPECT_TRUE(terrain->mushroom_motes.empty());
}

TEST_F(CoverResourcesTest, LilyMaterialsUseTheLilyShader) {
	make_resources();
	Ref<ShaderMaterial> pad = material_of("LilyPads");
	Ref<ShaderMaterial> lotus = material_of("LotusFlowers");
	ASSERT_TRUE(pad.is_valid());
	ASSERT_TRUE(lotus.is_valid());
	ASSERT_TRUE(pad->get_shader().is_valid());
	// Pad and lotus share one shader object but have separate materials, so bob_extra can be set
	// on the lotus alone and remain unset on the pad.
	EXPECT_EQ(pad->get_shader(), lotus->get_shader());
	EXPECT_EQ(pad->get_shader()->get_path(), String("res://assets/lily.gdshader"));
	EXPECT_EQ(pad->get_shader_parameter("bob_extra").get_type(), Variant::NIL);
	EXPECT_EQ(lotus->get_shader_parameter("bob_extra"), Variant(0.065f));
	EXPECT_EQ(Vector3(lotus->get_shader_parameter("emission")), Vector3(0.12f, 0.05f, 0.08f));
}

TEST_F(CoverResourcesTest, WithoutShadersEverythingFallsBackToVertexColours) {
	// Has to come before make_resources, because the shaders are looked up while the resources are
	// made.
	use_res_dir(temp_dir());
	make_resources();
	// Assigning to this Ref type casts the material, and a ShaderMaterial would become null. The
	// validity checks therefore prove that the fallback type is in use.
	Ref<StandardMaterial3D> pad = material_of("LilyPads");
	Ref<StandardMaterial3D> lotus = material_of("LotusFlowers");
	ASSERT_TRUE(pad.is_valid());
	ASSERT_TRUE(lotus.is_valid());
	EXPECT_FALSE(pad->get_feature(BaseMaterial3D::FEATURE_EMISSION));
	EXPECT_TRUE(lotus->get_feature(BaseMaterial3D::FEATURE_EMISSION));
	EXPECT_EQ(lotus->get_emission(), Color(0.12f, 0.05f, 0.08f, 1.0f));
	// The grass does not sway and nothing is registered for snow or trampling.
	EXPECT_TRUE(terrain->trample_materials.empty());
	EXPECT_TRUE(terrain->snow_blend_materials.empty());
	// Each of these layers must still show its instance colours, which a standard material does
	// only with this flag set.
	for (const char *layer : { "GrassTufts", "GrassCarpet", "TallGrass", "Reeds", "ShroomSnow" }) {
		Ref<StandardMaterial3D> plain = material_of(layer);
		ASSERT_TRUE(plain.is_valid()) << layer;
		EXPECT_TRUE(plain->get_flag(BaseMaterial3D::FLAG_ALBEDO_FROM_VERTEX_COLOR)) << layer;
	}
}
