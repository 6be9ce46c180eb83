#include "entities/player_fixture.h"

#include <godot_cpp/classes/canvas_layer.hpp>
#include <godot_cpp/classes/color_rect.hpp>
#include <godot_cpp/classes/global_constants.hpp>

using namespace godot;

// Frames of 1/60 s, summed in float as the timeline sums them, until p_seconds is reached.
int frames_to_reach(float p_seconds) {
	float t = 0.0f;
	int frames = 0;
	while (t < p_seconds) {
		t += float(1.0 / 60.0);
		frames++;
	}
	return frames;
}

class PlayerSleepTest : public PlayerInWorldTest {
protected:
	void sleep_at(float p_time_of_day, int p_day) {
		sky->time_of_day = p_time_of_day;
		sky->day_count = p_day;
		player->start_sleep(Vector3(3, 0.5f, -2), 0.0f);
	}
};

TEST_F(PlayerSleepTest, NightMovesTheClockAtOnePointEightSeconds) {
	add_player(Vector3(0, 0, -28));
	hold_still(player);
	struct Case {
		float time_of_day;
		int day_after;
	};
	const Case cases[] = { { 0.9f, 6 }, { 0.1f, 5 }, { 0.28f, 5 } };
	for (const Case &c : cases) {
		sleep_at(c.time_of_day, 5);
		for (int i = 0; i < frames_to_reach(1.8f) - 1; i++) {
			player->update_sleep(1.0 / 60.0);
		}
		EXPECT_EQ(sky->time_of_day, c.time_of_day) << c.time_of_day;
		player->update_sleep(1.0 / 60.0);
		EXPECT_FLOAT_EQ(sky->time_of_day, 0.28f) << c.time_of_day;
		EXPECT_EQ(sky->day_count, c.day_after) << c.time_of_day;
		// Only once per night.
		sky->time_of_day = 0.3f;
		player->update_sleep(1.0 / 60.0);
		EXPECT_EQ(sky->time_of_day, 0.3f);
		player->stop_sleep();
	}
}

TEST_F(PlayerSleepTest, WakesBesideTheBedWhenTheCardHasFaded) {
	add_player(Vector3(0, 0, -28));
	hold_still(player);
	sleep_at(0.9f, 5);
	EXPECT_TRUE(player->get_is_sleeping());
	EXPECT_TRUE(player->sleep_layer->is_visible());
	EXPECT_TRUE(player->get_global_position().is_equal_approx(Vector3(3, 0.88f, -2)));
	// Lying along the bed, the figure's chest 0.26 m above the player's origin.
	const Vector3 chest = player->model->get_transform().xform(Vector3(0, 0.9f, 0));
	EXPECT_TRUE(chest.is_equal_approx(Vector3(0, 0.26f, 0)));
	int frames = 0;
	float last_alpha = -1.0f;
	while (player->get_is_sleeping() && frames < 400) {
		last_alpha = player->sleep_shade->get_color().a;
		player->update_sleep(1.0 / 60.0);
		frames++;
	}
	EXPECT_EQ(frames, frames_to_reach(3.8f));
	// One frame before the end the shade is nearly gone: 1/60 of its alpha with exact sums, less when the
	// float sum of the frame times falls just short of 3.8 s.
	EXPECT_GT(last_alpha, 0.0f);
	EXPECT_LT(last_alpha, 0.019f);
	EXPECT_FALSE(player->sleep_layer->is_visible());
	EXPECT_EQ(player->sleep_shade->get_color(), Color(0, 0, 0, 0));
	EXPECT_TRUE(player->get_global_position().is_equal_approx(Vector3(3, 0.2f, -0.75f)));
	EXPECT_EQ(player->model->get_transform(), Transform3D());
}

TEST_F(PlayerSleepTest, TheKeyThatLayDownMustBeReleasedFirst) {
	add_floor(0, -28, 0);
	add_player(Vector3(0, 0, -28));
	step(5);
	sky->time_of_day = 0.9f;
	press(KEY_E);
	step(1);
	player->start_sleep(Vector3(0, 0.5f, -28), 0.0f);
	step(150);
	EXPECT_TRUE(player->get_is_sleeping());
	player->stop_sleep();

	sky->time_of_day = 0.9f;
	player->start_sleep(Vector3(0, 0.5f, -28), 0.0f);
	press(KEY_E, false);
	step(2);
	press(KEY_E);
	step(28);
	EXPECT_TRUE(player->get_is_sleeping()) << "at 0.5 s";
	press(KEY_E, false);
	step(12);
	press(KEY_E);
	step(1);
	EXPECT_FALSE(player->get_is_sleeping()) << "at 0.7 s";
	EXPECT_EQ(sky->time_of_day, 0.9f);
}
