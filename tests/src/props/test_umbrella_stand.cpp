/*
 * Checks a stand of wet umbrellas whose drips follow its wetness and whose snow cap follows its
 * snow level. Both levels trail the sky's weather, so the tests set level and weather together to
 * hold a value steady, or apart to watch it drift.
 */
#include "props/homestead_scenery_fixture.h"
#include "props/umbrella_stand.h"

#include <godot_cpp/classes/cpu_particles3d.hpp>

#include <cmath>

using namespace godot;

// ---- Umbrella stand ----------------------------------------------------------------------------------

TEST_F(HomesteadSceneryTest, WetUmbrellasDripAndTheEmitterRestartsOnlyWhenTheCountChanges) {
	SkyCycle *cycle = add_sky();
	UmbrellaStand *stand = add_prop<UmbrellaStand>("UmbrellaStand");
	run(2);
	CPUParticles3D *drips = stand->drips;
	const uint64_t resets = drips->_standin_get_reset_count();
	EXPECT_EQ(drips->get_amount(), 10);
	EXPECT_EQ(drips->_standin_get_reset_count(), resets);
	// The restarts are a running total since the start. Wetness 0.25 gives 10 because nothing
	// drips yet; 0.2501 and 0.26 both truncate to 14, so the second causes no restart.
	struct Case {
		float wet;
		bool dripping;
		int amount;
		uint64_t restarts;
	};
	// trunc(10 + 18·wet) while dripping, else 10.
	const Case cases[] = { { 0.25f, false, 10, 0 }, { 0.2501f, true, 14, 1 }, { 0.26f, true, 14, 1 }, { 1.0f, true, 28, 2 }, { 0.1f, false, 10, 3 } };
	for (const Case &c : cases) {
		stand->wet_level = c.wet;
		cycle->rain_amount = c.wet;
		run(20);
		EXPECT_EQ(stand->get_drips_on(), c.dripping) << c.wet;
		EXPECT_EQ(drips->is_emitting(), c.dripping) << c.wet;
		EXPECT_EQ(drips->get_amount(), c.amount) << c.wet;
		EXPECT_EQ(drips->_standin_get_reset_count() - resets, c.restarts) << c.wet;
	}
	// Drying at 0.5 a second: from 1 the drips stop no sooner than 1.5 s later.
	stand->wet_level = 1.0f;
	cycle->rain_amount = 0.0f;
	// After 89 frames the level is about 0.258 and after 91 about 0.242. Frame 90 would land on
	// the 0.25 limit, where rounding decides, so it is not checked.
	run(89);
	EXPECT_TRUE(stand->get_drips_on());
	run(2);
	EXPECT_FALSE(stand->get_drips_on());
}

TEST_F(HomesteadSceneryTest, SnowLiesOnTheStandAboveFortyFivePercentAndTheUmbrellasSway) {
	SkyCycle *cycle = add_sky();
	UmbrellaStand *stand = add_prop<UmbrellaStand>("UmbrellaStand");
	for (const float snow : { 0.45f, 0.46f, 0.2f }) {
		stand->snow_level = snow;
		cycle->snow_amount = snow;
		run(1);
		EXPECT_EQ(stand->snow_cap->is_visible(), snow > 0.45f) << snow;
	}
	// The sway is computed from the stand's own clock, so it matches the last frame run.
	const float t = stand->elapsed;
	EXPECT_NEAR(stand->umbrella_a->get_rotation().x, 0.12f + 0.015f * std::sin(1.1f * t), 1e-6f);
	EXPECT_NEAR(stand->umbrella_b->get_rotation().z, -0.08f + 0.02f * std::sin(0.9f * t + 1.0f), 1e-6f);
	EXPECT_EQ(stand->get_umbrella_count(), 2);
	EXPECT_NE(stand->get_node_or_null(NodePath("Umbrella1")), nullptr);
}
