#include "kit/clips.h"
#include "kit/random.h"
#include "props/sunflowers.h"
#include "props/swallow_nest.h"
#include "props/turtle_log.h"
#include "props/wall_clock.h"
#include "props/wind_charms.h"
#include "wildlife_test_support.h"
#include "world/terrain_builder.h"

#include <godot_cpp/classes/array_mesh.hpp>
#include <godot_cpp/classes/audio_stream_player3d.hpp>
#include <godot_cpp/classes/mesh_instance3d.hpp>
#include <godot_cpp/classes/multi_mesh.hpp>
#include <godot_cpp/classes/multi_mesh_instance3d.hpp>

#include <cmath>
#include <random>
#include <string>
#include <vector>

using namespace godot;

class WeatherSceneryTest : public WildlifeTest {
protected:
	template <class T>
	T *add_prop(const char *p_name, const Vector3 &p_position = Vector3(), Node *p_parent = nullptr) {
		T *prop = memnew(T);
		prop->set_name(p_name);
		prop->set_position(p_position);
		(p_parent ? p_parent : scene_root())->add_child(prop);
		return prop;
	}
};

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

TEST_F(WeatherSceneryTest, WindCharmsDressTheHomesteadAndGlowAtNight) {
	Node3D *homestead = add_prop<Node3D>("Homestead");
	add_sky();
	WindCharms *charms = add_prop<WindCharms>("WindCharms", Vector3(3, 0, 4));
	EXPECT_EQ(charms->get_tube_count(), 5);
	EXPECT_EQ(charms->get_bulb_count(), 9);
	EXPECT_TRUE(charms->get_chime_ready());
	EXPECT_EQ(charms->get_child_count(), 1);
	Node3D *bulb = Object::cast_to<Node3D>(homestead->get_node_or_null(NodePath("StringBulb4")));
	ASSERT_NE(bulb, nullptr);
	EXPECT_TRUE(bulb->get_position().is_equal_approx(Vector3(0, 2.42f, 4.9f)));
	Node3D *tube = Object::cast_to<Node3D>(homestead->get_node_or_null(NodePath("PorchChime/ChimeTube2")));
	ASSERT_NE(tube, nullptr);
	EXPECT_TRUE(tube->get_position().is_equal_approx(Vector3(0, -0.38f, 0)));
	ASSERT_NE(homestead->get_node_or_null(NodePath("Vane")), nullptr);

	float day_edge_below = 0.0f;
	night_factor_edge(0.22f, 0.5f, 0.9f, &day_edge_below);
	const float night_edge = night_factor_edge(0.62f, 0.5f, 0.9f);
	const struct {
		float time_of_day;
		float energy;
	} table[] = { { 0.5f, 0.22f }, { day_edge_below, 0.22f }, { night_edge, 2.22f }, { 0.0f, 2.22f } };
	for (const auto &row : table) {
		sky->time_of_day = row.time_of_day;
		step();
		EXPECT_NEAR(charms->get_bulb_energy(), row.energy, 1e-5f) << row.time_of_day;
	}

	// A freed homestead takes the charms' pieces with it; the charms keep going without them.
	homestead->queue_free();
	step(3);
	EXPECT_EQ(charms->get_tube_count(), 0);
	EXPECT_EQ(charms->get_bulb_count(), 0);
	EXPECT_EQ(charms->get_vane_rotation(), 0.0f);
}

// The chime is tried 2 s after the start and then after each drawn interval; it rings only in wind above
// 0.28 with the player within 26 m, and its draws follow one fixed generator.
TEST_F(WeatherSceneryTest, WindChimeRingsByItsScheduleWhenWindyAndNear) {
	add_prop<Node3D>("Homestead");
	add_sky();
	sky->rain_amount = 1.0f;
	add_player(Vector3(0, 0, 25.9f));
	WindCharms *charms = add_prop<WindCharms>("WindCharms");
	charms->set_process(false);
	std::mt19937 reference(20261231u);

	const float dt = 0.05f;
	int attempts = 0;
	float since_attempt = 0.0f;
	float expected_gap = 2.0f;
	for (int frame = 0; frame < 1200 && attempts < 6; frame++) {
		const float timer_before = charms->chime_timer;
		charms->advance(dt);
		since_attempt += dt;
		if (timer_before - dt > 0.0f) {
			continue;
		}
		SCOPED_TRACE(attempts);
		EXPECT_NEAR(since_attempt, expected_gap, dt + 1e-4f);
		// Attempts alternate: near (rings unless still ringing), then far (silent).
		const bool near = attempts % 2 == 0;
		const bool rang = charms->get_chime_playing();
		if (near) {
			ASSERT_GT(charms->get_wind(), 0.28f);
			EXPECT_TRUE(rang);
			EXPECT_FLOAT_EQ(charms->chime_voice->get_pitch_scale(), 0.95f + 0.0016f * static_cast<float>(reference() % 100));
			EXPECT_TRUE(charms->chime_voice->get_global_position().is_equal_approx(Vector3(0, 2.6f, 0)));
		} else {
			EXPECT_FALSE(rang);
		}
		expected_gap = 2.5f + 0.012f * static_cast<float>(reference() % 500) + 4.0f * (1.0f - charms->get_wind());
		EXPECT_FLOAT_EQ(charms->chime_timer, expected_gap);
		charms->chime_voice->stop();
		player->set_position(Vector3(0, 0, near ? 26.0f : 25.9f));
		since_attempt = 0.0f;
		attempts++;
	}
	EXPECT_EQ(attempts, 6);

	// Calm air: the timer keeps running and drawing, the chime stays silent.
	sky->rain_amount = 0.0f;
	charms->wind = 0.1f;
	charms->chime_timer = 0.01f;
	charms->advance(dt);
	EXPECT_FALSE(charms->get_chime_playing());
	const float slow = 2.5f + 0.012f * static_cast<float>(reference() % 500) + 4.0f * (1.0f - charms->get_wind());
	EXPECT_FLOAT_EQ(charms->chime_timer, slow);
}

TEST_F(WeatherSceneryTest, WindChargesWithRainAndSnowAndEasesGently) {
	add_sky();
	WindCharms *charms = add_prop<WindCharms>("WindCharms");
	// Without the homestead nothing is built, yet the wind and the chime are kept.
	EXPECT_EQ(charms->get_tube_count(), 0);
	EXPECT_EQ(charms->get_bulb_energy(), 0.0f);
	EXPECT_TRUE(charms->get_chime_ready());
	charms->set_process(false);
	sky->rain_amount = 1.0f;
	sky->snow_amount = 1.0f;
	for (int i = 0; i < 400; i++) {
		charms->advance(0.05f);
	}
	EXPECT_NEAR(charms->get_wind(), 1.0f, 1e-3f);
	const float before = charms->get_wind();
	sky->rain_amount = 0.0f;
	sky->snow_amount = 0.0f;
	charms->advance(0.1f);
	// One tenth of a second moves the wind by 1 - e^-0.08 of the way toward its clear-weather target.
	const float target = 0.25f + 0.12f * std::sin(0.17f * charms->clock);
	EXPECT_NEAR(charms->get_wind(), before + (target - before) * (1.0f - std::exp(-0.08f)), 1e-5f);
}

TEST_F(WeatherSceneryTest, SunflowersFollowTheSunAndBeesKeepToFairDays) {
	TerrainBuilder *terrain = add_idle<TerrainBuilder>("Terrain");
	add_sky();
	Sunflowers *flowers = add_prop<Sunflowers>("Sunflowers", Vector3(33, 5, 25));
	flowers->set_process(false);
	EXPECT_FLOAT_EQ(flowers->get_global_position().y, terrain->height_at(33, 25));
	EXPECT_TRUE(flowers->get_sun_up());
	EXPECT_EQ(flowers->get_bees_visible(), 0);
	MultiMeshInstance3D *leaves = Object::cast_to<MultiMeshInstance3D>(flowers->get_node_or_null(NodePath("Leaves")));
	MultiMeshInstance3D *stems = Object::cast_to<MultiMeshInstance3D>(flowers->get_node_or_null(NodePath("Stems")));
	ASSERT_NE(leaves, nullptr);
	ASSERT_NE(stems, nullptr);
	EXPECT_EQ(stems->get_multimesh()->get_instance_count(), 6);
	ASSERT_EQ(leaves->get_multimesh()->get_instance_count(), 18);
	// Turned, then scaled along the patch's axes: a flat ellipsoid along x whatever the turn.
	const Basis leaf = leaves->get_multimesh()->get_instance_transform(7).basis;
	EXPECT_NEAR(leaf.rows[0].length(), 0.143f, 1e-5f);
	EXPECT_NEAR(leaf.rows[1].length(), 0.021f, 1e-5f);
	EXPECT_NEAR(leaf.rows[2].length(), 0.0715f, 1e-5f);
	// Twelve petals merged into one mesh per head.
	Node3D *head = Object::cast_to<Node3D>(flowers->get_node_or_null(NodePath("Sunflower5/Head")));
	ASSERT_NE(head, nullptr);
	EXPECT_EQ(head, flowers->heads[5]);
	const Ref<ArrayMesh> petals = Object::cast_to<MeshInstance3D>(head->get_child(1))->get_mesh();
	ASSERT_TRUE(petals.is_valid());
	EXPECT_EQ(petals->get_surface_count(), 1);

	const struct {
		float time_of_day;
		float yaw;
		float pitch;
		bool sun_up;
	} table[] = {
		{ 0.375f, -0.575f, -0.1f - 0.2f * std::sin(3.14159f * 0.25f), true },
		{ 0.5f, 0.0f, -0.3f, true },
		{ 0.25f, -1.15f, -0.55f, false },
		{ 0.75f, -1.15f, -0.55f, false },
	};
	for (const auto &row : table) {
		SCOPED_TRACE(row.time_of_day);
		sky->time_of_day = row.time_of_day;
		// A 2 s frame lands both on their targets at once.
		flowers->advance(2.0f);
		EXPECT_NEAR(flowers->get_head_yaw(), row.yaw, 1e-5f);
		EXPECT_NEAR(flowers->get_head_pitch(), row.pitch, 1e-5f);
		EXPECT_EQ(flowers->get_sun_up(), row.sun_up);
		for (int i = 0; i < 6; i++) {
			EXPECT_NEAR(flowers->heads[i]->get_rotation().y, row.yaw + 0.05f * i, 1e-5f) << i;
			EXPECT_NEAR(flowers->heads[i]->get_rotation().x, row.pitch, 1e-5f) << i;
		}
		EXPECT_EQ(flowers->get_bees_visible(), row.sun_up ? 2 : 0);
	}

	// Easing: a short frame moves the yaw 0.7·dt and the pitch 0.5·dt of the way.
	sky->time_of_day = 0.5f;
	flowers->advance(0.1f);
	EXPECT_NEAR(flowers->get_head_yaw(), -1.15f + 0.07f * 1.15f, 1e-5f);
	EXPECT_NEAR(flowers->get_head_pitch(), -0.55f + 0.05f * 0.25f, 1e-5f);

	const struct {
		float rain;
		float snow;
		int bees;
	} weather[] = { { 0.29f, 0.0f, 2 }, { 0.3f, 0.0f, 0 }, { 0.0f, 0.19f, 2 }, { 0.0f, 0.2f, 0 } };
	for (const auto &row : weather) {
		sky->rain_amount = row.rain;
		sky->snow_amount = row.snow;
		flowers->advance(0.1f);
		EXPECT_EQ(flowers->get_bees_visible(), row.bees) << row.rain << " " << row.snow;
		EXPECT_EQ(flowers->bees[0]->is_visible(), row.bees == 2);
		EXPECT_EQ(flowers->bees[1]->is_visible(), row.bees == 2);
	}
	const float c = flowers->clock;
	sky->rain_amount = 0.0f;
	sky->snow_amount = 0.0f;
	flowers->advance(0.0f);
	EXPECT_TRUE(flowers->bees[1]->get_position().is_equal_approx(Vector3(0.6f + 0.25f * std::cos(1.3f * c + 2.2f), 1.3f + 0.08f * std::sin(2.0f * c + 1.0f), 0.1f + 0.2f * std::sin(1.3f * c + 2.2f))));
}

TEST_F(WeatherSceneryTest, SwallowsVisitTheNestOnScheduleByDryDays) {
	add_sky();
	SwallowNest *nest = add_prop<SwallowNest>("SwallowNest", Vector3(35, 1, 28));
	nest->set_process(false);
	EXPECT_EQ(nest->get_chick_count(), 3);
	ASSERT_NE(nest->chirp_player, nullptr);
	EXPECT_FALSE(nest->chirp_player->is_playing());

	// Noon, dry: the first visit starts once 4 s have run down, by swallow 0.
	const float dt = 0.01f;
	float t = 0.0f;
	while (nest->feeding_swallow < 0 && t < 10.0f) {
		nest->advance(dt);
		t += dt;
	}
	EXPECT_EQ(nest->get_swallows_visible(), 2);
	EXPECT_NEAR(t, 4.0f, dt + 1e-4f);
	EXPECT_EQ(nest->feeding_swallow, 0);
	const float first_start = t;
	EXPECT_TRUE(nest->swallows[0]->get_position().is_equal_approx(Vector3(0.04f * std::sin(10.0f * nest->clock), 0.28f, 0.55f)));
	EXPECT_NEAR(nest->chicks[1]->get_rotation().x, -0.35f, 1e-6f);
	while (nest->get_visits() == 0 && t < 10.0f) {
		nest->advance(dt);
		t += dt;
	}
	EXPECT_NEAR(t - first_start, 1.4f, dt + 1e-4f);
	EXPECT_TRUE(nest->chirp_player->is_playing());
	EXPECT_FLOAT_EQ(nest->chirp_player->get_pitch_scale(), 1.01f);
	EXPECT_EQ(nest->feeding_swallow, -1);
	EXPECT_TRUE(nest->chicks[1]->get_rotation().is_zero_approx());
	while (nest->feeding_swallow < 0 && t < 20.0f) {
		nest->advance(dt);
		t += dt;
	}
	EXPECT_NEAR(t - first_start, 6.031f, dt + 1e-4f);
	EXPECT_EQ(nest->feeding_swallow, 1);

	// The mood at the edges of the day and in the weather.
	const struct {
		float time_of_day;
		float rain;
		float snow;
		int visible;
		bool rain_hide;
	} table[] = {
		{ 0.26f, 0, 0, 0, false },
		{ 0.74f, 0, 0, 0, false },
		{ 0.2601f, 0, 0, 2, false },
		{ 0.7399f, 0, 0, 2, false },
		{ 0.5f, 0.46f, 0, 0, true },
		{ 0.5f, 0.45f, 0, 2, false },
		{ 0.5f, 0, 0.31f, 0, true },
	};
	for (const auto &row : table) {
		sky->time_of_day = row.time_of_day;
		sky->rain_amount = row.rain;
		sky->snow_amount = row.snow;
		nest->advance(dt);
		EXPECT_EQ(nest->get_swallows_visible(), row.visible) << row.time_of_day << " " << row.rain << " " << row.snow;
		EXPECT_EQ(nest->get_rain_hide(), row.rain_hide) << row.time_of_day << " " << row.rain << " " << row.snow;
		EXPECT_EQ(nest->swallows[0]->is_visible(), row.visible == 2);
	}

	// A visit under way when the rain comes still ends with its chirp; no new one starts while it rains.
	nest->feeding_swallow = 1;
	nest->feed_timer = 1.35f;
	nest->chirp_player->stop();
	sky->rain_amount = 0.9f;
	const int before = nest->get_visits();
	nest->advance(0.1f);
	EXPECT_EQ(nest->get_visits(), before + 1);
	EXPECT_TRUE(nest->chirp_player->is_playing());
	nest->visit_timer = -5.0f;
	for (int i = 0; i < 50; i++) {
		nest->advance(0.1f);
	}
	EXPECT_EQ(nest->feeding_swallow, -1);
	EXPECT_EQ(nest->get_visits(), before + 1);
	// The chicks still stir a little.
	for (int i = 0; i < 3; i++) {
		EXPECT_LE(std::fabs(nest->chicks[i]->get_position().y - 0.12f), 0.008f + 1e-6f);
	}

	// The schedule stays in range however many visits came before.
	for (int visits : { 0, 1, 378, 271000, 2147483647 }) {
		const float gap = SwallowNest::visit_interval(visits);
		EXPECT_GE(gap, 6.0f) << visits;
		EXPECT_LT(gap, 9.0f) << visits;
	}
	EXPECT_FLOAT_EQ(SwallowNest::visit_interval(1), 6.0f + static_cast<float>((7919 + 31) % 3000) / 1000.0f);
}

TEST_F(WeatherSceneryTest, TurtleSlipsAwayFromThePlayerAndComesBackLater) {
	add_sky();
	add_player(Vector3(0, 0.25f, 10));
	TurtleLog *log = add_prop<TurtleLog>("TurtleLog");
	log->set_process(false);
	ASSERT_NE(log->turtle, nullptr);
	const Vector3 above(0, 0.25f, 0);
	const auto at = [&](float p_distance) { player->set_global_position(above + Vector3(p_distance, 0, 0)); };

	at(2.5f);
	log->advance(0.1f);
	EXPECT_FALSE(log->get_in_water());
	EXPECT_TRUE(log->turtle->is_visible());
	at(2.19f);
	log->advance(0.1f);
	EXPECT_TRUE(log->get_in_water());
	EXPECT_EQ(log->get_plops(), 1);
	EXPECT_FALSE(log->turtle->is_visible());

	// Between 2.2 m and 3 m it never comes back, and a second close step counts nothing.
	for (int i = 0; i < 200; i++) {
		at(i % 2 ? 2.1f : 2.9f);
		log->advance(0.1f);
	}
	EXPECT_TRUE(log->get_in_water());
	EXPECT_EQ(log->get_plops(), 1);

	// Beyond 3 m it returns once its 8 s have passed since the slip.
	log->hide_timer = 0.0f;
	at(3.0f);
	log->advance(0.1f);
	EXPECT_TRUE(log->get_in_water());
	at(3.01f);
	log->advance(0.1f);
	EXPECT_FALSE(log->get_in_water());
	EXPECT_TRUE(log->turtle->get_position().is_equal_approx(Vector3(0.05f, 0.22f, -0.18f)));
	at(2.0f);
	float t = 0.0f;
	log->advance(0.1f);
	at(4.0f);
	while (log->get_in_water() && t < 20.0f) {
		log->advance(0.1f);
		t += 0.1f;
	}
	// Counted from the frame of the slip.
	EXPECT_NEAR(t + 0.1f, 8.0f, 0.1f + 1e-3f);

	// Night or snow only hides the basking turtle; it can still be startled unseen.
	const struct {
		float time_of_day;
		float snow;
		bool shown;
	} table[] = { { 0.27f, 0, false }, { 0.73f, 0, false }, { 0.2701f, 0, true }, { 0.5f, 0.4f, false }, { 0.5f, 0.39f, true } };
	for (const auto &row : table) {
		sky->time_of_day = row.time_of_day;
		sky->snow_amount = row.snow;
		log->advance(0.1f);
		EXPECT_EQ(log->turtle->is_visible(), row.shown) << row.time_of_day << " " << row.snow;
		EXPECT_FALSE(log->get_in_water());
	}
	sky->time_of_day = 0.9f;
	at(1.0f);
	log->advance(0.1f);
	EXPECT_TRUE(log->get_in_water());
	EXPECT_EQ(log->get_plops(), 3);
}

TEST_F(WeatherSceneryTest, WithoutPlayerOrSkyTheTurtleBasksAndReturnsOnItsTimer) {
	TurtleLog *log = add_prop<TurtleLog>("TurtleLog");
	log->set_process(false);
	log->in_water = true;
	log->hide_timer = 1.0f;
	for (int i = 0; i < 9; i++) {
		log->advance(0.1f);
	}
	EXPECT_TRUE(log->get_in_water());
	log->advance(0.11f);
	EXPECT_FALSE(log->get_in_water());
	EXPECT_TRUE(log->turtle->is_visible());
	EXPECT_EQ(log->get_plops(), 0);
}

// In the editor none of the five builds or processes; their getters still answer.
TEST_F(WeatherSceneryTest, InTheEditorNothingIsBuilt) {
	Node3D *homestead = add_prop<Node3D>("Homestead");
	add_sky();
	const char *classes[] = { "WallClock", "WindCharms", "Sunflowers", "SwallowNest", "TurtleLog" };
	for (const char *cls : classes) {
		SCOPED_TRACE(cls);
		Node3D *prop = Object::cast_to<Node3D>(ClassDB::instantiate(cls));
		standin::set_editor_hint(true);
		homestead->add_child(prop);
		standin::set_editor_hint(false);
		EXPECT_EQ(prop->get_child_count(), 0);
		EXPECT_FALSE(prop->is_processing());
	}
	EXPECT_EQ(homestead->get_child_count(), 5);
	step(5);
}
