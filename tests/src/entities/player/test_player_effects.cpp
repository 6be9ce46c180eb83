/*
 * Checks the effects attached to the player: skates, propeller, bubbles, breath and glow trail.
 * The tests set the place, sky or mushrooms through the fixture, advance frames with step, then
 * read the effect's nodes and timers. Frame counts stand for time at 60 steps to the second, so
 * the numbers of steps are chosen to land on one side of a limit.
 */
#include "entities/player_fixture.h"

#include <godot_cpp/classes/cpu_particles3d.hpp>
#include <godot_cpp/classes/global_constants.hpp>

using namespace godot;

class PlayerEffectsTest : public PlayerInWorldTest {};

TEST_F(PlayerEffectsTest, BuiltAtReadyHiddenOrIdle) {
	add_player(Vector3(0, 0, -28));
	ASSERT_NE(player->skate_shoes, nullptr);
	EXPECT_EQ(player->skate_shoes->get_parent(), player->model);
	EXPECT_FALSE(player->skate_shoes->is_visible());
	EXPECT_EQ(player->skate_shoes->get_child_count(), 16);
	ASSERT_NE(player->swim_propeller, nullptr);
	EXPECT_FALSE(player->swim_propeller->is_visible());
	EXPECT_EQ(player->swim_propeller->get_position(), Vector3(0, -0.12f, 0));
	ASSERT_NE(player->propeller_blades, nullptr);
	EXPECT_EQ(player->propeller_blades->get_child_count(), 3);
	ASSERT_NE(player->swim_bubbles, nullptr);
	EXPECT_FALSE(player->swim_bubbles->is_emitting());
	EXPECT_EQ(player->swim_bubbles->get_amount(), 28);
	ASSERT_NE(player->breath, nullptr);
	EXPECT_FALSE(player->breath->is_emitting());
	EXPECT_TRUE(player->breath->get_one_shot());
	// The glow trail waits for its first mushroom.
	EXPECT_EQ(player->glow_trail, nullptr);
}

TEST_F(PlayerEffectsTest, BubblesOnlyWhileTheSwimmerMoves) {
	add_player(Vector3(16, -2.5f, 56));
	step(30);
	ASSERT_TRUE(player->is_swimming);
	EXPECT_TRUE(player->swim_propeller->is_visible());
	// Sinking to a float, then still: no bubbles.
	step(120);
	EXPECT_FALSE(player->swim_bubbles->is_emitting());
	// Holding space sets the floating swimmer moving again, which starts the bubbles.
	press(KEY_SPACE);
	step(10);
	EXPECT_TRUE(player->swim_bubbles->is_emitting());
	EXPECT_TRUE(player->swim_bubbles->get_global_position().is_equal_approx(player->swim_propeller->get_global_position()));
}

TEST_F(PlayerEffectsTest, BreathPuffsWhenColdAtOnceAndThenEveryTwoSeconds) {
	add_floor(0, -28, 0);
	add_player(Vector3(0, 0, -28));
	sky->time_of_day = 0.5f;
	step(30);
	// The breath is a one-shot emitter, so a puff shows as one more restart.
	EXPECT_EQ(player->breath->_standin_get_restart_count(), 0u);
	// A snowy noon is cold enough.
	sky->snow_amount = 0.5f;
	step(1);
	EXPECT_EQ(player->breath->_standin_get_restart_count(), 1u);
	EXPECT_NEAR(player->breath->get_global_position().y, 1.42f, 0.01f);
	EXPECT_GE(player->breath_timer, 1.85f);
	EXPECT_LE(player->breath_timer, 2.35f);
	// 150 steps are 2.5 s: longer than the longest wait of 2.35 s, but shorter than two of the
	// shortest, 3.7 s, so exactly one puff is added.
	step(150);
	EXPECT_EQ(player->breath->_standin_get_restart_count(), 2u);
	// Summer nights too.
	sky->snow_amount = 0.0f;
	step(1);
	// A warm step clears the timer, so the next cold step puffs at once.
	EXPECT_EQ(player->breath_timer, 0.0f);
	sky->time_of_day = 0.0f;
	step(1);
	EXPECT_EQ(player->breath->_standin_get_restart_count(), 3u);
}

TEST_F(PlayerEffectsTest, GlowTrailStaysFiveSecondsAfterTheLastMushroom) {
	add_floor(0, -28, 0);
	add_player(Vector3(0, 0, -28));
	terrain->mushroom_spots.push_back(Vector3(1, 0, -28));
	step(2);
	ASSERT_NE(player->glow_trail, nullptr);
	EXPECT_TRUE(player->glow_trail->is_emitting());
	EXPECT_EQ(player->glow_trail->get_amount(), 4);
	terrain->mushroom_spots.clear();
	// 295 steps are 4.92 s and the ten after them make 5.08 s, so the two checks lie on either
	// side of five seconds.
	step(295);
	EXPECT_TRUE(player->glow_trail->is_emitting());
	step(10);
	EXPECT_FALSE(player->glow_trail->is_emitting());
}
