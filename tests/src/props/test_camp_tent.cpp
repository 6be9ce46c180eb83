#include "props/camp_tent.h"
#include "props/cricket_chorus.h"
#include "wildlife_test_support.h"
#include "world/terrain_builder.h"

#include <godot_cpp/classes/audio_stream_player3d.hpp>
#include <godot_cpp/classes/omni_light3d.hpp>

#include <cmath>
#include <vector>

using namespace godot;

class CampNightTest : public WildlifeTest {
protected:
	static float glass(const CampTent *p_tent) { return float(p_tent->lantern_material->get("emission_energy_multiplier")); }
	static float energy(const CampTent *p_tent) { return p_tent->tent_light->get_param(Light3D::PARAM_ENERGY); }
};

// The sky must stand beside the tent before the tent's READY, which looks for it once.
TEST_F(CampNightTest, TheTentLanternFollowsTheNightFactor) {
	add_sky();
	CampTent *tent = add_named<CampTent>("CampTent");
	ASSERT_NE(tent->tent_light, nullptr);
	ASSERT_TRUE(tent->lantern_material.is_valid());

	// Full night: glass at 1.72 and the light flickering between 0.5084 and 0.6076.
	sky->time_of_day = 0.0f;
	ASSERT_FLOAT_EQ(sky->get_night_factor(), 1.0f);
	float low = 1e9f;
	float high = -1e9f;
	for (int i = 0; i < 120; i++) {
		step();
		EXPECT_TRUE(tent->tent_light->is_visible());
		low = std::fmin(low, energy(tent));
		high = std::fmax(high, energy(tent));
	}
	EXPECT_NEAR(glass(tent), 1.72f, 1e-5f);
	EXPECT_GE(low, 0.5084f - 1e-4f);
	EXPECT_LE(high, 0.6076f + 1e-4f);
	EXPECT_GT(high - low, 0.09f);

	// Up to a night factor of 0.25 the lantern is dark; it shows only past 0.262, where n passes 0.03.
	const struct {
		float factor;
		bool shown;
	} table[] = { { 0.0f, false }, { 0.25f, false }, { 0.26f, false }, { 0.2615f, false }, { 0.2625f, true }, { 0.27f, true }, { 0.65f, true } };
	for (const auto &row : table) {
		SCOPED_TRACE(row.factor);
		// The latest time still at or under the factor, or the first one at or over it.
		float below = 0.0f;
		const float at_or_over = night_factor_edge(row.factor, 0.7f, 0.8f, &below);
		sky->time_of_day = row.shown ? at_or_over : below;
		ASSERT_NEAR(sky->get_night_factor(), row.factor, 1e-3f);
		step();
		EXPECT_EQ(tent->tent_light->is_visible(), row.shown);
		const float n = CampTent::lantern_level(sky->get_night_factor());
		EXPECT_NEAR(glass(tent), 0.22f + 1.5f * n, 1e-5f);
		if (!row.shown && row.factor <= 0.25f) {
			EXPECT_FLOAT_EQ(energy(tent), 0.0f);
			EXPECT_FLOAT_EQ(glass(tent), 0.22f);
		}
	}
	EXPECT_FLOAT_EQ(CampTent::lantern_level(0.25f), 0.0f);
	EXPECT_FLOAT_EQ(CampTent::lantern_level(0.65f), 1.0f);
}

TEST_F(CampNightTest, TheTentStandsOnTheGroundAndItsFlapsSwayWithoutASky) {
	TerrainBuilder *terrain = add_idle<TerrainBuilder>("Terrain");
	CampTent *tent = add_named<CampTent>("CampTent", Vector3(-12.2f, 3.0f, -18.4f));
	EXPECT_NEAR(tent->get_global_position().y, terrain->height_at(-12.2f, -18.4f) + 0.01f, 1e-5f);
	EXPECT_EQ(tent->get_child_count(), 16);
	ASSERT_NE(tent->get_node_or_null(NodePath("TentLantern/TentLight")), nullptr);
	std::vector<float> swings;
	for (int i = 0; i < 30; i++) {
		step();
		swings.push_back(tent->flap_left->get_rotation().z);
		EXPECT_NEAR(tent->flap_left->get_rotation().z, -0.1f, 0.0501f);
		EXPECT_NEAR(tent->flap_right->get_rotation().z, 0.1f, 0.0501f);
	}
	EXPECT_NE(swings.front(), swings.back());
	// No sky: dark all night long.
	EXPECT_FALSE(tent->tent_light->is_visible());
	EXPECT_FLOAT_EQ(glass(tent), 0.22f);
}

TEST_F(CampNightTest, InTheEditorTheTentAndTheChorusStayEmpty) {
	standin::set_editor_hint(true);
	CampTent *tent = add_named<CampTent>("CampTent");
	CricketChorus *chorus = add_named<CricketChorus>("CricketChorus");
	standin::set_editor_hint(false);
	EXPECT_EQ(tent->get_child_count(), 0);
	EXPECT_EQ(chorus->get_child_count(), 0);
	EXPECT_FALSE(tent->is_processing());
	EXPECT_FALSE(chorus->is_processing());
}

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
	for (const auto &row : table) {
		SCOPED_TRACE(testing::Message() << row.time_of_day << " snow " << row.snow << " at " << row.player_distance);
		sky->time_of_day = row.time_of_day;
		sky->snow_amount = row.snow;
		player->set_position(Vector3(row.player_distance, 0, 0));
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
		for (int c = before; c < chorus->get_chirps(); c++) {
			frames.push_back(frame);
		}
	}
	ASSERT_GE(frames.size(), 3u);
	EXPECT_NEAR(frames[0], 60, 2);
	EXPECT_NEAR(frames[1], 150, 2);
	// Voice 0 again 1.6 + 0.4·sin 0 s after its first chirp.
	EXPECT_NEAR(frames[2], frames[0] + 96, 2);
	// Voice 2 first chirps at 4 s.
	bool voice_two_at_four = false;
	for (int frame : frames) {
		voice_two_at_four = voice_two_at_four || std::abs(frame - 240) <= 1;
	}
	EXPECT_TRUE(voice_two_at_four);
}

TEST_F(CampNightTest, AfterALongDayAllThreeVoicesChirpTogetherInTheFirstNightFrame) {
	add_sky()->time_of_day = 0.5f;
	CricketChorus *chorus = add_named<CricketChorus>("CricketChorus");
	step(600);
	EXPECT_EQ(chorus->get_chirps(), 0);
	sky->time_of_day = 0.8f;
	step();
	EXPECT_EQ(chorus->get_chirps(), 3);
	const float pitches[] = { 0.96f, 1.06f, 0.96f };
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
	EXPECT_EQ(clip_length(chorus->chirp_stream), 3969);
	EXPECT_EQ(chorus->chirp_stream->get_loop_mode(), AudioStreamWAV::LOOP_DISABLED);
	const Ref<AudioStreamWAV> again = CricketChorus::make_chirp_stream();
	EXPECT_EQ(again->get_data(), chorus->chirp_stream->get_data());
	// Loud around each pulse (25, 80 and 135 ms), quiet between them, never past 22000.
	auto peak = [&](float p_from, float p_to) {
		int best = 0;
		for (int64_t j = int64_t(p_from * 22050); j < int64_t(p_to * 22050); j++) {
			best = std::max(best, std::abs(int(clip_sample_at(chorus->chirp_stream, j))));
		}
		return best;
	};
	for (float centre : { 0.025f, 0.08f, 0.135f }) {
		EXPECT_GT(peak(centre - 0.002f, centre + 0.002f), 9000) << centre;
	}
	EXPECT_LT(peak(0.05f, 0.055f), 3000);
	EXPECT_LE(peak(0.0f, 0.18f), 22000);
	for (int i = 0; i < 3; i++) {
		AudioStreamPlayer3D *voice = chorus->voices[i];
		ASSERT_NE(voice, nullptr);
		EXPECT_EQ(String(voice->get_name()), String("Cricket") + String::num_int64(i));
		EXPECT_FLOAT_EQ(voice->get_volume_db(), -16.0f - 2.0f * i);
		EXPECT_FLOAT_EQ(voice->get_max_distance(), 22.0f);
		EXPECT_FALSE(voice->is_playing());
	}
}

TEST_F(CampNightTest, TheMainScenePitchesTheTentOnTheGroundWithTheCricketsInTheGrassBeside) {
	TerrainBuilder *terrain = add_idle<TerrainBuilder>("Terrain");
	const ScenePlacement tent = main_scene_placement<CampTent>("CampTent");
	const ScenePlacement chorus = main_scene_placement<CricketChorus>("CricketChorus");
	ASSERT_TRUE(tent.found);
	ASSERT_TRUE(chorus.found);
	EXPECT_NEAR(tent.position.y, terrain->height_at(tent.position.x, tent.position.z) + 0.01f, 0.005f);
	EXPECT_NEAR(chorus.position.y, terrain->height_at(chorus.position.x, chorus.position.z), 0.005f);
	// Its door (+z) faces the fire to the north-east; the chorus sits a little way from the door.
	EXPECT_FLOAT_EQ(tent.rotation.y, 0.0f);
	EXPECT_GT(chorus.position.distance_to(tent.position), 2.0f);
}
