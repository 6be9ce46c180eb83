#include "kit/clips.h"
#include "props/swallow_nest.h"
#include "props/wall_clock.h"
#include "props/weather_scenery_fixture.h"
#include "props/wind_charms.h"

#include <godot_cpp/classes/audio_stream_player3d.hpp>

#include <cmath>
#include <vector>

using namespace godot;

// Every clip is synthesised the same way on every run and has the length its sound needs.
TEST_F(WeatherSceneryTest, ClipsRepeatAndHaveTheirLengths) {
	const struct {
		const char *name;
		Ref<AudioStreamWAV> (*make)();
		int64_t frames;
	} table[] = {
		{ "tick", &WallClock::make_tick_clip, 1984 },
		{ "chirp", &SwallowNest::make_chirp_clip, 7717 },
		{ "chime", &WindCharms::make_chime_clip, 28664 },
	};
	for (const auto &row : table) {
		SCOPED_TRACE(row.name);
		const Ref<AudioStreamWAV> first = row.make();
		const Ref<AudioStreamWAV> second = row.make();
		EXPECT_EQ(clip_frame_count(first->get_data()), row.frames);
		EXPECT_EQ(first->get_data(), second->get_data());
		EXPECT_EQ(first->get_loop_mode(), AudioStreamWAV::LOOP_DISABLED);
		EXPECT_EQ(first->get_mix_rate(), 22050);
		EXPECT_FALSE(first->is_stereo());
	}
	// The tick is struck at once and has died away by its end.
	const PackedByteArray tick = WallClock::make_tick_clip()->get_data();
	const auto sample = [&tick](int64_t p_i) { return static_cast<int16_t>(tick[2 * p_i] | (tick[2 * p_i + 1] << 8)); };
	int peak = 0;
	for (int64_t i = 0; i < 200; i++) {
		peak = std::max(peak, std::abs(static_cast<int>(sample(i))));
	}
	EXPECT_GT(peak, 3000);
	EXPECT_LE(peak, 9000);
	EXPECT_LE(std::abs(static_cast<int>(sample(1983))), 63);
}

TEST_F(WeatherSceneryTest, WallClockShowsTheSkysTimeAndTicksEachQuarterHour) {
	Node3D *homestead = add_prop<Node3D>("Homestead");
	add_sky();
	sky->time_of_day = 0.32f;
	WallClock *clock = add_prop<WallClock>("WallClock", Vector3(), homestead);
	EXPECT_TRUE(clock->get_tick_ready());
	ASSERT_NE(clock->tick_voice, nullptr);
	EXPECT_EQ(clock->tick_voice->get_name(), StringName("TickVoice"));

	// The first frame only learns the slot.
	step();
	EXPECT_FALSE(clock->tick_voice->is_playing());
	// 7 h 40.8 min: the hands are given their angles unwrapped.
	EXPECT_NEAR(clock->get_hour_angle(), -4.0212386f, 1e-5f);
	EXPECT_NEAR(clock->get_minute_angle(), -48.254863f, 1e-4f);

	std::vector<float> pitches;
	for (int i = 1; i <= 30; i++) {
		sky->time_of_day = 0.32f + 0.001f * static_cast<float>(i);
		step();
		if (clock->tick_voice->is_playing()) {
			pitches.push_back(clock->tick_voice->get_pitch_scale());
			clock->tick_voice->stop();
		}
	}
	ASSERT_EQ(pitches.size(), 3u);
	EXPECT_FLOAT_EQ(pitches[0], 1.04f);
	EXPECT_FLOAT_EQ(pitches[1], 0.96f);
	EXPECT_FLOAT_EQ(pitches[2], 1.04f);

	// Past midnight one tick, at the even pitch; a jump (sleep, a loaded save) gives one tick too.
	const struct {
		float from;
		float to;
		float pitch;
	} jumps[] = { { 0.995f, 0.001f, 0.96f }, { 0.40f, 0.80f, 0.96f }, { 0.5f, 0.515f, 1.04f } };
	for (const auto &jump : jumps) {
		sky->time_of_day = jump.from;
		step();
		clock->tick_voice->stop();
		sky->time_of_day = jump.to;
		step();
		EXPECT_TRUE(clock->tick_voice->is_playing()) << jump.to;
		EXPECT_FLOAT_EQ(clock->tick_voice->get_pitch_scale(), jump.pitch) << jump.to;
		clock->tick_voice->stop();
		step();
		EXPECT_FALSE(clock->tick_voice->is_playing()) << jump.to;
	}

	// The pendulum swings whatever the sky does.
	clock->set_process(false);
	clock->elapsed = 0.0f;
	clock->advance(0.5f);
	EXPECT_NEAR(clock->get_pendulum_angle(), 0.16f * std::sin(1.05f), 1e-6f);
}

TEST_F(WeatherSceneryTest, WallClockWithoutASkyOnlySwingsItsPendulum) {
	WallClock *clock = add_prop<WallClock>("WallClock");
	step(200);
	EXPECT_EQ(clock->get_hour_angle(), 0.0f);
	EXPECT_EQ(clock->get_minute_angle(), 0.0f);
	EXPECT_FALSE(clock->tick_voice->is_playing());
	EXPECT_NE(clock->get_pendulum_angle(), 0.0f);
	EXPECT_EQ(clock->last_tick, -1);
}
