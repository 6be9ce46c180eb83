/*
 * Tests tasting at the honey stand and the weather that lets the bees out. One test calls interact
 * directly and follows the jar's tilt frame by frame, then goes through time, rain and snow
 * limits. The other reaches the same method through the player and the key, which shows that the
 * stand can be found as a target.
 */
#include "props/honey_stand.h"
#include "props/usable_prop_fixture.h"

#include <godot_cpp/classes/global_constants.hpp>

#include <cmath>

using namespace godot;

TEST_F(UsablePropTest, HoneyTastingTipsTheJarAndTheBeesKeepToFairDays) {
	add_director();
	add_sky();
	HoneyStand *stand = add_prop<HoneyStand>("HoneyStand", Vector3(2, 0, 2), Vector3(0, 2, 0));
	// The yaw of 2 passed in ends up as 0.9.
	EXPECT_FLOAT_EQ(yaw_of(stand), 0.9f);
	EXPECT_EQ(stand->get_interact_pos(), stand->get_global_position() + Vector3(0, 0.85f, 0));
	stand->call("interact", Vector3());
	EXPECT_EQ(last_hint(), String::utf8("一勺蜂蜜 · 有野花、阳光和一点木头烟味"));
	EXPECT_FLOAT_EQ(last_seconds(), 2.8f);
	frames(1);
	EXPECT_NEAR(stand->jar->get_rotation().z, -(0.5f - 1.4f / 60.0f), 1e-5f);
	// The tilt starts at 0.5 and loses 1.4 a second, so 11 frames leave about 0.243.
	frames(10);
	EXPECT_NEAR(stand->jar->get_rotation().z, -(0.5f - 11.0f * 1.4f / 60.0f), 1e-4f);
	stand->call("interact", Vector3());
	// A second taste resets the tilt to 0.5; it does not add to what is left.
	EXPECT_FLOAT_EQ(stand->tilt, 0.5f);
	frames(30);
	EXPECT_EQ(stand->jar->get_rotation().z, 0.0f);
	EXPECT_EQ(int(stand->call("get_tastes")), 2);

	struct Case {
		float time, rain, snow;
		bool out;
	};
	// Time must lie strictly between 0.3 and 0.7, rain below 0.4 and snow below 0.1. Each limit is
	// tried with the other values fair.
	const Case cases[] = {
		{ 0.5f, 0.0f, 0.0f, true },
		{ 0.3f, 0.0f, 0.0f, false },
		{ 0.7f, 0.0f, 0.0f, false },
		{ 0.3001f, 0.0f, 0.0f, true },
		{ 0.6999f, 0.0f, 0.0f, true },
		{ 0.5f, 0.4f, 0.0f, false },
		{ 0.5f, 0.3999f, 0.0f, true },
		{ 0.5f, 0.0f, 0.1f, false },
		{ 0.5f, 0.0f, 0.0999f, true },
	};
	for (const Case &c : cases) {
		sky->time_of_day = c.time;
		sky->rain_amount = c.rain;
		sky->snow_amount = c.snow;
		frames(1);
		EXPECT_EQ(bool(stand->call("get_bees_visible")), c.out) << c.time << " " << c.rain << " " << c.snow;
		EXPECT_EQ(stand->bees[1]->is_visible(), c.out);
	}
	// Out: each bee circles its own path above the comb.
	sky->time_of_day = 0.5f;
	sky->rain_amount = 0.0f;
	sky->snow_amount = 0.0f;
	frames(1);
	const float t = stand->time;
	const float a = 2.3f * t + 2.2f;
	EXPECT_NEAR(stand->bees[1]->get_position().x, 0.18f + 0.14f * std::cos(a), 1e-4f);
	EXPECT_NEAR(stand->bees[1]->get_position().y, 0.93f + 0.06f * std::sin(2.4f * a), 1e-4f);
}

TEST_F(UsablePropTest, ThePlayerUsesThePropWithTheInteractKey) {
	add_floor(0, 0, 0);
	add_director();
	HoneyStand *stand = add_prop<HoneyStand>("HoneyStand", Vector3(0, 0, -1.2f));
	add_player(Vector3(0, 0, 0));
	// The player needs frames to pick its target before the key goes down.
	frames(2);
	EXPECT_EQ(player->interact_target, stand);
	press(KEY_E);
	frames(1);
	press(KEY_E, false);
	frames(1);
	EXPECT_EQ(stand->get_tastes(), 1);
	EXPECT_EQ(last_hint(), String::utf8("一勺蜂蜜 · 有野花、阳光和一点木头烟味"));
}
