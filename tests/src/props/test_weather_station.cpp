#include "props/homestead_scenery_fixture.h"
#include "props/weather_station.h"

#include <cmath>

using namespace godot;

// ---- Weather station ---------------------------------------------------------------------------------

TEST_F(HomesteadSceneryTest, TheStationsWindFollowsTheRainAlone) {
	SkyCycle *cycle = add_sky();
	WeatherStation *station = add_prop<WeatherStation>("WeatherStation");
	run(600);
	EXPECT_FLOAT_EQ(station->get_wind(), 0.6f);
	// 1.32 rad/s for ten seconds, never wrapped.
	EXPECT_NEAR(station->anemometer->get_rotation().y, 13.2f, 2e-3f);
	EXPECT_NEAR(station->windsock->get_rotation().z, -1.065f, 0.05f);
	EXPECT_NEAR(station->windsock->get_rotation().z, -1.065f + 0.05f * std::sin(2.2f * station->elapsed), 1e-5f);
	EXPECT_NEAR(station->vane->get_rotation().y, 0.4f + 0.9f * std::sin(0.35f * station->elapsed), 1e-5f);

	cycle->rain_amount = 1.0f;
	cycle->snow_amount = 1.0f;
	cycle->time_of_day = 0.9f;
	const float spun = station->anemometer->get_rotation().y;
	run(60);
	EXPECT_FLOAT_EQ(station->get_wind(), 4.0f);
	EXPECT_NEAR(station->anemometer->get_rotation().y - spun, 8.8f, 2e-3f);
	EXPECT_NEAR(station->windsock->get_rotation().z, -0.3f, 0.05f);
	// The jar fills at 0.08 a second and the thermometer falls at 0.05 toward 0.17.
	EXPECT_NEAR(station->get_rain_level(), 0.08f, 1e-5f);
	EXPECT_NEAR(station->get_temp_level(), 0.72f - 0.05f, 1e-5f);
	run(720);
	EXPECT_EQ(station->get_rain_level(), 1.0f);
	EXPECT_FLOAT_EQ(station->get_temp_level(), 0.17f);
	EXPECT_NEAR(station->rain_water->get_position().y, 0.46f, 1e-6f);
	// Above a level of 0.6 the water stands over the jar's rim at 0.34 m.
	EXPECT_NEAR(station->thermo_column->get_scale().y, 0.2f + 0.8f * 0.17f, 1e-6f);
}

TEST_F(HomesteadSceneryTest, WithoutASkyTheStationStaysAsBuilt) {
	WeatherStation *station = add_prop<WeatherStation>("WeatherStation");
	run(120);
	EXPECT_EQ(station->get_wind(), 0.0f);
	EXPECT_EQ(station->get_rain_level(), 0.0f);
	EXPECT_EQ(station->get_temp_level(), 0.7f);
	EXPECT_EQ(station->anemometer->get_rotation().y, 0.0f);
	EXPECT_NEAR(station->windsock->get_rotation().z, -0.4f, 1e-6f);
	EXPECT_NEAR(station->thermo_column->get_scale().y, 0.7f, 1e-6f);
	// The first frame with a sky eases the reading from 0.7.
	add_sky();
	run(1);
	EXPECT_NEAR(station->get_temp_level(), 0.7f + 0.05f / 60.0f, 1e-6f);
}
