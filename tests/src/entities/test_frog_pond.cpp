#include "entities/frog_pond.h"
#include "entities/lake_life_fixture.h"
#include "kit/random.h"
#include "wildlife_test_support.h"

#include <cmath>

using namespace godot;

TEST_F(LakeLifeTest, FrogsSitByTheWaterCroakAndLeapFromThePlayer) {
	// The croaks come from one sequence for every pond; follow it from wherever it stands.
	const bool fresh = FrogPond::shared_generator() == std::mt19937(FrogPond::SHARED_SEED);
	add_player(Vector3(0, 0, 60));
	FrogPond *pond = add_creature<FrogPond>("FrogPond");
	ASSERT_EQ(pond->frogs.size(), 3u);
	const Vector3 homes[3] = { Vector3(-4.15f, -0.39f, 30.85f), Vector3(-7.15f, -0.39f, 21.85f), Vector3(-13.65f, -0.39f, 12.35f) };
	for (int i = 0; i < 3; i++) {
		EXPECT_TRUE(pond->frogs[i].node.get()->get_global_position().is_equal_approx(homes[i])) << i;
	}
	EXPECT_NEAR(pond->frogs[0].phase, 3.751f, 1e-3f);
	EXPECT_NEAR(pond->frogs[0].node.get()->get_rotation().y, 5.834f - static_cast<float>(Math_TAU), 1e-3f);
	EXPECT_EQ(clip_length(pond->croak_stream), 9261);
	EXPECT_EQ(clip_length(pond->plop_stream), 4851);

	// The first attempt comes at 3 s: each frog is asked in turn and the first to draw under 0.5 croaks.
	std::mt19937 expected = FrogPond::shared_generator();
	while (pond->croak_timer <= 3.0f) {
		step(1);
	}
	int croaker = -1;
	for (int i = 0; i < 3 && croaker < 0; i++) {
		if (rand_unit(expected) < 0.5f) {
			croaker = i;
		}
	}
	if (croaker >= 0) {
		rand_unit(expected);
	}
	EXPECT_NEAR(pond->pond_time, 3.0f, 0.02f);
	EXPECT_EQ(pond->voice->is_playing(), croaker >= 0);
	EXPECT_EQ(pond->croak_timer, rand_range(expected, 4.0f, 9.0f));
	if (fresh) {
		EXPECT_EQ(croaker, -1);
		EXPECT_NEAR(pond->croak_timer, 4.033f, 1e-3f);
	}

	// Exactly 4.5 m away is not close enough; a little nearer and frog 1 leaps away.
	Node3D *frog = pond->frogs[1].node.get();
	player->set_position(homes[1] + Vector3(4.5f, 0, 0));
	step(1);
	EXPECT_FALSE(pond->frogs[1].leaping);
	player->set_position(homes[1] + Vector3(4.4f, 0, 0));
	step(1);
	ASSERT_TRUE(pond->frogs[1].leaping);
	const Vector3 leap = pond->frogs[1].leap_target - pond->frogs[1].leap_start;
	EXPECT_GE(leap.length(), 2.0f);
	EXPECT_LT(leap.length(), 3.0f + 1e-4f);
	EXPECT_EQ(leap.y, 0.0f);
	// Away from the player, turned by at most 0.6 rad.
	EXPECT_LT(std::fabs(std::atan2(leap.z, -leap.x)), 0.6f + 1e-4f);
	float highest = -10.0f;
	for (int i = 0; i < 40 && pond->frogs[1].leaping; i++) {
		step(1);
		highest = std::fmax(highest, frog->get_global_position().y);
	}
	EXPECT_NEAR(highest, -0.39f + 0.42f, 0.01f);
	EXPECT_TRUE(pond->frogs[1].submerged);
	EXPECT_FALSE(frog->is_visible());
	EXPECT_TRUE(pond->ring->is_visible());
	EXPECT_NEAR(pond->ring->get_global_position().y, -0.55f + 0.012f, 1e-5f);
	step(18);
	EXPECT_NEAR(pond->ring->get_scale().x, 0.5f + 1.6f * 18.0f / 36.0f, 0.05f);
	step(20);
	EXPECT_FALSE(pond->ring->is_visible());

	// Ten seconds under water, then back on its spot.
	player->set_position(Vector3(0, 0, 60));
	step(10 * 60);
	EXPECT_FALSE(pond->frogs[1].submerged);
	EXPECT_TRUE(frog->is_visible());
	EXPECT_TRUE(frog->get_global_position().is_equal_approx(homes[1]));
}
