/*
 * Tests the ice hole: its fade with the snow, its groans and crack flashes, the fish shadows, the
 * ripple and the sound clip. Most tests build a sky and a hole, write the snow amount and step
 * frames until the effect is due. The fade comes first, because groans are counted in visible time
 * and a hidden hole makes none. Groan times are measured in whole frames at 60 a second, with a
 * tolerance of one and a half frames.
 */
#include "test_support.h"

#include "props/ice_hole.h"
#include "world/sky_cycle.h"

#include <godot_cpp/classes/audio_stream_player3d.hpp>
#include <godot_cpp/classes/mesh_instance3d.hpp>

#include <cmath>
#include <vector>

using namespace godot;

class IceHoleTest : public GameTest {
protected:
	SkyCycle *sky = nullptr;
	IceHole *hole = nullptr;

	// The tests write snow and time straight into the sky and rely on them staying put while
	// frames run. Without a sky the pointer stays null, so such a test must not touch it.
	void build(bool p_with_sky = true) {
		if (p_with_sky) {
			sky = add_idle<SkyCycle>("SkyCycle");
		}
		hole = memnew(IceHole);
		hole->set_name("IceHole");
		scene_root()->add_child(hole);
	}
	void step(int p_frames = 1) { tree_->step(p_frames); }
	Node3D *child(const char *p_path) const { return hole->get_node<Node3D>(NodePath(p_path)); }
	// Steps until the next groan; the frames stepped.
	int step_to_groan(int p_limit) {
		const int before = hole->get_rumble_count();
		int frames = 0;
		while (hole->get_rumble_count() == before && frames < p_limit) {
			step();
			frames++;
		}
		return frames;
	}
};

TEST_F(IceHoleTest, OnlyDeepSnowBringsTheHoleAndItsMistIn) {
	build();
	EXPECT_EQ(hole->get_fish_count(), 3);
	// The limit itself does not count as deep snow, even after ten seconds.
	sky->snow_amount = 0.84f;
	step(600);
	EXPECT_FALSE(hole->get_ice_visible());
	EXPECT_EQ(hole->get_rumble_count(), 0);

	// Above 0.84 the hole shows after about 0.18 s and the mist starts after about 0.77 s.
	sky->snow_amount = 0.85f;
	step(10);
	EXPECT_FALSE(hole->get_ice_visible());
	step(1);
	EXPECT_TRUE(hole->get_ice_visible());
	// The mist is still off at frame 46 and on at frame 47, about 0.78 s after the snow deepened.
	step(35);
	EXPECT_FALSE(hole->get_mist_emitting());
	step(1);
	EXPECT_TRUE(hole->get_mist_emitting());

	// The thaw fades it out again; while hidden nothing groans.
	sky->snow_amount = 0.0f;
	step(240);
	EXPECT_FALSE(hole->get_ice_visible());
	step(1200);
	EXPECT_EQ(hole->get_rumble_count(), 0);
}

TEST_F(IceHoleTest, WithoutASkyTheHoleNeverShows) {
	build(false);
	step(300);
	EXPECT_FALSE(hole->get_ice_visible());
	EXPECT_FALSE(hole->get_mist_emitting());
}

TEST_F(IceHoleTest, GroansComeFromTheCountWithCracksAndPitchesInTurn) {
	build();
	sky->snow_amount = 1.0f;
	sky->time_of_day = 0.0f;
	ASSERT_GT(sky->get_night_factor(), 0.5f);
	// Eleven frames are just enough to make the hole visible, so one visible frame is already
	// spent when the wait for the first groan begins.
	step(11);
	ASSERT_TRUE(hole->get_ice_visible());
	// The first groan after 14 s of visible time (the first visible frame counts).
	EXPECT_NEAR(step_to_groan(2000) / 60.0f, 14.0f - 1.0f / 60.0f, 1.5f / 60.0f);
	AudioStreamPlayer3D *voice = Object::cast_to<AudioStreamPlayer3D>(hole->get_node_or_null(NodePath("IceVoice")));
	ASSERT_NE(voice, nullptr);
	EXPECT_TRUE(hole->get_ice_sound_ready());
	EXPECT_NEAR(voice->get_pitch_scale(), 0.96f, 1e-6f);

	const Vector3 a = child("IceCrackA")->get_position();
	const Vector3 b = child("IceCrackB")->get_position();
	EXPECT_NEAR(std::atan2(a.z, a.x) * 57.29578f, 47.0f, 0.05f);
	// atan2 returns -157° for this direction, so a full turn is added to compare it with 203°.
	EXPECT_NEAR(std::atan2(b.z, b.x) * 57.29578f + 360.0f, 203.0f, 0.05f);
	EXPECT_NEAR(Vector2(a.x, a.z).length(), 0.55f, 1e-5f);
	EXPECT_NEAR(Vector2(b.x, b.z).length(), 0.42f, 1e-5f);

	// The crack flash peaks 1.2 s after the groan at 0.7 and is gone after 2.4 s.
	step(71);
	EXPECT_NEAR(hole->get_crack_alpha(), 0.7f, 0.01f);
	EXPECT_TRUE(child("IceCrackA")->is_visible());
	// 71 and 73 frames make 144, which is 2.4 s after the groan.
	step(73);
	EXPECT_NEAR(hole->get_crack_alpha(), 0.0f, 1e-3f);
	EXPECT_FALSE(child("IceCrackA")->is_visible());

	// At night the count gives 8.10 s after the first groan; then 0.932 and 0.851 of the night range.
	const float night_intervals[3] = { 8.104f, 15.456f, 14.808f };
	// Pitches rise in steps of 0.06 from 0.9 to 1.08 and then start over; the first groan used
	// 0.96.
	const float pitches[3] = { 1.02f, 1.08f, 0.9f };
	// Frames already stepped since the first groan, added so that the interval runs from groan to
	// groan.
	int since = 71 + 73;
	for (int i = 0; i < 3; i++) {
		SCOPED_TRACE(i);
		EXPECT_NEAR((since + step_to_groan(2000)) / 60.0f, night_intervals[i], 1.5f / 60.0f);
		EXPECT_NEAR(voice->get_pitch_scale(), pitches[i], 1e-6f);
		since = 0;
	}
	EXPECT_EQ(hole->get_rumble_count(), 4);
}

TEST_F(IceHoleTest, TheFirstDayIntervalIsSixteenPointEighteenSeconds) {
	build();
	sky->snow_amount = 1.0f;
	step(11);
	// The first wait is a fixed one, so it is passed over and the next is measured.
	step_to_groan(2000);
	EXPECT_NEAR(step_to_groan(2000) / 60.0f, 16.18f, 1.5f / 60.0f);
}

TEST_F(IceHoleTest, ALineInTheHolePullsTheShadowsInToNearlyHalfTheirCircles) {
	build();
	sky->snow_amount = 1.0f;
	step(30);
	for (int j = 0; j < 3; j++) {
		const Vector3 p = child((std::string("FishShadow") + std::to_string(j)).c_str())->get_position();
		EXPECT_NEAR(Vector2(p.x, p.z).length(), 0.22f + 0.07f * j, 1e-4f);
	}
	hole->fishing = true;
	EXPECT_TRUE(hole->get_fishing());
	// A time constant of about 0.42 s: after 0.42 s the pull is about two thirds done.
	step(25);
	const Vector3 q = child("FishShadow0")->get_position();
	EXPECT_NEAR(Vector2(q.x, q.z).length(), 0.22f * (1.0f - 0.55f * (1.0f - std::exp(-2.4f * 25.0f / 60.0f))), 2e-3f);
	step(600);
	for (int j = 0; j < 3; j++) {
		const Vector3 p = child((std::string("FishShadow") + std::to_string(j)).c_str())->get_position();
		// The full pull leaves 45% of each radius: 0.22 becomes 0.099.
		EXPECT_NEAR(Vector2(p.x, p.z).length(), 0.45f * (0.22f + 0.07f * j), 1e-4f);
	}
}

TEST_F(IceHoleTest, TheRippleSpreadsAndFadesEveryTwoPointEightSeconds) {
	build();
	sky->snow_amount = 1.0f;
	step(600);
	const float t = 600.0f / 60.0f;
	// Ten seconds are three whole ripples and 1.6 s, so p is about 0.571 and the scale about 1.69.
	// The clock counts from the first frame, including those before the hole showed.
	const float p = std::fmod(t, 2.8f) / 2.8f;
	EXPECT_NEAR(hole->get_ripple_scale(), 0.55f + 2.0f * p, 2e-3f);
}

TEST_F(IceHoleTest, TheGroanIsTheSameClipOnEveryCall) {
	const Ref<AudioStreamWAV> first = IceHole::make_ice_stream();
	const Ref<AudioStreamWAV> second = IceHole::make_ice_stream();
	ASSERT_TRUE(first.is_valid());
	EXPECT_EQ(first->get_format(), AudioStreamWAV::FORMAT_16_BITS);
	EXPECT_EQ(first->get_mix_rate(), 22050);
	EXPECT_FALSE(first->is_stereo());
	EXPECT_EQ(first->get_loop_mode(), AudioStreamWAV::LOOP_DISABLED);
	const PackedByteArray data = first->get_data();
	ASSERT_EQ(data.size(), 57329 * 2);
	EXPECT_EQ(data, second->get_data());
	int peak = 0;
	for (int64_t i = 0; i < data.size(); i += 2) {
		// Samples are stored low byte first, and the cast to int16_t restores the sign: 0x38, 0xFF
		// reads as -200.
		const int sample = int16_t(uint16_t(data[i]) | (uint16_t(data[i + 1]) << 8));
		peak = std::max(peak, std::abs(sample));
	}
	EXPECT_LE(peak, 8000);
	EXPECT_GT(peak, 4000);
	// The swell starts and ends in silence.
	EXPECT_EQ(data[0], 0);
	EXPECT_EQ(data[1], 0);
}

TEST_F(IceHoleTest, AnEditorNodeBuildsNothing) {
	// Added idle, the node must skip its setup, and its getters must still answer with zero or
	// false.
	IceHole *idle = add_idle<IceHole>("IceHole");
	EXPECT_EQ(idle->get_fish_count(), 0);
	EXPECT_EQ(idle->get_child_count(), 0);
	EXPECT_FLOAT_EQ(idle->get_crack_alpha(), 0.0f);
	EXPECT_FALSE(idle->get_ice_sound_ready());
}
