#include "sky_test_support.h"

using namespace godot;

// A fresh run's weather: the chain's generator is made at the first step and kept for the program, so
// this suite holds the process's first steps and nothing else that steps the weather.
class SkyWeatherChainTest : public SkySceneTest {};

TEST_F(SkyWeatherChainTest, AFreshRunStepsTheSameWeatherAtTheSameTimes) {
	add_sky();
	struct Change {
		int second;
		int weather;
		float hold;
	};
	// Clear weather holds 40 s; each step draws the next state, then its hold. A step may keep the
	// state (clear after clear), so a step shows as a hold that grew.
	const Change expected[] = {
		{ 40, 1, 36.1713791f },
		{ 77, 4, 54.641655f },
		{ 132, 0, 46.3200989f },
		{ 179, 1, 26.6760139f },
		{ 206, 3, 15.5739851f },
		{ 222, 1, 36.6789207f },
	};
	std::vector<Change> seen;
	for (int second = 1; second <= 230; second++) {
		const float hold_before = sky->weather_hold;
		tree_->step(1, 1.0);
		if (sky->weather_hold > hold_before) {
			seen.push_back({ second, sky->weather, sky->weather_hold });
		}
	}
	ASSERT_EQ(seen.size(), std::size(expected));
	for (size_t i = 0; i < seen.size(); i++) {
		EXPECT_EQ(seen[i].second, expected[i].second) << i;
		EXPECT_EQ(seen[i].weather, expected[i].weather) << i;
		EXPECT_NEAR(seen[i].hold, expected[i].hold, 1e-4f) << i;
	}
	// Each change sets the targets of its state; snow came only from cloudy.
	EXPECT_EQ(sky->weather, 1);
	EXPECT_FLOAT_EQ(sky->cloud_target, 0.85f);
}

class SkyClockTest : public SkySceneTest {};

TEST_F(SkyClockTest, OneDayLengthOfFramesTurnsOneDay) {
	add_sky(0.32f);
	// Midnight comes after (1 - 0.32)·240 = 163.2 s; a whole day length of frames brings the clock back.
	tree_->step(163, 1.0);
	EXPECT_EQ(sky->day_count, 1);
	EXPECT_NEAR(sky->time_of_day, 0.32f + 163.0f / 240.0f, 1e-4f);
	tree_->step(1, 1.0);
	EXPECT_EQ(sky->day_count, 2);
	EXPECT_NEAR(sky->time_of_day, 0.8f / 240.0f, 1e-4f);
	tree_->step(76, 1.0);
	EXPECT_EQ(sky->day_count, 2);
	EXPECT_NEAR(sky->time_of_day, 0.32f, 1e-4f);
	EXPECT_EQ(int(sky->get("day_count")), 2);
	EXPECT_GE(sky->time_of_day, 0.0f);
	EXPECT_LT(sky->time_of_day, 1.0f);
}

TEST_F(SkyClockTest, TheDayCountStopsAtItsLastDayInsteadOfOverflowing) {
	add_sky(0.999f);
	const struct {
		int day;
		int after;
	} cases[] = {
		{ SkyCycle::MAX_DAY_COUNT - 1, SkyCycle::MAX_DAY_COUNT },
		{ SkyCycle::MAX_DAY_COUNT, SkyCycle::MAX_DAY_COUNT },
		{ 2147483647, SkyCycle::MAX_DAY_COUNT },
	};
	for (const auto &c : cases) {
		sky->set_time_of_day(0.999f);
		sky->set_day_count(c.day);
		// Past midnight: one second is more than the thousandth of a day that was left.
		tree_->step(1, 1.0);
		EXPECT_EQ(sky->day_count, c.after) << c.day;
		EXPECT_LT(sky->time_of_day, 0.01f) << c.day;
	}
}

TEST_F(SkyClockTest, SixtyFramesASecondAdvanceTheDayByItsFraction) {
	add_sky(0.5f);
	tree_->step(60, 1.0 / 60.0);
	EXPECT_NEAR(sky->time_of_day, 0.5f + 60.0f / 14400.0f, 1e-5f);
	sky->set_day_length(10.0f);
	tree_->step(60, 1.0 / 60.0);
	EXPECT_NEAR(sky->time_of_day, 0.5f + 60.0f / 14400.0f + 0.1f, 1e-4f);
}

TEST_F(SkyClockTest, PausedTreeHoldsTimeAndWeather) {
	add_sky(0.5f);
	sky->set_weather(3);
	tree_->tree()->set_pause(true);
	tree_->step(120, 1.0 / 60.0);
	EXPECT_FLOAT_EQ(sky->time_of_day, 0.5f);
	EXPECT_FLOAT_EQ(sky->rain_amount, 0.0f);
	EXPECT_FLOAT_EQ(sky->weather_hold, 30.0f);
}

// Cloud and rain move 0.18 a second toward their targets, snow 0.045, landing exactly on them.
TEST_F(SkyClockTest, AmountsEaseTowardTheWeathersTargets) {
	add_sky(0.5f);
	sky->set_weather(2);
	tree_->step(1, 1.0);
	EXPECT_NEAR(sky->rain_amount, 0.18f, 1e-6f);
	EXPECT_NEAR(sky->cloud, 0.18f, 1e-6f);
	EXPECT_NEAR(sky->weather_hold, 29.0f, 1e-5f);
	tree_->step(2, 0.75);
	EXPECT_FLOAT_EQ(sky->rain_amount, 0.45f);
	EXPECT_NEAR(sky->cloud, 0.45f, 1e-5f);
	tree_->step(3, 1.0);
	EXPECT_FLOAT_EQ(sky->cloud, 0.92f);

	sky->set_weather(9);
	EXPECT_EQ(sky->weather, 9);
	EXPECT_FLOAT_EQ(sky->snow_target, 1.0f);
	tree_->step(10, 1.0);
	EXPECT_NEAR(sky->snow_amount, 0.45f, 1e-5f);
	EXPECT_FLOAT_EQ(sky->rain_amount, 0.0f);
	EXPECT_FLOAT_EQ(sky->cloud, 0.95f);
	tree_->step(13, 1.0);
	EXPECT_FLOAT_EQ(sky->snow_amount, 1.0f);
	// Weather 9 stays as stored until its hold runs out.
	EXPECT_EQ(sky->weather, 9);
	EXPECT_NEAR(sky->weather_hold, 7.0f, 1e-4f);
}
