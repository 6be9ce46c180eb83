#include "kit/random.h"
#include "props/weather_scenery_fixture.h"
#include "props/wind_charms.h"
#include "wildlife_test_support.h"

#include <godot_cpp/classes/audio_stream_player3d.hpp>

#include <cmath>
#include <random>

using namespace godot;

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
