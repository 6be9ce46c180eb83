/*
 * Exercises a birdbath that loses water over time, freezes in snow, takes refills and draws two
 * birds in fine weather. The tests steer it through the sky's fields, the player's position and
 * simulated time, then read back its level, visibility flags and ripple state. A frame has to run
 * after such a change before the results are checked, because the bath reacts while processing;
 * refills act at once. The splash clip is checked against a recomputed sample, and the placement
 * against the main scene.
 */
#include "props/birdbath.h"
#include "scene_reach.h"
#include "wildlife_test_support.h"
#include "world/terrain_builder.h"

#include <godot_cpp/classes/audio_stream_player3d.hpp>
#include <godot_cpp/classes/mesh_instance3d.hpp>

#include <algorithm>
#include <cmath>
#include <random>

using namespace godot;

class BirdbathTest : public WildlifeTest {
protected:
	Birdbath *bath = nullptr;

	// The position goes in before add_child so that the bath has it on entering the tree, which
	// then owns the node.
	Birdbath *add_birdbath(const Vector3 &p_position) {
		bath = memnew(Birdbath);
		bath->set_name("Birdbath");
		bath->set_position(p_position);
		scene_root()->add_child(bath);
		return bath;
	}
	// Runs p_seconds of frames of 0.05 s.
	void run(float p_seconds) { step(static_cast<int>(std::lround(p_seconds / 0.05f)), 0.05); }
};

TEST_F(BirdbathTest, BuildsTheBasinBirdsAndSplashWhereTheSceneStandsIt) {
	add_idle<TerrainBuilder>("Terrain");
	add_birdbath(Vector3(10, 3, 19.5f));
	// Terrain is present, yet the height of 3 stays: the bath does not settle onto the ground by
	// itself. Whoever places it has to give the right height, which the main scene's test checks.
	EXPECT_EQ(bath->get_global_position(), Vector3(10, 3, 19.5f));
	EXPECT_EQ(bath->get_rotation(), Vector3());
	EXPECT_TRUE(bath->is_in_group("interactables"));
	EXPECT_EQ(String(bath->call("get_prompt")), String::utf8("按 E 换一盆清水"));
	EXPECT_TRUE(Vector3(bath->call("get_interact_pos")).is_equal_approx(Vector3(10, 3.72f, 19.5f)));
	EXPECT_FLOAT_EQ(float(bath->call("get_interact_distance")), 2.2f);
	EXPECT_FALSE(bool(bath->call("requires_line_of_sight")));

	ASSERT_NE(bath->water_surface, nullptr);
	ASSERT_NE(bath->ice_disc, nullptr);
	EXPECT_FALSE(bath->ice_disc->is_visible());
	for (int i = 0; i < 2; i++) {
		ASSERT_NE(bath->bath_birds[i], nullptr);
		EXPECT_EQ(bath->bath_birds[i]->get_name(), StringName(String("BathBird") + String::num_int64(i)));
		ASSERT_NE(bath->ripples[i], nullptr);
		EXPECT_FALSE(bath->ripples[i]->is_visible());
		EXPECT_TRUE(bath->ripple_materials[i]->get_flag(BaseMaterial3D::FLAG_DISABLE_FOG));
		EXPECT_EQ(bath->ripple_materials[i]->get_shading_mode(), BaseMaterial3D::SHADING_MODE_UNSHADED);
	}
	AudioStreamPlayer3D *voice = Object::cast_to<AudioStreamPlayer3D>(bath->get_node_or_null(NodePath("SplashVoice")));
	ASSERT_NE(voice, nullptr);
	EXPECT_FLOAT_EQ(voice->get_volume_db(), -8.0f);
	EXPECT_FLOAT_EQ(voice->get_max_distance(), 14.0f);
	EXPECT_EQ(voice->get_stream(), bath->splash_stream);
}

// A full basin loses 0.0035 a second down to its floor of 0.12.
TEST_F(BirdbathTest, TheWaterEvaporatesAlongItsCurveToTheFloor) {
	add_birdbath(Vector3());
	// The levels follow 1 - 0.0035 * at. At 185 s that gives 0.3525, just above the 0.35 limit for
	// the prompt, and at 186.5 s 0.34725, just below. At 252 s the line would reach 0.118, so the
	// floor of 0.12 takes over.
	const struct {
		float at;
		float level;
		bool asks_for_water;
	} table[] = {
		{ 100.0f, 0.65f, false },
		{ 185.0f, 0.3525f, false },
		{ 186.5f, 0.34725f, true },
		{ 251.0f, 0.1215f, true },
		{ 252.0f, 0.12f, true },
		{ 400.0f, 0.12f, true },
	};
	float now = 0.0f;
	for (const auto &row : table) {
		// The table holds times since the start, so the run covers just the difference from the
		// row before: 185 - 100 = 85 s, or 1700 frames. Levels carry over, and reordering the rows
		// would break this.
		run(row.at - now);
		now = row.at;
		// One frame takes off 0.000175, so the tolerance allows for rounding over thousands of
		// frames but for little more than one frame of drift.
		EXPECT_NEAR(bath->get_water_level(), row.level, 2e-4f) << row.at;
		EXPECT_EQ(bath->get_prompt(), row.asks_for_water ? String::utf8("按 E 给鸟浴盆添水") : String::utf8("按 E 换一盆清水")) << row.at;
	}
	// At the floor the level is still 0.12, but no water is drawn.
	EXPECT_FALSE(bath->water_surface->is_visible());
	// Exactly at the limit the basin still counts as fresh.
	bath->water_level = 0.35f;
	EXPECT_EQ(bath->get_prompt(), String::utf8("按 E 换一盆清水"));
}

TEST_F(BirdbathTest, FreezesAboveHalfSnowHoldingItsLevelAndStillTakesARefill) {
	add_director();
	add_sky();
	add_birdbath(Vector3());
	// Twenty seconds bring the level down to about 0.93, so that both the held level and the later
	// refill to 1 can be told from a basin that was never touched.
	run(20.0f);
	sky->snow_amount = 0.5f;
	step();
	EXPECT_FALSE(bath->get_ice_on());
	sky->snow_amount = 0.51f;
	step();
	EXPECT_TRUE(bath->get_ice_on());
	const float held = bath->get_water_level();
	// Thirty seconds of open water would cost 0.105; under ice the level must not move.
	run(30.0f);
	EXPECT_TRUE(bath->ice_disc->is_visible());
	EXPECT_FALSE(bath->water_surface->is_visible());
	EXPECT_FLOAT_EQ(bath->get_water_level(), held);
	EXPECT_EQ(bath->get_birds_visible(), 0);

	bath->interact(Vector3());
	EXPECT_EQ(bath->get_water_level(), 1.0f);
	EXPECT_EQ(int(bath->call("get_refills")), 1);
	ASSERT_EQ(director->hints.size(), 1u);
	EXPECT_EQ(director->hints[0].first, String::utf8("添了一盆清水 · 水面又亮起来"));
	EXPECT_FLOAT_EQ(director->hints[0].second, 2.8f);
	step();
	// The rings run but stay hidden under the ice (slot 1 always restarts on a refill).
	EXPECT_LT(bath->ripple_ages[1], 1.0f);
	EXPECT_FALSE(bath->ripples[1]->is_visible());

	sky->snow_amount = 0.0f;
	// The ring's age kept running under the ice and is still short of 1, so the thaw uncovers it
	// in the same frame as the water.
	step();
	EXPECT_FALSE(bath->get_ice_on());
	EXPECT_TRUE(bath->water_surface->is_visible());
	EXPECT_TRUE(bath->ripples[1]->is_visible());
}

TEST_F(BirdbathTest, TwoRefillsRunBothRingsThatGrowAndFade) {
	add_birdbath(Vector3());
	bath->interact(Vector3());
	// One refill starts both rings. The second slot begins at 0.12 instead of 0, which makes it
	// the larger ring while they spread.
	EXPECT_EQ(bath->ripple_ages[0], 0.0f);
	EXPECT_FLOAT_EQ(bath->ripple_ages[1], 0.12f);
	EXPECT_EQ(bath->next_ripple, 1);
	bath->interact(Vector3());
	EXPECT_EQ(bath->get_refills(), 2);
	// Slot 1 was next in turn, yet its age ends at 0.12 again and not at 0. No frame has run
	// between the refills, so neither age has advanced.
	EXPECT_EQ(bath->ripple_ages[1], 0.12f);
	EXPECT_EQ(bath->next_ripple, 0);
	step(1, 0.1);
	// Ages grow by 1.3 a second: 0.12 + 0.13 = 0.25, which gives a scale of 0.65 and an alpha of
	// 0.75 * 0.45 = 0.3375.
	const float a = 0.12f + 1.3f * 0.1f;
	EXPECT_TRUE(bath->ripples[1]->is_visible());
	EXPECT_TRUE(bath->ripples[1]->get_scale().is_equal_approx(Vector3(0.35f + 1.2f * a, 1, 0.35f + 1.2f * a)));
	EXPECT_NEAR(bath->ripple_materials[1]->get_albedo().a, (1.0f - a) * 0.45f, 1e-5f);
	EXPECT_TRUE(bath->ripple_materials[1]->get_albedo().is_equal_approx(Color(0.8f, 0.92f, 1.0f, (1.0f - a) * 0.45f)));
	// Another second adds 1.3, taking both ages past 1, where a ring is hidden.
	step(10, 0.1);
	EXPECT_FALSE(bath->ripples[0]->is_visible());
	EXPECT_FALSE(bath->ripples[1]->is_visible());
}

TEST_F(BirdbathTest, BirdsBatheOnFineDaysAndLeaveAClosePlayer) {
	add_sky();
	add_player(Vector3(10, 0, 0));
	add_birdbath(Vector3());
	step();
	EXPECT_EQ(bath->get_birds_visible(), 2);
	// The height is compared with itself, so this line pins down x and z alone.
	EXPECT_TRUE(bath->bath_birds[0]->get_position().is_equal_approx(Vector3(0.3f, bath->bath_birds[0]->get_position().y, 0)));
	EXPECT_NEAR(bath->bath_birds[1]->get_position().x, -0.3f, 1e-5f);

	// Within 2.3 m of the point 0.75 m above the origin: both leave at once.
	player->set_position(Vector3(2.2f, 0.75f, 0));
	step();
	EXPECT_EQ(bath->get_birds_visible(), 0);
	EXPECT_FALSE(bath->bird_present[0]);
	EXPECT_FLOAT_EQ(bath->bird_timer, 2.5f);
	player->set_position(Vector3(2.31f, 0.75f, 0));
	// Now just outside the 2.3 m, the player no longer disturbs them, but the birds wait out their
	// 2.5 s: still gone after 2.4 s, back by 2.6 s.
	run(2.4f);
	EXPECT_EQ(bath->get_birds_visible(), 0);
	run(0.2f);
	EXPECT_EQ(bath->get_birds_visible(), 2);

	const struct {
		float time_of_day;
		float rain;
		float snow;
		bool bathing;
	} weather[] = {
		{ 0.27f, 0.0f, 0.0f, false },
		{ 0.5f, 0.4f, 0.0f, false },
		{ 0.5f, 0.39f, 0.0f, true },
		{ 0.73f, 0.0f, 0.0f, false },
		{ 0.72f, 0.0f, 0.29f, true },
		{ 0.5f, 0.0f, 0.3f, false },
	};
	for (const auto &w : weather) {
		sky->time_of_day = w.time_of_day;
		sky->rain_amount = w.rain;
		sky->snow_amount = w.snow;
		// Gone birds come back within 4 s of fine weather.
		run(4.1f);
		EXPECT_EQ(bath->get_birds_visible(), w.bathing ? 2 : 0) << w.time_of_day << " " << w.rain << " " << w.snow;
	}
	bath->water_level = 0.3f;
	step();
	EXPECT_EQ(bath->get_birds_visible(), 0);
}

TEST_F(BirdbathTest, TheSplashIsTheSameSeededNoiseEveryBuild) {
	const Ref<AudioStreamWAV> clip = Birdbath::make_splash_clip();
	// 0.45 s at 22050 samples a second is 9922.5, cut to a whole sample.
	ASSERT_EQ(clip_length(clip), 9922);
	EXPECT_EQ(clip->get_data(), Birdbath::make_splash_clip()->get_data());
	int peak = 0;
	for (int64_t i = 0; i < clip_length(clip); i++) {
		peak = std::max(peak, std::abs(int(clip_sample_at(clip, i))));
	}
	EXPECT_LE(peak, 26000);
	EXPECT_GT(peak, 2000);
	// The first sample: one draw of the generator seeded 6621, filtered once, under a zero envelope.
	EXPECT_EQ(clip_sample_at(clip, 0), 0);
	std::mt19937 rng(6621);
	// The smoothed noise starts from 0 and moves 12% of the way to each draw, so the first value
	// is the draw times 0.12.
	const float l = (static_cast<float>(rng()) * 0x1p-32f - 0.5f) * 0.12f;
	std::mt19937 second(6621);
	// Skips the draw already used above; sample 1 needs the second one.
	second();
	const float u2 = static_cast<float>(second()) * 0x1p-32f - 0.5f;
	const float l2 = l + (u2 - l) * 0.12f;
	const float t = 1.0f / 22050.0f;
	const float e = std::clamp(t / 0.01f, 0.0f, 1.0f) * std::exp(-9.0f * t);
	// The comparison is exact, so the sum is done in single precision like the clip. Sample 1 is
	// still deep in the 10 ms attack, at about 0.0045 of full level.
	EXPECT_EQ(clip_sample_at(clip, 1), static_cast<int16_t>((2.0f * l2 + 0.3f * std::sin(753.98224f * t)) * e * 26000.0f));
}

TEST_F(BirdbathTest, TheMainSceneStandsItInTheGardenOnTheGround) {
	const ScenePlacement placed = main_scene_placement<Birdbath>("Birdbath");
	ASSERT_TRUE(placed.found);
	TerrainBuilder *terrain = add_idle<TerrainBuilder>("Terrain");
	EXPECT_NEAR(placed.position.y, terrain->height_at(placed.position.x, placed.position.z), 0.005f);
	EXPECT_EQ(placed.rotation, Vector3());
	EXPECT_EQ(usables_too_close("Birdbath"), std::vector<std::string>());
}
