#include "props/butterfly_garden.h"
#include "props/dew_webs.h"
#include "props/dragonfly_dips.h"
#include "props/firewood_stack.h"
#include "props/meadow_life_fixture.h"
#include "wildlife_test_support.h"
#include "world/terrain_builder.h"

#include <cmath>

using namespace godot;

TEST_F(MeadowLifeTest, InTheEditorNoneOfTheFourBuildsOrProcesses) {
	standin::set_editor_hint(true);
	Node3D *props[] = { add_named<DewWebs>("DewWebs"), add_named<DragonflyDips>("DragonflyDips"), add_named<ButterflyGarden>("ButterflyGarden"), add_named<FirewoodStack>("FirewoodStack") };
	standin::set_editor_hint(false);
	for (Node3D *prop : props) {
		EXPECT_EQ(prop->get_child_count(), 0);
		EXPECT_FALSE(prop->is_processing());
	}
}

// The main scene stands these on the ground and the dragonflies over open water at y 0, where their
// heights in the node's frame are heights in the world.
TEST_F(MeadowLifeTest, TheMainSceneStandsThemOnTheGroundAndTheDragonfliesOverTheHomeLake) {
	TerrainBuilder *terrain = add_idle<TerrainBuilder>("Terrain");
	const struct {
		const char *name;
		ScenePlacement placement;
		float lift;
	} grounded[] = {
		{ "ButterflyGarden", main_scene_placement<ButterflyGarden>("ButterflyGarden"), 0.0f },
		{ "DewWebs", main_scene_placement<DewWebs>("DewWebs"), 0.0f },
		{ "FirewoodStack", main_scene_placement<FirewoodStack>("FirewoodStack"), 0.0f },
	};
	for (const auto &row : grounded) {
		SCOPED_TRACE(row.name);
		ASSERT_TRUE(row.placement.found);
		const Vector3 p = row.placement.position;
		EXPECT_NEAR(p.y, terrain->height_at(p.x, p.z) + row.lift, 0.005f);
		EXPECT_GT(p.y, terrain->water_level + 0.1f);
	}
	const ScenePlacement flies = main_scene_placement<DragonflyDips>("DragonflyDips");
	ASSERT_TRUE(flies.found);
	EXPECT_FLOAT_EQ(flies.position.y, 0.0f);
	// Every circle, out to 2.4 m and a ripple's width beyond, lies over water at least a metre deep.
	for (int k = 0; k < 16; k++) {
		const float a = static_cast<float>(Math_TAU) * k / 16.0f;
		const float x = flies.position.x + 3.0f * std::cos(a);
		const float z = flies.position.z + 3.0f * std::sin(a);
		EXPECT_LT(terrain->height_at(x, z), terrain->water_level - 1.0f) << k;
	}
}
