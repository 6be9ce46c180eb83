/*
 * Runs a birdhouse through its timetable: two birds go in and out on separate timers, a chirp
 * marks the changes, and bad conditions hide the birds. The fixture advances the clock one short
 * frame at a time and logs when chirps begin, so tests can compare whole histories as well as
 * single states. Sky values and the player's position are set between runs and take effect in the
 * next frame. The chirp clip is compared with a second calculation of the same sweep.
 */
#include "props/birdhouse.h"
#include "wildlife_test_support.h"
#include "world/terrain_builder.h"

#include <godot_cpp/classes/audio_stream_player3d.hpp>
#include <godot_cpp/classes/mesh_instance3d.hpp>

#include <cmath>
#include <random>
#include <vector>

using namespace godot;

// Frames of 1/64 s: the timers and the clock stay exact in single precision, so the birds change on the
// very frame their stay ends.
class BirdhouseTest : public WildlifeTest {
protected:
	static constexpr double DT = 1.0 / 64.0;
	Birdhouse *house = nullptr;
	// Grows over the whole test and is not cleared between runs, so expected lists hold every
	// chirp since the start.
	std::vector<float> chirp_times;
	// Kept between calls to run, so a chirp still sounding when one run ends is not taken for a
	// new one when the next begins.
	bool was_chirping = false;

	Birdhouse *add_birdhouse(const Vector3 &p_position) {
		house = memnew(Birdhouse);
		house->set_name("Birdhouse");
		house->set_position(p_position);
		scene_root()->add_child(house);
		return house;
	}
	// Runs p_seconds of frames, noting the clock at each chirp that starts.
	void run(float p_seconds) {
		const int frames = static_cast<int>(std::lround(p_seconds / DT));
		// Frames go one by one because a longer batch would hide the moments at which chirps
		// begin.
		for (int k = 0; k < frames; k++) {
			step(1, DT);
			const bool chirping = house->chirp_voice->is_playing();
			// A chirp counts as new when the voice was silent the frame before, or when its
			// playback position is back at the start, which catches a restart during an earlier
			// chirp.
			if (chirping && (!was_chirping || house->chirp_voice->get_playback_position() <= DT)) {
				chirp_times.push_back(house->time);
			}
			was_chirping = chirping;
		}
	}
	bool shown(int p_bird) const { return house->birds[p_bird]->is_visible(); }
};

TEST_F(BirdhouseTest, BuildsTheBoxOnItsPostWithTwoBluebirdsAndTheirVoice) {
	TerrainBuilder *terrain = add_idle<TerrainBuilder>("Terrain");
	add_birdhouse(Vector3(8, 3, -18));
	const float ground = terrain->height_at(8, -18);
	// The given height of 3 gives way to the terrain's.
	EXPECT_FLOAT_EQ(house->get_global_position().y, ground);
	EXPECT_TRUE(house->get_interact_pos().is_equal_approx(Vector3(8, ground + 1.5f, -18)));
	EXPECT_FLOAT_EQ(float(house->call("get_interact_distance")), 2.4f);
	EXPECT_EQ(String(house->call("get_prompt")), String::utf8("按 E 探头看看鸟屋"));
	for (int i = 0; i < 2; i++) {
		ASSERT_EQ(house->birds[i], house->get_node_or_null(NodePath(String("Bluebird") + String::num_int64(i))));
		EXPECT_EQ(house->birds[i]->get_child_count(), 5);
		EXPECT_EQ(house->wings[i][0]->get_position(), Vector3(-0.045f, 0.05f, 0));
		EXPECT_EQ(house->wings[i][1]->get_position(), Vector3(0.045f, 0.05f, 0));
	}
	AudioStreamPlayer3D *voice = Object::cast_to<AudioStreamPlayer3D>(house->get_node_or_null(NodePath("ChirpVoice")));
	ASSERT_EQ(voice, house->chirp_voice);
	// The comparison above would also pass if both pointers were null, so this check has to come
	// before the voice is used.
	ASSERT_NE(voice, nullptr);
	EXPECT_EQ(voice->get_stream(), house->chirp_sound);
	EXPECT_FLOAT_EQ(voice->get_volume_db(), -11.0f);
	EXPECT_FLOAT_EQ(voice->get_max_distance(), 18.0f);
	EXPECT_EQ(voice->get_position(), Vector3());
}

TEST_F(BirdhouseTest, TheChirpIsAQuarterSecondWhistleWithSeededNoise) {
	const Ref<AudioStreamWAV> chirp = Birdhouse::make_chirp();
	// 0.22 s at 22050 samples a second.
	ASSERT_EQ(clip_length(chirp), 4851);
	EXPECT_EQ(chirp->get_loop_mode(), AudioStreamWAV::LOOP_DISABLED);
	EXPECT_EQ(clip_sample_at(chirp, 0), 0);
	// The same sweep worked out in double precision, with the same noise draws: within a few steps.
	std::mt19937 rng(3344u);
	double phase = 0.0;
	int worst = 0;
	int peak = 0;
	for (int64_t j = 0; j < 4851; j++) {
		const double t = double(j) / 22050.0;
		// The pitch swings between 2300 and 3700 Hz, so the phase is summed sample by sample;
		// multiplying the current pitch by t would give a different sweep.
		phase += 2.0 * M_PI * (3000.0 + 700.0 * std::sin(55.0 * t)) / 22050.0;
		// One draw per sample, in order. An extra or missing draw would shift all the noise after
		// it.
		const double u = double(rng()) * 0x1p-32;
		// The sine envelope rises from 0 to its top at 0.11 s and falls back to about 0 at 0.22 s,
		// so the clip starts and ends without a click. At the top the tone alone reaches roughly
		// 0.5 * 0.644 * 22000, about 7080, which is why a peak above 6000 can be asked for below.
		const double value = std::sin(3.14159 * std::min(t / 0.22, 1.0)) * std::exp(-4.0 * t) * (0.5 * std::sin(phase) + 0.2 * (u - 0.5));
		const int expected = int(std::trunc(std::clamp(value, -1.0, 1.0) * 22000.0));
		worst = std::max(worst, std::abs(expected - int(clip_sample_at(chirp, j))));
		peak = std::max(peak, std::abs(int(clip_sample_at(chirp, j))));
	}
	// Single precision loses a little of the phase over the clip.
	EXPECT_LE(worst, 40);
	EXPECT_GT(peak, 6000);
}

TEST_F(BirdhouseTest, InFairWeatherTheBirdsKeepTheirTimetableAndChirpAtEachChange) {
	add_sky();
	add_birdhouse(Vector3());
	const struct {
		float until;
		bool inside0, inside1;
	} timeline[] = {
		{ 1.75f, false, false },
		{ 4.5f, true, false },
		{ 8.75f, true, true },
		{ 13.75f, false, true },
		{ 14.9f, true, true },
		{ 20.75f, true, false },
		{ 22.9f, false, false },
		{ 25.75f, false, true },
		{ 30.0f, true, true },
	};
	float now = 0.0f;
	for (const auto &row : timeline) {
		// Two of the times fall between frames, but the rounding evens out: 1.15 s up to 14.9
		// becomes 74 frames and the following 5.85 s becomes 374, which puts the clock on 20.75
		// again.
		run(row.until - now);
		now = row.until;
		EXPECT_EQ(house->bird_inside[0], row.inside0) << row.until;
		EXPECT_EQ(house->bird_inside[1], row.inside1) << row.until;
		// Being inside does not count as hidden: both birds remain visible in the box.
		EXPECT_EQ(int(house->call("get_birds_visible")), 2) << row.until;
		EXPECT_TRUE(shown(0) && shown(1)) << row.until;
	}
	const std::vector<float> changes = { 2, 5, 9, 14, 15, 21, 23, 26 };
	// Entering and leaving both chirp, and the merged list of the two birds' changes matches
	// exactly.
	EXPECT_EQ(chirp_times, changes);
}

TEST_F(BirdhouseTest, OutsideTheBirdsPerchAndFlutterInsideTheySitStillInTheBox) {
	add_sky();
	add_birdhouse(Vector3());
	run(1.0f);
	const float t = house->time;
	// The birds bob around 1.22 m, on opposite sides of the middle and turned opposite ways. Bird
	// 1 runs one radian ahead, so the two do not move in step.
	EXPECT_TRUE(house->birds[0]->get_position().is_equal_approx(Vector3(-0.1f, 1.22f + 0.02f * std::sin(2.0f * t), 0.22f)));
	EXPECT_TRUE(house->birds[1]->get_position().is_equal_approx(Vector3(0.1f, 1.22f + 0.02f * std::sin(2.0f * t + 1.0f), 0.22f)));
	EXPECT_TRUE(house->birds[0]->get_rotation().is_equal_approx(Vector3(0, -0.5f, 0)));
	EXPECT_TRUE(house->birds[1]->get_rotation().is_equal_approx(Vector3(0, 0.5f, 0)));
	EXPECT_NEAR(house->wings[1][0]->get_rotation().z, 0.2f + 0.6f * std::sin(14.0f * t + 1.0f), 1e-5f);
	// The second wing mirrors the first, hence the sign.
	EXPECT_NEAR(house->wings[1][1]->get_rotation().z, -(0.2f + 0.6f * std::sin(14.0f * t + 1.0f)), 1e-5f);

	run(2.0f);
	ASSERT_TRUE(house->bird_inside[0]);
	const float u = house->time;
	// The clock is at 3 s and bird 0 went in at 2 s. Inside, the bobbing stops and the wings beat
	// slower and far less, while the turn of the body stays as it was.
	EXPECT_TRUE(house->birds[0]->get_position().is_equal_approx(Vector3(0, 1.28f, -0.04f)));
	EXPECT_TRUE(house->birds[0]->get_rotation().is_equal_approx(Vector3(0, -0.5f, 0)));
	EXPECT_NEAR(house->wings[0][0]->get_rotation().z, 0.2f + 0.15f * std::sin(4.0f * u), 1e-5f);
}

TEST_F(BirdhouseTest, NightFoulWeatherOrAPlayerCloseByHideTheBirds) {
	add_sky();
	add_birdhouse(Vector3(2, 0, 3));
	run(0.5f);
	const struct {
		float time, rain, snow;
		float player_offset;
		int visible;
	} cases[] = {
		{ 0.5f, 0.0f, 0.0f, 5.0f, 2 },
		{ 0.27f, 0.0f, 0.0f, 5.0f, 0 },
		{ 0.2701f, 0.0f, 0.0f, 5.0f, 2 },
		{ 0.73f, 0.0f, 0.0f, 5.0f, 0 },
		{ 0.7299f, 0.4999f, 0.3999f, 5.0f, 2 },
		{ 0.5f, 0.5f, 0.0f, 5.0f, 0 },
		{ 0.5f, 0.0f, 0.4f, 5.0f, 0 },
		{ 0.5f, 0.0f, 0.0f, 1.99f, 0 },
		{ 0.5f, 0.0f, 0.0f, 2.01f, 2 },
	};
	add_player(Vector3(100, 0, 100));
	for (const auto &c : cases) {
		sky->time_of_day = c.time;
		sky->rain_amount = c.rain;
		sky->snow_amount = c.snow;
		// The player moves along z alone at 1.4 m height, so the offset stands for the distance:
		// 1.99 m hides the birds, 2.01 m does not.
		player->set_position(Vector3(2, 1.4f, 3 + c.player_offset));
		// A single frame must be enough. All the rows together last well under the 2 s before the
		// first bird goes in, so the timetable does not interfere.
		step(1, DT);
		EXPECT_EQ(house->get_birds_visible(), c.visible) << c.time << " " << c.rain << " " << c.snow << " " << c.player_offset;
		EXPECT_EQ(shown(0), c.visible > 0);
		EXPECT_EQ(shown(1), c.visible > 0);
	}
}

TEST_F(BirdhouseTest, ABirdInsideWhenTheWeatherTurnsStillComesOutOnItsTimerHidden) {
	add_sky();
	add_birdhouse(Vector3());
	run(3.0f);
	ASSERT_TRUE(house->bird_inside[0]);
	ASSERT_FALSE(house->bird_inside[1]);
	sky->rain_amount = 0.8f;
	run(5.0f);
	// Bird 1 waits outside with its timer held; bird 0 is still in its 7 s stay.
	EXPECT_TRUE(house->bird_inside[0]);
	// At 3 s bird 1 had 2 s of its first wait left. Five seconds of rain later the timer reads 1.5
	// and has not run out, so bird 1 did not go in at 5 s.
	EXPECT_FLOAT_EQ(house->bird_timer[1], 1.5f);
	EXPECT_EQ(chirp_times, std::vector<float>({ 2 }));
	// This passes 9 s, when bird 0's stay ends. It comes out and chirps on time although nobody
	// can see it.
	run(1.5f);
	EXPECT_FALSE(house->bird_inside[0]);
	EXPECT_FALSE(shown(0));
	EXPECT_EQ(house->get_birds_visible(), 0);
	EXPECT_EQ(chirp_times, std::vector<float>({ 2, 9 }));

	// Fair again: both show outside at once and go in 1.5 s later.
	run(1.0f);
	sky->rain_amount = 0.0f;
	// One frame is enough to show the birds and too short for either timer to end.
	run(DT);
	EXPECT_TRUE(shown(0) && shown(1));
	EXPECT_FALSE(house->bird_inside[0] || house->bird_inside[1]);
	run(1.5f);
	EXPECT_TRUE(house->bird_inside[0] && house->bird_inside[1]);
	// Both birds go in on the same frame and share one voice, so the two changes leave a single
	// new entry.
	EXPECT_EQ(chirp_times.size(), 3u);
}

TEST_F(BirdhouseTest, APeekShowsTheNestAndChangesNothingElse) {
	add_director();
	add_birdhouse(Vector3());
	run(1.0f);
	const float timer = house->bird_timer[0];
	// No frame runs between the peeks, so the timer can be compared exactly, and peeks in quick
	// succession each count and each send a hint.
	for (int k = 0; k < 3; k++) {
		house->call("interact", Vector3(0, 0, 1));
	}
	EXPECT_EQ(int(house->call("get_peeks")), 3);
	EXPECT_EQ(house->bird_timer[0], timer);
	ASSERT_EQ(director->hints.size(), 3u);
	EXPECT_EQ(director->hints[0].first, String::utf8("鸟屋里铺着干草 · 三枚淡蓝色的小蛋"));
	EXPECT_FLOAT_EQ(director->hints[0].second, 3.0f);
}
