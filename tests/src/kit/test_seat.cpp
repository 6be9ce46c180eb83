/*
 * Runs tick_seat_creak for one frame per row against a real audio player, with the C library's
 * rand as the source of chance. Each row first works out the draws that seed 7 gives, reseeds,
 * lets the tick take its share, then learns how many it took from the value that comes next. The
 * timer and the voice are checked against formulas built on those same draws.
 */
#include "test_support.h"

#include "kit/clips.h"
#include "kit/seat.h"

#include <godot_cpp/classes/audio_stream_player3d.hpp>

#include <gtest/gtest.h>

#include <cstdlib>

using namespace godot;

class SeatCreakTest : public GameTest {};

// Each chance draws the pitch only for a creak it plays, then the wait; a frame that is no chance draws
// nothing. The draws are checked against the same seed, and the next draw shows how many were taken.
TEST_F(SeatCreakTest, AChanceDrawsThePitchOfACreakPlayedThenTheWait) {
	const SeatCreak creak = { 0.0015f, -21.0f, 3.2f, 0.02f };
	const Vector3 at(1.0f, 2.0f, 3.0f);
	struct Case {
		const char *name;
		float timer;
		float dt;
		bool voice;
		bool moving;
		bool plays;
		int draws;
	};
	// The third row lands on exactly 0 (0.02 - 0.02) and must already count as a chance.
	const Case cases[] = {
		{ "still counting down", 1.0f, 0.25f, true, true, false, 0 },
		{ "out while moving", 0.01f, 0.02f, true, true, true, 2 },
		{ "out to the last bit", 0.02f, 0.02f, true, true, true, 2 },
		{ "out while nearly still", 0.01f, 0.02f, true, false, false, 1 },
		{ "out with no voice", 0.01f, 0.02f, false, true, false, 1 },
	};
	const std::vector<int16_t> samples = { 0, 900, -900, 0 };
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		AudioStreamPlayer3D *voice = add_voice(scene_root(), "Creak", make_clip_stream(samples, false), -30.0f, 10.0f);
		std::srand(7);
		const int first = std::rand() % 100;
		const int second = std::rand() % 100;
		const int third = std::rand() % 100;
		// Reseeding rewinds the sequence, so the tick meets first, then second; another rand call
		// before next is read would shift the count.
		std::srand(7);
		float timer = c.timer;
		tick_seat_creak(timer, c.dt, c.voice ? voice : nullptr, c.moving, at, creak);
		const int next = std::rand() % 100;
		EXPECT_EQ(next, c.draws == 0 ? first : c.draws == 1 ? second
															: third);
		EXPECT_EQ(voice->is_playing(), c.plays);
		if (c.draws == 0) {
			EXPECT_FLOAT_EQ(timer, c.timer - c.dt);
		} else {
			// The wait takes the draw after the pitch's, or the first if no creak played: 3.2 to
			// 5.18 s for draws of 0 to 99.
			EXPECT_FLOAT_EQ(timer, 3.2f + 0.02f * static_cast<float>(c.draws == 1 ? first : second));
		}
		if (c.plays) {
			EXPECT_FLOAT_EQ(voice->get_pitch_scale(), 0.92f + 0.0015f * static_cast<float>(first));
			EXPECT_FLOAT_EQ(voice->get_volume_db(), -21.0f);
			EXPECT_TRUE(voice->get_global_position().is_equal_approx(at));
		} else {
			EXPECT_FLOAT_EQ(voice->get_volume_db(), -30.0f);
		}
		scene_root()->remove_child(voice);
		memdelete(voice);
	}
}
