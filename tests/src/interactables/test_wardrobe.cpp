/*
 * Presses the wardrobe's key and checks that its costume index, the player's costume and the
 * prompt move together. The wardrobe is added inside each test and not in a shared set-up, so one
 * test can put a player in the world first and the other can leave the player out.
 */
#include "entities/player_fixture.h"

#include "interactables/wardrobe.h"

#include <godot_cpp/classes/audio_stream_player.hpp>
#include <godot_cpp/core/math.hpp>

using namespace godot;

class WardrobeTest : public PlayerInWorldTest {
protected:
	Wardrobe *wardrobe = nullptr;

	void add_wardrobe() {
		wardrobe = memnew(Wardrobe);
		wardrobe->set_name("Wardrobe");
		wardrobe->set_position(Vector3(10, 0.35f, 6));
		wardrobe->set_rotation(Vector3(0, float(Math_PI) * 0.5f, 0));
		scene_root()->add_child(wardrobe);
	}
	static String prompt_for(const char *p_name) { return String::utf8("按 E 更衣 [当前: ") + String::utf8(p_name) + String::utf8("] (按 E 切换)"); }
};

TEST_F(WardrobeTest, PressesCycleTheFourCostumes) {
	add_player(Vector3(10, 0.35f, 8));
	hold_still(player);
	add_wardrobe();
	EXPECT_TRUE(wardrobe->is_in_group("interactables"));
	EXPECT_NE(wardrobe->get_node_or_null(NodePath("Body/Collision")), nullptr);
	// Its reach point is along world +z whatever the wardrobe's turn.
	EXPECT_TRUE(wardrobe->get_interact_pos().is_equal_approx(Vector3(10, 1.35f, 6.28f)));
	EXPECT_FLOAT_EQ(wardrobe->get_interact_distance(), 2.0f);
	EXPECT_EQ(wardrobe->get_prompt(), prompt_for("经典探险便服"));
	const char *const names[] = { "ZabroQuimbo火腿肠", "Zabro甜玉米火腿肠", "Vorla黑椒牛肉肠", "经典探险便服" };
	for (int press = 0; press < 4; press++) {
		// Silenced before the press, so that a playing voice afterwards proves this press started
		// it and not the one before.
		if (player->ui_voice) {
			player->ui_voice->stop();
		}
		wardrobe->interact(Vector3());
		// The index wraps at four: press 0 gives 1 and names[0], press 3 gives (3 + 1) % 4 = 0,
		// the costume the wardrobe began with.
		EXPECT_EQ(wardrobe->get_costume(), (press + 1) % 4);
		EXPECT_EQ(player->get_costume(), (press + 1) % 4);
		EXPECT_EQ(wardrobe->get_prompt(), prompt_for(names[press])) << press;
		if (player->ui_voice && player->ui_back_sound.is_valid()) {
			EXPECT_TRUE(player->ui_voice->is_playing());
			EXPECT_EQ(player->ui_voice->get_stream(), player->ui_back_sound);
		}
	}
}

TEST_F(WardrobeTest, WithoutAPlayerOnlyTheIndexMoves) {
	add_wardrobe();
	wardrobe->interact(Vector3());
	EXPECT_EQ(wardrobe->get_costume(), 1);
	EXPECT_EQ(wardrobe->get_prompt(), prompt_for("ZabroQuimbo火腿肠"));
}
