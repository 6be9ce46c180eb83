/*
 * Drives a snail patch through rain and snow, then checks its trail marks and the snails' shyness
 * towards the player. The patch switches on and off at different thresholds, so its state depends
 * on the order of the weather changes. The second test lays marks directly to reach the point
 * where the ring of 40 slots wraps.
 */
#include "entities/lake_life_fixture.h"
#include "entities/snail_patch.h"

using namespace godot;

TEST_F(LakeLifeTest, SnailsComeOutInTheRainAndLeaveFadingMarks) {
	add_sky();
	SnailPatch *patch = add_creature<SnailPatch>("SnailPatch");
	EXPECT_EQ(patch->get_snail_count(), 4);
	const struct {
		const char *name;
		float rain, snow;
		bool active;
	} steps[] = {
		{ "rain 0.3 is not enough", 0.3f, 0.0f, false },
		{ "rain above 0.3", 0.31f, 0.19f, true },
		{ "snow 0.25 keeps it on", 0.31f, 0.25f, true },
		{ "rain 0.15 keeps it on", 0.15f, 0.0f, true },
		{ "rain under 0.15 turns it off", 0.14f, 0.0f, false },
		{ "snow 0.25 keeps it off", 0.5f, 0.25f, false },
		{ "on again", 0.5f, 0.0f, true },
		{ "snow above 0.3 turns it off", 0.5f, 0.31f, false },
	};
	// All rows act on one patch, so order matters: snow of 0.25 keeps an active patch on in the
	// third row and an inactive one off in the sixth.
	for (const auto &row : steps) {
		sky->rain_amount = row.rain;
		sky->snow_amount = row.snow;
		step(1);
		EXPECT_EQ(patch->get_active(), row.active) << row.name;
	}

	sky->rain_amount = 0.8f;
	sky->snow_amount = 0.0f;
	step(60 * 10);
	EXPECT_EQ(patch->get_emerge_count(), 4);
	EXPECT_GT(patch->get_trail_active(), 0);
	const float speed = 0.055f;
	// Upper limit on living marks: 4 · 8.6 · 0.075 / 0.16 is 16.1, cut to 16, plus one spare per
	// snail, which gives 20.
	EXPECT_LE(patch->get_trail_active(), static_cast<int>(4 * 8.6f * (speed + 0.02f) / 0.16f) + 4);

	// A player beside snail 0 sends it into its shell.
	add_player(patch->snails[0].position + Vector3(0.5f, 0, 0));
	step(60);
	EXPECT_GE(patch->get_retract_count(), 1);
	EXPECT_GT(patch->snails[0].shy, 0.99f);
}

TEST_F(LakeLifeTest, TheFortyFirstMarkTakesTheOldestSlot) {
	SnailPatch *patch = add_creature<SnailPatch>("SnailPatch");
	for (int i = 0; i < 40; i++) {
		patch->lay_mark(Vector3(static_cast<float>(i), 0, 0), 0.0f);
	}
	// Forty marks fill slots 0 to 39, and the cursor is back at 0, the oldest.
	EXPECT_EQ(patch->trail_cursor, 0);
	patch->lay_mark(Vector3(99, 0, 0), 0.0f);
	EXPECT_EQ(patch->trail_positions[0], Vector3(99, 0, 0));
	EXPECT_EQ(patch->trail_cursor, 1);
	step(1);
	EXPECT_EQ(patch->get_trail_active(), 40);
	const Transform3D first = patch->trail_multimesh->get_instance_transform(0);
	EXPECT_TRUE(first.origin.is_equal_approx(Vector3(99, 0.006f, 0)));
}
