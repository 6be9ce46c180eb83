#include "props/camp_night_fixture.h"
#include "props/camp_tent.h"
#include "props/cricket_chorus.h"
#include "wildlife_test_support.h"
#include "world/terrain_builder.h"

#include <godot_cpp/classes/omni_light3d.hpp>

#include <cmath>
#include <vector>

using namespace godot;

// The sky must stand beside the tent before the tent's READY, which looks for it once.
TEST_F(CampNightTest, TheTentLanternFollowsTheNightFactor) {
	add_sky();
	CampTent *tent = add_named<CampTent>("CampTent");
	ASSERT_NE(tent->tent_light, nullptr);
	ASSERT_TRUE(tent->lantern_material.is_valid());

	// Full night: glass at 1.72 and the light flickering between 0.5084 and 0.6076.
	sky->time_of_day = 0.0f;
	ASSERT_FLOAT_EQ(sky->get_night_factor(), 1.0f);
	float low = 1e9f;
	float high = -1e9f;
	for (int i = 0; i < 120; i++) {
		step();
		EXPECT_TRUE(tent->tent_light->is_visible());
		low = std::fmin(low, energy(tent));
		high = std::fmax(high, energy(tent));
	}
	EXPECT_NEAR(glass(tent), 1.72f, 1e-5f);
	EXPECT_GE(low, 0.5084f - 1e-4f);
	EXPECT_LE(high, 0.6076f + 1e-4f);
	EXPECT_GT(high - low, 0.09f);

	// Up to a night factor of 0.25 the lantern is dark; it shows only past 0.262, where n passes 0.03.
	const struct {
		float factor;
		bool shown;
	} table[] = { { 0.0f, false }, { 0.25f, false }, { 0.26f, false }, { 0.2615f, false }, { 0.2625f, true }, { 0.27f, true }, { 0.65f, true } };
	for (const auto &row : table) {
		SCOPED_TRACE(row.factor);
		// The latest time still at or under the factor, or the first one at or over it.
		float below = 0.0f;
		const float at_or_over = night_factor_edge(row.factor, 0.7f, 0.8f, &below);
		sky->time_of_day = row.shown ? at_or_over : below;
		ASSERT_NEAR(sky->get_night_factor(), row.factor, 1e-3f);
		step();
		EXPECT_EQ(tent->tent_light->is_visible(), row.shown);
		const float n = CampTent::lantern_level(sky->get_night_factor());
		EXPECT_NEAR(glass(tent), 0.22f + 1.5f * n, 1e-5f);
		if (!row.shown && row.factor <= 0.25f) {
			EXPECT_FLOAT_EQ(energy(tent), 0.0f);
			EXPECT_FLOAT_EQ(glass(tent), 0.22f);
		}
	}
	EXPECT_FLOAT_EQ(CampTent::lantern_level(0.25f), 0.0f);
	EXPECT_FLOAT_EQ(CampTent::lantern_level(0.65f), 1.0f);
}

TEST_F(CampNightTest, TheTentStandsOnTheGroundAndItsFlapsSwayWithoutASky) {
	TerrainBuilder *terrain = add_idle<TerrainBuilder>("Terrain");
	CampTent *tent = add_named<CampTent>("CampTent", Vector3(-12.2f, 3.0f, -18.4f));
	EXPECT_NEAR(tent->get_global_position().y, terrain->height_at(-12.2f, -18.4f) + 0.01f, 1e-5f);
	EXPECT_EQ(tent->get_child_count(), 16);
	ASSERT_NE(tent->get_node_or_null(NodePath("TentLantern/TentLight")), nullptr);
	std::vector<float> swings;
	for (int i = 0; i < 30; i++) {
		step();
		swings.push_back(tent->flap_left->get_rotation().z);
		EXPECT_NEAR(tent->flap_left->get_rotation().z, -0.1f, 0.0501f);
		EXPECT_NEAR(tent->flap_right->get_rotation().z, 0.1f, 0.0501f);
	}
	EXPECT_NE(swings.front(), swings.back());
	// No sky: dark all night long.
	EXPECT_FALSE(tent->tent_light->is_visible());
	EXPECT_FLOAT_EQ(glass(tent), 0.22f);
}

TEST_F(CampNightTest, InTheEditorTheTentAndTheChorusStayEmpty) {
	standin::set_editor_hint(true);
	CampTent *tent = add_named<CampTent>("CampTent");
	CricketChorus *chorus = add_named<CricketChorus>("CricketChorus");
	standin::set_editor_hint(false);
	EXPECT_EQ(tent->get_child_count(), 0);
	EXPECT_EQ(chorus->get_child_count(), 0);
	EXPECT_FALSE(tent->is_processing());
	EXPECT_FALSE(chorus->is_processing());
}

TEST_F(CampNightTest, TheMainScenePitchesTheTentOnTheGroundWithTheCricketsInTheGrassBeside) {
	TerrainBuilder *terrain = add_idle<TerrainBuilder>("Terrain");
	const ScenePlacement tent = main_scene_placement<CampTent>("CampTent");
	const ScenePlacement chorus = main_scene_placement<CricketChorus>("CricketChorus");
	ASSERT_TRUE(tent.found);
	ASSERT_TRUE(chorus.found);
	EXPECT_NEAR(tent.position.y, terrain->height_at(tent.position.x, tent.position.z) + 0.01f, 0.005f);
	EXPECT_NEAR(chorus.position.y, terrain->height_at(chorus.position.x, chorus.position.z), 0.005f);
	// Its door (+z) faces the fire to the north-east; the chorus sits a little way from the door.
	EXPECT_FLOAT_EQ(tent.rotation.y, 0.0f);
	EXPECT_GT(chorus.position.distance_to(tent.position), 2.0f);
}
