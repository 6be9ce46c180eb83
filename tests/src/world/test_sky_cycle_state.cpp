#include "test_support.h"
#include "world/sky_cycle.h"
#include "world/sky_cycle_parts.h"

#include <godot_cpp/core/class_db.hpp>

#include <cmath>
#include <cstring>

using namespace godot;

class SkyStateTest : public GameTest {
protected:
	SkyCycle *sky = nullptr;

	void SetUp() override {
		GameTest::SetUp();
		sky = memnew(SkyCycle);
	}
	void TearDown() override {
		memdelete(sky);
		GameTest::TearDown();
	}
};

TEST_F(SkyStateTest, NightFactor) {
	struct Case {
		float time;
		float night;
	};
	const Case cases[] = { { 0.0f, 1.0f }, { 0.1f, 1.0f }, { 0.25f, 0.0f }, { 0.5f, 0.0f }, { 0.75f, 0.0f }, { 0.95f, 1.0f } };
	for (const Case &c : cases) {
		sky->time_of_day = c.time;
		EXPECT_NEAR(sky->get_night_factor(), c.night, 1e-6f) << c.time;
	}
	// Halfway between the two bounds of the sun's height (s = -0.07) the factor is one half.
	sky->time_of_day = 0.25f + std::asin(-0.07f) / float(Math_TAU);
	EXPECT_NEAR(sky->get_night_factor(), 0.5f, 1e-3f);
	EXPECT_NEAR(float(sky->call("get_night_factor")), 0.5f, 1e-3f);
}

// The factor is kept for the time of day it was last worked out for: each time below, asked once or
// twice in a row, gives the very bits the sky's light gives for it, through dusk where it changes in
// every bit, across a zero of either sign and a NaN.
TEST_F(SkyStateTest, NightFactorFollowsEveryChangeOfTheClock) {
	const float dusk = 0.25f + std::asin(-0.07f) / float(Math_TAU);
	const float times[] = { 0.5f, 0.5f, dusk, std::nextafter(dusk, 1.0f), std::nextafter(dusk, 0.0f), dusk, 0.0f, -0.0f, 0.0f, std::nanf(""), 0.95f, 0.5f };
	for (float t : times) {
		sky->time_of_day = t;
		for (int ask = 0; ask < 2; ask++) {
			const float expected = sky_light(*sky).night;
			const float got = sky->get_night_factor();
			EXPECT_EQ(std::memcmp(&got, &expected, sizeof(float)), 0) << t << " ask " << ask;
		}
	}
	sky->time_of_day = 0.5f;
	EXPECT_EQ(sky->get_night_factor(), 0.0f);
	sky->time_of_day = 0.0f;
	EXPECT_EQ(sky->get_night_factor(), 1.0f);
}

TEST_F(SkyStateTest, PhaseNames) {
	struct Case {
		float time;
		int weather;
		const char *text;
	};
	const Case cases[] = {
		{ 0.5f, 1, "白天 · 多云" },
		{ 0.1f, 0, "黑夜 · 晴" },
		{ 0.2f, 2, "清晨 · 小雨" },
		{ 0.7f, 3, "傍晚 · 大雨" },
		{ 0.8f, 4, "黑夜 · 雪" },
		{ 0.5f, 7, "白天 · 雪" },
		{ 0.5f, -1, "白天 · 雪" },
		{ std::nanf(""), 1, "黑夜 · 多云" },
	};
	for (const Case &c : cases) {
		sky->time_of_day = c.time;
		sky->weather = c.weather;
		EXPECT_EQ(sky->get_phase_name(), String::utf8(c.text)) << c.text;
	}
}

TEST_F(SkyStateTest, SetWeatherSetsTheTargetsOnly) {
	sky->rain_amount = 0.3f;
	sky->set_weather(9);
	EXPECT_EQ(sky->weather, 9);
	EXPECT_FLOAT_EQ(sky->weather_hold, 30.0f);
	EXPECT_FLOAT_EQ(sky->cloud_target, 0.95f);
	EXPECT_FLOAT_EQ(sky->rain_target, 0.0f);
	EXPECT_FLOAT_EQ(sky->snow_target, 1.0f);
	EXPECT_FLOAT_EQ(sky->rain_amount, 0.3f);
	sky->set_weather(2);
	EXPECT_FLOAT_EQ(sky->cloud_target, 0.92f);
	EXPECT_FLOAT_EQ(sky->rain_target, 0.45f);
	EXPECT_FLOAT_EQ(sky->snow_target, 0.0f);
}

TEST_F(SkyStateTest, MoonPhaseRunsAnEightDayCycle) {
	const float phases[] = { 0.5f, 0.625f, 0.75f, 0.875f, 0.0f, 0.125f, 0.25f, 0.375f, 0.5f };
	for (int day = 1; day <= 9; day++) {
		sky->set_day_count(day);
		EXPECT_FLOAT_EQ(sky->get_moon_phase(), phases[day - 1]) << day;
	}
	sky->set_day_count(17);
	EXPECT_FLOAT_EQ(sky->get_moon_phase(), 0.5f);
}

TEST_F(SkyStateTest, SceneSettableStateAndDefaults) {
	EXPECT_FLOAT_EQ(sky->time_of_day, 0.32f);
	EXPECT_FLOAT_EQ(sky->day_length, 240.0f);
	EXPECT_EQ(sky->day_count, 1);
	EXPECT_EQ(sky->sun_dir, Vector3(0.3f, 0.8f, 0.5f));
	sky->set("time_of_day", 0.6f);
	EXPECT_FLOAT_EQ(sky->time_of_day, 0.6f);
	sky->set("sun_path", NodePath("../Sun"));
	EXPECT_EQ(String(NodePath(sky->get("sun_path"))), String("../Sun"));
	// The day counter is read-only as a property but has its own setter.
	sky->set("day_count", 5);
	EXPECT_EQ(sky->day_count, 1);
	sky->call("set_day_count", 5);
	EXPECT_EQ(int(sky->get("day_count")), 5);
	EXPECT_FALSE(sky->is_sheltered(Vector3()));
}
