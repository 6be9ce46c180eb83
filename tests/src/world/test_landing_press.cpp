#include "entities/player/player.h"
#include "test_support.h"
#include "world/landing_press.h"

#include <godot_cpp/classes/character_body3d.hpp>
#include <godot_cpp/core/memory.hpp>

#include <gtest/gtest.h>

using namespace godot;

using LandingPressTest = GameTest;

// The grass reads a landing through the fields the player lent it: the live fields while the player
// lives, nothing once it is freed (a freed player's fields would be read after their memory is gone).
TEST_F(LandingPressTest, APlayerLendsItsLiveFieldsUntilItIsFreed) {
	Player *player = memnew(Player);
	const LandingPress *press = find_landing_press(player);
	ASSERT_NE(press, nullptr);
	player->landing_trample_time = 0.25;
	player->landing_position = Vector3(3, 0.5f, -2);
	EXPECT_EQ(*press->time_left, 0.25);
	EXPECT_EQ(*press->position, Vector3(3, 0.5f, -2));

	// Another walker, a farm animal's body, lends nothing.
	CharacterBody3D *other = memnew(CharacterBody3D);
	EXPECT_EQ(find_landing_press(other), nullptr);
	memdelete(other);

	const Node *freed = player;
	memdelete(player);
	EXPECT_EQ(find_landing_press(freed), nullptr);
}
