/*
 * Checks the guitar's generated tune sample by sample, then the toggle that plays it. A press
 * starts the sound, the motes and the trembling strings together, and the next press stops them;
 * only starts are counted.
 */
#include "props/camp_guitar.h"
#include "props/camp_yard_fixture.h"
#include "props/scene_reach.h"

#include <godot_cpp/classes/audio_stream_player3d.hpp>
#include <godot_cpp/variant/utility_functions.hpp>

#include <cmath>

using namespace godot;

// ---- CampGuitar --------------------------------------------------------------------------------------

TEST_F(CampYardPropTest, TheGuitarTuneIsASixteenSecondLoopPeakingAtSevenTenthsOfFullScale) {
	// The strums are 20286 samples apart, which is 0.92 s at 22050 a second.
	const int64_t offsets[] = { 0, 20286, 40572, 60858 };
	for (int s = 0; s < 4; s++) {
		EXPECT_EQ(CampGuitar::strum_offset(s), offsets[s]) << s;
	}
	const Ref<AudioStreamWAV> tune = CampGuitar::make_tune_stream();
	ASSERT_EQ(clip_length(tune), 352800);
	EXPECT_EQ(tune->get_loop_mode(), AudioStreamWAV::LOOP_FORWARD);
	EXPECT_EQ(tune->get_loop_begin(), 0);
	EXPECT_EQ(tune->get_loop_end(), 352800);
	EXPECT_EQ(tune->get_mix_rate(), 22050);
	EXPECT_NEAR(clip_peak(tune), 23040, 1);
	// Silence before the first note; the fade brings the cut tail of the last strum down to the loop point.
	EXPECT_EQ(clip_sample_at(tune, 0), 0);
	int tail = 0;
	// The last 100 samples must stay under 23040 / 15 = 1536, so that the jump back to the silent
	// first sample is not heard as a click.
	for (int64_t i = 352700; i < 352800; i++) {
		tail = std::max(tail, std::abs(static_cast<int>(clip_sample_at(tune, i))));
	}
	EXPECT_LT(tail, 23040 / 15);
	int before_fade = 0;
	// This stretch ends 2000 samples, about 0.09 s, before the loop point. Being over four times
	// louder than the tail, it shows that the fade quietens the end and not the strum's own decay.
	for (int64_t i = 348000; i < 350800; i++) {
		before_fade = std::max(before_fade, std::abs(static_cast<int>(clip_sample_at(tune, i))));
	}
	EXPECT_GT(before_fade, 4 * tail);
}

TEST_F(CampYardPropTest, TheGuitarPlaysUntilTheNextPressAndCountsOnlyStarts) {
	add_director();
	CampGuitar *guitar = add_prop<CampGuitar>("CampGuitar", Vector3(2, 0, 1));
	EXPECT_TRUE(bool(guitar->call("get_tune_ready")));
	EXPECT_FALSE(bool(guitar->call("get_playing")));
	EXPECT_FALSE(guitar->note_motes->is_emitting());
	EXPECT_EQ(guitar->get_interact_pos(), Vector3(2, 0.45f, 1));
	EXPECT_EQ(guitar->voice->get_stream(), guitar->tune_stream);
	const Vector3 rest(0, 0.08f, 0.02f);

	guitar->call("interact", Vector3());
	EXPECT_TRUE(guitar->voice->is_playing());
	EXPECT_TRUE(guitar->note_motes->is_emitting());
	EXPECT_EQ(int(guitar->call("get_times")), 1);
	float widest = 0.0f;
	// In 2 s the strings swing about seven times. A frame moves the phase by 0.37 rad, so some
	// frame comes within 2% of the full 0.0015, which is why widest can be held to 0.0014.
	for (int k = 0; k < 120; k++) {
		frames(1);
		const Vector3 at = guitar->strings->get_position();
		EXPECT_NEAR(at.z, rest.z + 0.0015f * std::sin(22.0f * guitar->time), 1e-7f);
		widest = std::max(widest, std::fabs(at.z - rest.z));
	}
	EXPECT_GT(widest, 0.0014f);
	EXPECT_EQ(String(guitar->call("get_prompt")), String::utf8("按 E 停下吉他"));
	EXPECT_GT(guitar->voice->get_playback_position(), 1.5f);

	guitar->call("interact", Vector3());
	EXPECT_FALSE(guitar->voice->is_playing());
	EXPECT_FALSE(guitar->note_motes->is_emitting());
	EXPECT_EQ(guitar->get_times(), 1);
	// Stopping freezes the strings where they are; they do not return to rest.
	const Vector3 stopped = guitar->strings->get_position();
	frames(30);
	EXPECT_EQ(guitar->strings->get_position(), stopped);

	// The next start begins again at the first chord.
	guitar->call("interact", Vector3());
	EXPECT_LT(guitar->voice->get_playback_position(), 0.001f);
	EXPECT_EQ(guitar->get_times(), 2);
}
