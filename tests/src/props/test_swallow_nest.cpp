#include "props/swallow_nest.h"
#include "props/weather_scenery_fixture.h"

#include <godot_cpp/classes/audio_stream_player3d.hpp>

#include <cmath>

using namespace godot;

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
