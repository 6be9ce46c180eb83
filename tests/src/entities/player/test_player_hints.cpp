/*
 * Checks the hints the player sends to a scene node named GameDirector. A probe under that name
 * records the text and duration of each call, and the tests step the world and then read the list.
 * Since the probe joins the scene only when a test asks for it, a hint can also be followed while
 * nobody is there to take it.
 */
#include "entities/player_fixture.h"

#include <godot_cpp/classes/global_constants.hpp>
#include <godot_cpp/core/class_db.hpp>

#include <vector>

using namespace godot;

namespace godot {

// Stands in for the director: keeps every hint it is sent.
class ProbeDirector : public Node {
	GDCLASS(ProbeDirector, Node)

protected:
	static void _bind_methods() {
		ClassDB::bind_method(D_METHOD("flash_hint", "text", "seconds"), &ProbeDirector::flash_hint);
	}

public:
	std::vector<std::pair<String, float>> hints;
	void flash_hint(const String &p_text, float p_seconds) { hints.emplace_back(p_text, p_seconds); }
};

} // namespace godot

class PlayerHintsTest : public PlayerInWorldTest {
protected:
	ProbeDirector *director = nullptr;

	void SetUp() override {
		PlayerInWorldTest::SetUp();
		// Class registration lasts for the whole process while SetUp runs before each test, hence
		// the static flag.
		static bool registered = false;
		if (!registered) {
			registered = true;
			ClassDB::register_class<ProbeDirector>();
		}
	}
	void add_director() {
		director = memnew(ProbeDirector);
		director->set_name("GameDirector");
		scene_root()->add_child(director);
	}
};

TEST_F(PlayerHintsTest, TheSwimHintComesOnceAndWaitsForTheDirector) {
	add_floor(16, 30, 0.5f);
	add_player(Vector3(16, 0.5f, 30));
	step(2);
	// Into deep water without a director: the splash, but the hint stays owed.
	player->set_global_position(Vector3(16, -2.5f, 56));
	step(2);
	ASSERT_TRUE(player->is_swimming);
	EXPECT_FALSE(player->swim_hint_shown);
	EXPECT_EQ(player->steps_player->get_stream(), player->land_wet_sound);

	add_director();
	// Two dives with the director present: the first pays the owed hint, the second must add none.
	// Going ashore in between makes the second a fresh entry into the water.
	for (int dive = 0; dive < 2; dive++) {
		player->set_global_position(Vector3(16, 0.5f, 30));
		step(3);
		EXPECT_FALSE(player->is_swimming);
		player->set_global_position(Vector3(16, -2.5f, 56));
		step(2);
	}
	ASSERT_EQ(director->hints.size(), 1u);
	EXPECT_EQ(director->hints[0].first, String::utf8("空格 上浮 · Ctrl 下潜 · 身体会自动横过来"));
	EXPECT_FLOAT_EQ(director->hints[0].second, 4.0f);
	EXPECT_TRUE(player->swim_hint_shown);
}

TEST_F(PlayerHintsTest, PadConnectionAndLossAreAnnouncedAtTheHalfSecondPoll) {
	add_director();
	standin::input_joy_connect(3);
	add_floor(0, -28, 0);
	add_player(Vector3(0, 0, -28));
	step(1);
	ASSERT_EQ(director->hints.size(), 1u);
	EXPECT_EQ(director->hints[0].first, String::utf8("手柄已连接 · 左摇杆走 · 右摇杆看 · A 互动 · B 跳 · X 滚 · Y 烟花"));
	EXPECT_FLOAT_EQ(director->hints[0].second, 3.4f);
	EXPECT_EQ(player->get_pad_device(), 3);

	standin::input_joy_disconnect(3);
	// Ten ticks are about 0.17 s, so the loss is not noticed yet; 25 more make 0.58 s, past the
	// half-second poll.
	step(10);
	EXPECT_TRUE(player->get_pad_connected());
	step(25);
	EXPECT_FALSE(player->get_pad_connected());
	ASSERT_EQ(director->hints.size(), 2u);
	EXPECT_EQ(director->hints[1].first, String::utf8("手柄已断开 · 改用键盘鼠标"));
}
