/*
 * Takes a player into a hammock and out again with key presses, checking the lying pose, the hint
 * and the number of director calls. The hammock refuses a player who is boating, in photo mode or
 * seated. Once taken, it holds the player until E is released and pressed again.
 */
#include "props/hammock.h"
#include "props/todo_prop_fixture.h"
#include "wildlife_test_support.h"

#include <godot_cpp/classes/global_constants.hpp>

using namespace godot;

TEST_F(TodoPropTest, TheHammockTakesThePlayerAndAFreshEPutsThemDown) {
	add_floor(0, 0, 0.0f);
	add_player(Vector3(0, 0, 1.5f));
	director = add_director_probe(scene_root());
	Hammock *hammock = add_prop<Hammock>("Hammock", Vector3(0, 0, 0));
	step(2);
	EXPECT_EQ(hammock->get_prompt(), String::utf8("按 E 躺进吊床"));

	const struct {
		const char *name;
		bool boating, photo, sitting;
	} refusals[] = { { "boating", true, false, false }, { "photo mode", false, true, false }, { "seated", false, false, true } };
	for (const auto &row : refusals) {
		// All three flags are written for each row, so a refusal can come only from the one the
		// row sets.
		player->is_boating = row.boating;
		player->photo_mode = row.photo;
		player->is_sitting = row.sitting;
		hammock->interact(Vector3());
		EXPECT_FALSE(hammock->is_ridden()) << row.name;
	}
	// The last row leaves the player seated, which would make the hammock refuse the key press
	// below.
	player->is_boating = player->photo_mode = player->is_sitting = false;
	EXPECT_EQ(director->count("on_hammock_lay"), 0);

	// Lying down by the player's own scan and the E key.
	press(KEY_E);
	step(2);
	ASSERT_TRUE(hammock->is_ridden());
	EXPECT_TRUE(player->is_lying);
	EXPECT_FLOAT_EQ(player->lie_yaw, static_cast<float>(Math_PI) / 2.0f);
	EXPECT_TRUE(player->lie_position.is_equal_approx(hammock->get_fabric_pos() + Vector3(0, 0.1f, 0)));
	EXPECT_EQ(director->count("on_hammock_lay"), 1);
	ASSERT_EQ(director->hints.size(), 1u);
	EXPECT_EQ(director->hints[0].first, String::utf8("吊床轻轻晃 · 再按 E 下来"));
	EXPECT_FLOAT_EQ(director->hints[0].second, 3.0f);
	EXPECT_EQ(hammock->get_prompt(), String());
	// A second interact while the player lies there is ignored, so the director's count stays at
	// one.
	hammock->interact(Vector3());
	EXPECT_EQ(director->count("on_hammock_lay"), 1);

	// Holding E keeps the player lying; the "interact" action alone does nothing.
	step(30);
	// If a held key counted, the press that laid the player down would also put them out again.
	EXPECT_TRUE(player->is_lying);
	press(KEY_E, false);
	standin::input_action("interact", true);
	step(3);
	standin::input_action("interact", false);
	EXPECT_TRUE(player->is_lying);
	press(KEY_E);
	step(1);
	EXPECT_FALSE(hammock->is_ridden());
	EXPECT_FALSE(player->is_lying);
	EXPECT_TRUE(player->get_global_position().is_equal_approx(hammock->get_global_position() + Vector3(0, 0.02f, 1.4f)));
	// E is still down at this point. The cooldown keeps the player's scan from using that same
	// press to lie straight down again, which the frames below confirm.
	EXPECT_FLOAT_EQ(player->interact_cooldown, 0.4f);
	step(20);
	EXPECT_FALSE(hammock->is_ridden());
	EXPECT_EQ(director->count("on_hammock_lay"), 1);
}
