/*
 * Takes one pump through four strokes, the end of its flow and the slow drain that follows, each
 * stage starting from the state the last one left, then checks the sound clip.
 */
#include "props/hand_pump.h"
#include "props/workshop_prop_fixture.h"
#include "wildlife_test_support.h"

using namespace godot;

TEST_F(WorkshopPropTest, ThePumpFillsItsTroughAndItSinksBack) {
	HandPump *pump = memnew(HandPump);
	pump->set_name("HandPump");
	// The yaw of 2.0 snaps to the nearest quarter turn, π/2, and the roll of 0.3 is dropped.
	pump->set_rotation(Vector3(0, 2.0f, 0.3f));
	scene_root()->add_child(pump);
	EXPECT_TRUE(pump->get_rotation().is_equal_approx(Vector3(0, static_cast<float>(Math_PI) / 2.0f, 0)));
	EXPECT_FLOAT_EQ(pump->get_water_level(), 0.35f);
	// A stroke adds 0.22; the third would reach 1.01, so the level stops at 1.0.
	const float levels[] = { 0.57f, 0.79f, 1.0f, 1.0f };
	for (float level : levels) {
		pump->interact(Vector3());
		EXPECT_NEAR(pump->get_water_level(), level, 1e-5f);
	}
	EXPECT_EQ(pump->get_pumps(), 4);
	step(1);
	EXPECT_TRUE(pump->is_flowing());
	EXPECT_TRUE(pump->stream_mesh->is_visible());
	EXPECT_TRUE(pump->splash_mesh->is_visible());
	step(97);
	EXPECT_FALSE(pump->is_flowing());
	EXPECT_FALSE(pump->splash_mesh->is_visible());
	// From full, about 73.3 s to sink to the floor, never below it.
	step(60 * 72);
	// 0.88 in 73.3 s is about 0.012 a second, so 72 s leaves roughly 0.136.
	EXPECT_GT(pump->get_water_level(), 0.12f);
	step(60 * 3);
	EXPECT_EQ(pump->get_water_level(), 0.12f);

	const Ref<AudioStreamWAV> sound = HandPump::make_pump_sound();
	ASSERT_EQ(clip_length(sound), 33075);
	EXPECT_EQ(sound->get_loop_mode(), AudioStreamWAV::LOOP_DISABLED);
	EXPECT_LE(clip_peak(sound), 16000);
	EXPECT_GT(clip_peak(sound), 1000);
}
