/*
 * Checks the drifting leaves from their generated picture and sound to their behaviour around a
 * runner and in changing weather. The scene cases add sky and runner before the leaves, then alter
 * one of them and step, since emission, kicks, wetness and snow cover are updated frame by frame.
 * Wetness and cover build up gradually, so those checks wait 300 frames, while kicks and the
 * ship's departure show after one.
 */
#include "entities/leaf_drift.h"
#include "entities/living_plants_fixture.h"
#include "props/ship_quest.h"
#include "wildlife_test_support.h"

#include <godot_cpp/classes/character_body3d.hpp>

#include <cmath>

using namespace godot;

TEST_F(LivingPlantsTest, LeafPictureHasItsBladeStalkAndClearCorners) {
	const Ref<Image> leaf = LeafDrift::make_leaf_image();
	ASSERT_EQ(leaf->get_width(), 128);
	const Color middle = leaf->get_pixel(64, 64);
	EXPECT_NEAR(middle.r, 0.614f, 0.004f);
	EXPECT_EQ(middle.a, 1.0f);
	// The stalk, in 8-bit channels.
	const Color stalk = leaf->get_pixel(64, 120);
	EXPECT_NEAR(stalk.r, 0.62f, 0.003f);
	EXPECT_EQ(stalk.a, 1.0f);
	// The stalk ends between rows 120 and 126, so the picture is clear again below it.
	EXPECT_EQ(leaf->get_pixel(64, 126).a, 0.0f);
	EXPECT_EQ(leaf->get_pixel(0, 64).a, 0.0f);

	const Ref<AudioStreamWAV> rustle = LeafDrift::make_rustle();
	ASSERT_EQ(clip_length(rustle), 7717);
	int peak = 0;
	for (int64_t i = 0; i < 7717; i++) {
		peak = std::max(peak, std::abs(static_cast<int>(clip_sample_at(rustle, i))));
	}
	// An exact peak, not an upper limit, pins how loud the whole clip is.
	EXPECT_EQ(peak, 23040);
}

TEST_F(LivingPlantsTest, LeavesFallAroundThePlayerAndPilesBurstUnderARunner) {
	add_sky();
	CharacterBody3D *runner = add_runner(Vector3(30, 0, 30), 1.2f);
	LeafDrift *drift = add_plant<LeafDrift>("LeafDrift");
	EXPECT_EQ(drift->get_leaf_amount(), 160);
	EXPECT_EQ(drift->pile_multimesh->get_instance_count(), 66);
	step(1);
	EXPECT_TRUE(drift->get_emitting());
	EXPECT_TRUE(drift->falling_leaves->get_global_position().is_equal_approx(Vector3(30, 5, 30)));

	// 1.2 m/s kicks, at any height above the pile, but only within 0.95 m.
	const Vector3 pile = drift->pile_centres[0];
	runner->set_global_position(pile + Vector3(0.96f, 3, 0));
	step(1);
	// Only the horizontal distance counts: at 3 m up the runner is over 3 m from the pile in both
	// cases, yet 0.9 m sideways kicks and 0.96 m does not.
	EXPECT_EQ(drift->get_kick_count(), 0);
	runner->set_global_position(pile + Vector3(0.9f, 3, 0));
	step(1);
	EXPECT_EQ(drift->get_kick_count(), 1);
	EXPECT_NEAR(drift->rustle_voice->get_pitch_scale(), 1.032f, 1e-5f);
	step(60);
	EXPECT_EQ(drift->get_kick_count(), 1);
	// Running on the spot through the pile kicks it once per 1.8 s.
	step(9 * 60);
	// In about 10 s of running, kicks fall at roughly 0, 1.8, 3.6, 5.4, 7.2 and 9 s, which makes
	// six; the next would be due at 10.8 s.
	EXPECT_EQ(drift->get_kick_count(), 6);

	// Standing still never kicks.
	runner->set_velocity(Vector3());
	// 4 s is more than two kick intervals, so only the missing speed can hold the count at six.
	step(240);
	EXPECT_EQ(drift->get_kick_count(), 6);
}

TEST_F(LivingPlantsTest, RainSnowAndTheShipsDepartureChangeTheLeaves) {
	add_sky();
	add_runner(Vector3(30, 0, 30), 0.0f);
	ShipQuest *quest = add_idle<ShipQuest>("ShipQuest");
	LeafDrift *drift = add_plant<LeafDrift>("LeafDrift");
	step(1);
	EXPECT_TRUE(drift->get_emitting());
	quest->departing = true;
	step(1);
	EXPECT_FALSE(drift->get_emitting());
	quest->departing = false;

	sky->rain_amount = 1.0f;
	step(300);
	EXPECT_EQ(drift->get_wet_level(), 1.0f);
	EXPECT_TRUE(drift->pile_material->get_albedo().is_equal_approx(Color(0.58f, 0.56f, 0.52f, 1)));

	sky->snow_amount = 0.35f;
	step(300);
	// Rain is still 1 here. At snow 0.35 no leaves fall but the piles stay visible; they are
	// hidden only in the deeper snow of 0.56.
	EXPECT_FLOAT_EQ(drift->get_snow_cover(), 0.35f);
	EXPECT_FALSE(drift->get_emitting());
	EXPECT_FALSE(drift->get_piles_hidden());
	sky->snow_amount = 0.56f;
	step(300);
	EXPECT_TRUE(drift->get_piles_hidden());
	EXPECT_FALSE(drift->leaf_piles->is_visible());
}
