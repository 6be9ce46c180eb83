/*
 * Checks when three cricket voices chirp, how they are spaced and what their shared clip sounds
 * like. Each voice has a countdown; once it has run out the voice chirps if the hour, the snow and
 * the player's distance allow it, and then takes a new interval. The tests either write the
 * countdowns directly or step frames through them, and read the result from the running chirp
 * count.
 */
#include "props/camp_night_fixture.h"
#include "props/cricket_chorus.h"
#include "wildlife_test_support.h"

#include <godot_cpp/classes/audio_stream_player3d.hpp>

#include <cmath>
#include <vector>

using namespace godot;

TEST_F(CampNightTest, CricketsCountOnlyTheDeepNightAndHushForSnowAndANearPlayer) {
	add_sky();
	add_player(Vector3(50, 0, 50));
	CricketChorus *chorus = add_named<CricketChorus>("CricketChorus");
	const struct {
		float time_of_day;
		float snow;
		float player_distance;
		bool night;
		bool hushed;
		bool sings;
	} table[] = {
		{ 0.24f, 0.0f, 10.0f, false, false, false },
		{ 0.76f, 0.0f, 10.0f, false, false, false },
		{ 0.2399f, 0.0f, 10.0f, true, false, true },
		{ 0.7601f, 0.0f, 10.0f, true, false, true },
		{ 0.9f, 0.0f, 2.59f, true, true, false },
		{ 0.9f, 0.0f, 2.6f, true, false, true },
		{ 0.9f, 0.35f, 10.0f, true, false, false },
		{ 0.9f, 0.349f, 10.0f, true, false, true },
	};
	// Night is strictly before 0.24 or after 0.76, and a player is too near strictly inside 2.6.
	// Snow from 0.35 up silences the voices without setting the hushed flag, which is why that row
	// has night true, hushed false and no song.
	for (const auto &row : table) {
		SCOPED_TRACE(testing::Message() << row.time_of_day << " snow " << row.snow << " at " << row.player_distance);
		sky->time_of_day = row.time_of_day;
		sky->snow_amount = row.snow;
		player->set_position(Vector3(row.player_distance, 0, 0));
		// 0.001 s is shorter than one frame, so every voice is due on the next step and the count
		// rises by exactly 3 or 0.
		for (float &timer : chorus->chirp_timers) {
			timer = 0.001f;
		}
		const int before = chorus->get_chirps();
		step();
		EXPECT_EQ(chorus->get_night(), row.night);
		EXPECT_EQ(chorus->get_hushed(), row.hushed);
		EXPECT_EQ(chorus->get_chirps() - before, row.sings ? 3 : 0);
	}
}

TEST_F(CampNightTest, AFreshChorusAtNightChirpsAtOneTwoAndAHalfAndFourSeconds) {
	add_sky()->time_of_day = 0.9f;
	CricketChorus *chorus = add_named<CricketChorus>("CricketChorus");
	std::vector<int> frames;
	for (int frame = 1; frame <= 250; frame++) {
		const int before = chorus->get_chirps();
		step();
		// The frame is stored once per chirp, so two voices sounding in the same frame give two
		// entries.
		for (int c = before; c < chorus->get_chirps(); c++) {
			frames.push_back(frame);
		}
	}
	ASSERT_GE(frames.size(), 3u);
	// At 60 frames a second, 1 s is frame 60, 2.5 s is frame 150, and voice 0's second chirp falls
	// at 60 + 96 = 156.
	EXPECT_NEAR(frames[0], 60, 2);
	EXPECT_NEAR(frames[1], 150, 2);
	// Voice 0 again 1.6 + 0.4·sin 0 s after its first chirp.
	EXPECT_NEAR(frames[2], frames[0] + 96, 2);
	// Voice 2 first chirps at 4 s.
	bool voice_two_at_four = false;
	// Searched for instead of read at a fixed index, so it doesn't matter how many chirps of other
	// voices come first.
	for (int frame : frames) {
		voice_two_at_four = voice_two_at_four || std::abs(frame - 240) <= 1;
	}
	EXPECT_TRUE(voice_two_at_four);
}

TEST_F(CampNightTest, AfterALongDayAllThreeVoicesChirpTogetherInTheFirstNightFrame) {
	add_sky()->time_of_day = 0.5f;
	CricketChorus *chorus = add_named<CricketChorus>("CricketChorus");
	// Ten seconds outlast even the longest first wait of 4 s, so all three countdowns have run out
	// by day and are held back only by the light.
	step(600);
	EXPECT_EQ(chorus->get_chirps(), 0);
	sky->time_of_day = 0.8f;
	step();
	EXPECT_EQ(chorus->get_chirps(), 3);
	const float pitches[] = { 0.96f, 1.06f, 0.96f };
	// The intervals are 1.6, 2.5 and 3.4 s, each plus 0.4 * sin(2i). For voice 1 that is 2.5 + 0.4
	// * 0.909 = 2.864.
	const float intervals[] = { 1.6f, 2.5f + 0.4f * std::sin(2.0f), 3.4f + 0.4f * std::sin(4.0f) };
	for (int i = 0; i < 3; i++) {
		ASSERT_NE(chorus->voices[i], nullptr);
		EXPECT_FLOAT_EQ(chorus->voices[i]->get_pitch_scale(), pitches[i]) << i;
		EXPECT_TRUE(chorus->voices[i]->is_playing()) << i;
		EXPECT_FLOAT_EQ(chorus->chirp_timers[i], intervals[i]) << i;
	}
	EXPECT_NEAR(intervals[1], 2.864f, 1e-3f);
	EXPECT_NEAR(intervals[2], 3.097f, 1e-3f);
}

TEST_F(CampNightTest, TheChirpIsThreeSharpPulsesOfOneFixedClip) {
	CricketChorus *chorus = add_named<CricketChorus>("CricketChorus");
	ASSERT_TRUE(chorus->chirp_stream.is_valid());
	// 0.18 s at 22050 samples a second is 3969 samples.
	EXPECT_EQ(clip_length(chorus->chirp_stream), 3969);
	EXPECT_EQ(chorus->chirp_stream->get_loop_mode(), AudioStreamWAV::LOOP_DISABLED);
	const Ref<AudioStreamWAV> again = CricketChorus::make_chirp_stream();
	// Building the clip again must give identical bytes, so nothing random may enter it.
	EXPECT_EQ(again->get_data(), chorus->chirp_stream->get_data());
	// Loud around each pulse (25, 80 and 135 ms), quiet between them, never past 22000.
	auto peak = [&](float p_from, float p_to) {
		// Takes the loudest absolute sample in a span given in seconds; the end is exclusive, so
		// 0.18 stops at the clip's last sample.
		int best = 0;
		for (int64_t j = int64_t(p_from * 22050); j < int64_t(p_to * 22050); j++) {
			best = std::max(best, std::abs(int(clip_sample_at(chorus->chirp_stream, j))));
		}
		return best;
	};
	for (float centre : { 0.025f, 0.08f, 0.135f }) {
		EXPECT_GT(peak(centre - 0.002f, centre + 0.002f), 9000) << centre;
	}
	// 50 to 55 ms lies midway between the pulses at 25 and 80 ms.
	EXPECT_LT(peak(0.05f, 0.055f), 3000);
	EXPECT_LE(peak(0.0f, 0.18f), 22000);
	for (int i = 0; i < 3; i++) {
		AudioStreamPlayer3D *voice = chorus->voices[i];
		ASSERT_NE(voice, nullptr);
		EXPECT_EQ(String(voice->get_name()), String("Cricket") + String::num_int64(i));
		// Each further voice is 2 dB quieter: -16, -18, -20.
		EXPECT_FLOAT_EQ(voice->get_volume_db(), -16.0f - 2.0f * i);
		EXPECT_FLOAT_EQ(voice->get_max_distance(), 22.0f);
		EXPECT_FALSE(voice->is_playing());
	}
}
