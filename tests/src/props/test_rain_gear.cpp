/*
 * Follows a rain barrel through filling, splashing and drying by setting the sky's rain, running
 * whole seconds of frames and comparing the level with a rate per second. The level persists
 * between runs, so the test writes it directly before each new rate.
 */
#include "props/homestead_scenery_fixture.h"
#include "props/rain_gear.h"

using namespace godot;

// ---- Rain gear ---------------------------------------------------------------------------------------

TEST_F(HomesteadSceneryTest, TheBarrelFillsInRainSplashingOnlyAboveTwoTenths) {
	SkyCycle *cycle = add_sky();
	cycle->rain_amount = 1.0f;
	RainGear *gear = add_prop<RainGear>("RainGear");
	run(180);
	// Full rain adds 0.1 per second, so three seconds bring 0.3. The next 182 frames would
	// overshoot slightly and must stop at exactly 1.
	EXPECT_NEAR(gear->get_water_level(), 0.7f, 1e-4f);
	EXPECT_TRUE(gear->get_splashing());
	EXPECT_TRUE(gear->splash->is_emitting());
	run(182);
	EXPECT_EQ(gear->get_water_level(), 1.0f);
	EXPECT_NEAR(gear->water_surface->get_position().y, 0.75f, 1e-6f);

	struct Case {
		float rain;
		float change_per_second;
		bool splash;
	};
	// Rain of 0.2 still fills, by 0.02 in a second, yet does not splash; at 0.15 the barrel
	// already dries.
	const Case cases[] = { { 0.2f, 0.1f * 0.2f, false }, { 0.15f, -0.004f, false }, { 0.6f, 0.06f, true }, { 0.0f, -0.004f, false } };
	for (const Case &c : cases) {
		gear->barrel_level = 0.5f;
		cycle->rain_amount = c.rain;
		run(60);
		EXPECT_NEAR(gear->get_water_level(), 0.5f + c.change_per_second, 1e-4f) << c.rain;
		EXPECT_EQ(gear->get_splashing(), c.splash) << c.rain;
		EXPECT_EQ(gear->splash->is_emitting(), c.splash) << c.rain;
		EXPECT_NEAR(gear->water_surface->get_position().y, 0.55f * gear->get_water_level() + 0.2f, 1e-6f);
	}
	// Dry weather never takes it below 0.05.
	gear->barrel_level = 0.051f;
	// A second of drying would reach 0.047, so the floor has to catch it.
	run(60);
	EXPECT_EQ(gear->get_water_level(), 0.05f);
}
