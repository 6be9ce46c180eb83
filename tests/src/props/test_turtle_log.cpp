#include "props/turtle_log.h"
#include "props/weather_scenery_fixture.h"

using namespace godot;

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
