/*
 * Runs a reading corner through chosen times of day and checks that lamp and steam each follow
 * their own hours. Every row changes the sky's clock and runs one frame, so both must switch at
 * once in either direction.
 */
#include "props/homestead_scenery_fixture.h"
#include "props/reading_corner.h"

#include <cmath>

using namespace godot;

// ---- Reading corner ----------------------------------------------------------------------------------

TEST_F(HomesteadSceneryTest, TheLampGlowsEarlyAndLateAndTheTeaSteamsInTheMorning) {
	SkyCycle *cycle = add_sky();
	ReadingCorner *corner = add_prop<ReadingCorner>("ReadingCorner", Vector3(2, 0, 3), Vector3(0, 0.9f, 0.1f));
	// The turn given by the scene is replaced outright, including its tilt about z.
	EXPECT_TRUE(corner->get_rotation().is_equal_approx(Vector3(0, -1.5708f, 0)));
	struct Case {
		float time_of_day;
		bool lamp;
		bool steam;
	};
	// The lamp is still lit at 0.25 and still dark at 0.74; steam includes 0.25 but has ended by
	// 0.46.
	const Case cases[] = { { 0.25f, true, true }, { 0.26f, false, true }, { 0.2f, true, false }, { 0.46f, false, false }, { 0.74f, false, false }, { 0.7401f, true, false }, { 0.3f, false, true } };
	for (const Case &c : cases) {
		cycle->time_of_day = c.time_of_day;
		run(1);
		EXPECT_EQ(corner->get_lamp_on(), c.lamp) << c.time_of_day;
		EXPECT_EQ(corner->lamp_glow->is_visible(), c.lamp) << c.time_of_day;
		EXPECT_EQ(corner->get_steam_on(), c.steam) << c.time_of_day;
		EXPECT_EQ(corner->tea_steam->is_emitting(), c.steam) << c.time_of_day;
		// The glow's size swings between 0.84 and 1.00 with the corner's own clock, so the
		// expected value is taken from that clock after the frame.
		const float s = 0.92f + 0.08f * std::sin(2.1f * corner->clock);
		EXPECT_NEAR(corner->lamp_glow->get_scale().x, s, 1e-6f);
	}
}
