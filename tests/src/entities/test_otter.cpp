#include "entities/lake_life_fixture.h"
#include "entities/otter.h"

#include <cmath>

using namespace godot;

TEST_F(LakeLifeTest, OtterSwimsItsOvalDivesAndKeepsAwayFromDeepSnow) {
	add_sky();
	Otter *otter = add_creature<Otter>("Otter");
	step(1);
	// A frame in, close to its start at (-14.2, w, -10.6) facing +Z.
	EXPECT_NEAR(otter->get_position().x, -14.2f, 0.01f);
	EXPECT_NEAR(otter->get_position().z, -10.6f, 0.01f);
	EXPECT_NEAR(otter->get_position().y, -0.45f, 0.03f);
	EXPECT_NEAR(otter->get_rotation().y, -static_cast<float>(Math_PI) / 2.0f, 0.01f);

	// The first dive comes at 14 s, lasts 2.4 s and sinks the otter 0.95 m at its middle; the next one is
	// drawn to come 16 + 6·sin(0.7·t) s later.
	float lowest = 10.0f;
	int dive_frames = 0;
	float dive_start = -1.0f;
	float gap = 0.0f;
	for (int i = 0; i < 17 * 60; i++) {
		step(1);
		lowest = std::fmin(lowest, otter->get_position().y);
		dive_frames += otter->is_diving() ? 1 : 0;
		if (otter->is_diving() && dive_start < 0.0f) {
			dive_start = otter->time;
			gap = otter->dive_timer;
		}
	}
	EXPECT_NEAR(dive_start, 14.0f, 0.02f);
	EXPECT_NEAR(dive_frames, 144, 2);
	EXPECT_NEAR(lowest, -0.45f - 0.95f, 0.01f);
	EXPECT_NEAR(gap, 13.80f, 0.07f);
	EXPECT_FLOAT_EQ(gap, 16.0f + 6.0f * std::sin(0.7f * dive_start));

	sky->snow_amount = 0.6f;
	step(1);
	EXPECT_TRUE(otter->is_visible_creature());
	sky->snow_amount = 0.61f;
	step(1);
	const float countdown = otter->dive_timer;
	step(60);
	EXPECT_FALSE(otter->is_visible_creature());
	EXPECT_EQ(otter->dive_timer, countdown);
}
