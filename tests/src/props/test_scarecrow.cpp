/*
 * Follows one number, the scarecrow's count of hat presses, into the three things it drives: the
 * hat's tilt, the gap between caws and their pitch. The last test turns to the sky instead, whose
 * time, snow and rain decide whether the two crows are out; while they are hidden, both their
 * circling and their cawing stand still. Timing is measured in frames of 1/60 s, by reading the
 * scarecrow's own state after each step.
 */
#include "props/garden_prop_fixture.h"
#include "props/scarecrow.h"
#include "props/scene_reach.h"
#include "wildlife_test_support.h"

#include <godot_cpp/classes/audio_stream_player3d.hpp>

#include <climits>
#include <cmath>
#include <vector>

using namespace godot;

TEST_F(GardenPropTest, TheScarecrowsHatGoesStraightThenCrookedWithEveryPress) {
	Scarecrow *loose = memnew(Scarecrow);
	// Outside the scene tree a press is ignored and the tilt reads 0. No parent owns this one, so
	// the test deletes it.
	loose->interact(Vector3());
	EXPECT_EQ(loose->get_adjust_count(), 0);
	EXPECT_EQ(loose->get_hat_tilt(), 0.0f);
	memdelete(loose);

	Scarecrow *scarecrow = add_prop<Scarecrow>("Scarecrow", Vector3());
	const float tilts[] = { 0.22f, 0.0f, 0.24f, 0.0f };
	for (int count = 0; count < 4; count++) {
		SCOPED_TRACE(count);
		// Reading through call() also checks that the methods are bound by name. The press comes
		// at the end of the loop, so each round sees the state after exactly count presses.
		EXPECT_FLOAT_EQ(float(scarecrow->call("get_hat_tilt")), tilts[count]);
		EXPECT_EQ(int(scarecrow->call("get_adjust_count")), count);
		EXPECT_EQ(String(scarecrow->call("get_prompt")), String::utf8("按 E 把草帽扶正"));
		scarecrow->call("interact", Vector3());
	}
}

// The values fit 5 s plus (7919 · count + 13) mod 3000 milliseconds: count 1 gives 7932 mod 3000 =
// 1932, hence 6.932 s. The pitch rises by 0.03 a press and starts over after five. INT_MAX is
// there because the product does not fit in 32 bits.
TEST_F(GardenPropTest, TheCrowsCawFasterOrSlowerByTheHatCountAndPitchUp) {
	struct Case {
		int count;
		float interval, pitch;
	};
	// 7919·INT_MAX + 13 ≡ 606 (mod 3000): the rhythm holds for any count.
	const Case cases[] = { { 0, 5.013f, 0.92f }, { 1, 6.932f, 0.95f }, { 2, 5.851f, 0.98f }, { 5, 5.608f, 0.92f }, { INT_MAX, 5.606f, 0.92f + 0.03f * 2.0f } };
	for (const Case &c : cases) {
		EXPECT_FLOAT_EQ(Scarecrow::caw_interval_for(c.count), c.interval) << c.count;
		EXPECT_FLOAT_EQ(Scarecrow::caw_pitch_for(c.count), c.pitch) << c.count;
	}

	Scarecrow *scarecrow = add_prop<Scarecrow>("Scarecrow", Vector3());
	std::vector<float> caws;
	std::vector<float> pitches;
	// 25 s of frames, enough for caws at about 0, 5, 12 and 19 s.
	for (int k = 0; k < 1500; k++) {
		const float before = scarecrow->last_caw_time;
		step();
		if (scarecrow->last_caw_time != before) {
			caws.push_back(scarecrow->last_caw_time);
			pitches.push_back(scarecrow->caw_player->get_pitch_scale());
			EXPECT_TRUE(scarecrow->caw_player->is_playing());
			if (caws.size() == 1) {
				scarecrow->interact(Vector3());
			}
		}
	}
	// The first frame caws at once; the press after it sets the rhythm from the next caw on.
	ASSERT_GE(caws.size(), 4u);
	EXPECT_FLOAT_EQ(caws[0], 1.0f / 60.0f);
	// The press falls just after the first caw, yet this gap is still 5.013 s: the wait is fixed
	// when a caw sounds. The second caw already takes the new pitch.
	EXPECT_NEAR(caws[1] - caws[0], 5.013f, 1.0f / 60.0f);
	EXPECT_NEAR(caws[2] - caws[1], 6.932f, 1.0f / 60.0f);
	EXPECT_NEAR(caws[3] - caws[2], 6.932f, 1.0f / 60.0f);
	// A caw waits for the first frame after its time is up. 6.932 s is 415.9 frames, so it sounds
	// on the 416th, at 6.933 s, never early.
	EXPECT_GT(caws[2] - caws[1], 6.932f);
	EXPECT_FLOAT_EQ(pitches[0], 0.92f);
	EXPECT_FLOAT_EQ(pitches[1], 0.95f);

	const Ref<AudioStreamWAV> caw = Scarecrow::make_caw_sound();
	EXPECT_EQ(clip_length(caw), 9261);
	EXPECT_EQ(caw->get_loop_mode(), AudioStreamWAV::LOOP_DISABLED);
	EXPECT_EQ(clip_sample_at(caw, 0), 0);
	EXPECT_EQ(Scarecrow::make_caw_sound()->get_data(), caw->get_data());
}

TEST_F(GardenPropTest, TheCrowsKeepToFairDaylightAndCircleOppositeEachOther) {
	add_sky();
	Scarecrow *scarecrow = add_prop<Scarecrow>("Scarecrow", Vector3());
	struct Case {
		float time, snow, rain;
		int out;
	};
	// The limits are exclusive: the first four rows sit exactly on one and keep the crows in, the
	// next three lie just inside.
	const Case cases[] = {
		{ 0.26f, 0.0f, 0.0f, 0 },
		{ 0.74f, 0.0f, 0.0f, 0 },
		{ 0.5f, 0.35f, 0.0f, 0 },
		{ 0.5f, 0.0f, 0.75f, 0 },
		{ 0.2601f, 0.0f, 0.0f, 2 },
		{ 0.7399f, 0.0f, 0.0f, 2 },
		{ 0.5f, 0.3499f, 0.7499f, 2 },
		{ 0.1f, 0.0f, 0.0f, 0 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::Message() << c.time << " " << c.snow << " " << c.rain);
		sky->time_of_day = c.time;
		sky->snow_amount = c.snow;
		sky->rain_amount = c.rain;
		const float angle = scarecrow->get_crow_angle();
		const float last_caw = scarecrow->last_caw_time;
		step(30);
		EXPECT_EQ(int(scarecrow->call("get_crows_visible")), c.out);
		EXPECT_EQ(scarecrow->crows[0]->is_visible(), c.out == 2);
		EXPECT_EQ(scarecrow->crows[1]->is_visible(), c.out == 2);
		if (c.out == 0) {
			// Hidden crows must resume where they stopped, so the angle is compared exactly, not
			// nearly.
			EXPECT_EQ(float(scarecrow->call("get_crow_angle")), angle);
			EXPECT_EQ(scarecrow->last_caw_time, last_caw);
		} else {
			// 30 frames at 0.55 rad/s make 0.275 rad.
			EXPECT_NEAR(scarecrow->get_crow_angle(), angle + 30.0f * 0.55f / 60.0f, 1e-4f);
		}
	}
	// The last row was night; without noon again the crows would stay hidden and the positions
	// below would be stale.
	sky->time_of_day = 0.5f;
	step();
	const Vector3 a = scarecrow->crows[0]->get_position();
	const Vector3 b = scarecrow->crows[1]->get_position();
	// Directions from the centre are compared, so -1 means opposite whatever the radius, which
	// swells and shrinks by 0.2 m around 2.15 m.
	EXPECT_LT(Vector2(a.x, a.z).normalized().dot(Vector2(b.x, b.z).normalized()), -0.999f);
	EXPECT_NEAR(scarecrow->crows[0]->get_rotation().y, 1.5708f - scarecrow->crow_angle, 1e-5f);
	EXPECT_NEAR(Vector2(a.x, a.z).length(), 2.15f + 0.2f * std::sin(0.7f * scarecrow->anim_time), 1e-4f);
	EXPECT_EQ(scarecrow->crow_wings[1][0]->get_rotation().z, -scarecrow->crow_wings[1][1]->get_rotation().z);
}
