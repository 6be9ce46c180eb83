#include "entities/player/player.h"
#include "systems/fishing_system.h"
#include "systems/pause_menu.h"
#include "world/sky_cycle.h"

#include <godot_cpp/classes/button.hpp>
#include <godot_cpp/classes/label.hpp>
#include <godot_cpp/classes/label3d.hpp>

#include "test_support.h"

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

using namespace godot;

namespace {

// UTF-8 read as Latin-1: a lead byte (0xC2 to 0xF4) turns into "Â", "ä", "é" and the like, and the
// continuation byte after it into a character of U+0080 to U+00BF ("·", "¸", a control character).
bool looks_like_mojibake(const String &p_text) {
	for (int64_t i = 0; i + 1 < p_text.length(); i++) {
		const char32_t lead = p_text[i];
		const char32_t next = p_text[i + 1];
		if (lead >= 0xC2 && lead <= 0xF4 && next >= 0x80 && next <= 0xBF) {
			return true;
		}
	}
	return false;
}

} // namespace

TEST(MojibakeTest, TellsLatin1ReadUtf8FromRealText) {
	struct Case {
		String text;
		bool mojibake;
	};
	const Case cases[] = {
		{ String("T O V R Y    \xC2\xB7    U P D A T E"), true },
		{ String("\xE4\xBB\x8A\xE6\x97\xA5"), true },
		{ String("\xC3\xA9t\xC3\xA9"), true },
		{ String::utf8("T O V R Y    ·    U P D A T E"), false },
		{ String::utf8("今日待办 · 第 1 天"), false },
		{ String::utf8("café · 🏡 家园 ✓"), false },
		{ String("plain ASCII"), false },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(looks_like_mojibake(c.text), c.mojibake) << u8(c.text);
	}
}

// The main scene as the host runs it, with the update letter's preview shown, and every screen a player
// can open opened once: every text on a label, a button, a 3D label, a tooltip or an object's prompt
// reads as the game wrote it.
class ScreenTextTest : public GameTest {
protected:
	Node *main = nullptr;
	// Each garbled text once, with the first moment it was seen at.
	std::map<std::string, std::string> garbled;

	void SetUp() override {
		GameTest::SetUp();
		setenv("VELMO_SHOW_UPDATE", "1", 1);
		main = add_main_scene();
		ASSERT_NE(main, nullptr);
		tree_->step(3);
	}

	void TearDown() override {
		unsetenv("VELMO_SHOW_UPDATE");
		GameTest::TearDown();
	}

	template <class T>
	T *node(const char *p_path) const {
		return Object::cast_to<T>(main->get_node_or_null(NodePath(p_path)));
	}

	void check(const char *p_moment, Node *p_node, const char *p_what, const String &p_text) {
		if (looks_like_mojibake(p_text)) {
			garbled.emplace(u8(String(p_node->get_path())) + " " + p_what + " \"" + u8(p_text) + "\"", p_moment);
		}
	}

	// Every text of the whole tree at this moment.
	void scan(const char *p_moment) {
		std::vector<Node *> stack = { tree_->root() };
		while (!stack.empty()) {
			Node *n = stack.back();
			stack.pop_back();
			if (Label *label = Object::cast_to<Label>(n)) {
				check(p_moment, n, "text", label->get_text());
			} else if (Button *button = Object::cast_to<Button>(n)) {
				check(p_moment, n, "text", button->get_text());
			} else if (Label3D *label3d = Object::cast_to<Label3D>(n)) {
				check(p_moment, n, "text", label3d->get_text());
			}
			if (Control *control = Object::cast_to<Control>(n)) {
				check(p_moment, n, "tooltip", control->get_tooltip_text());
			}
			if (n->has_method("get_prompt")) {
				check(p_moment, n, "prompt", n->call("get_prompt"));
			}
			for (int i = n->get_child_count() - 1; i >= 0; i--) {
				stack.push_back(n->get_child(i));
			}
		}
	}
};

TEST_F(ScreenTextTest, EveryScreenReadsAsWritten) {
	Player *player = node<Player>("Player");
	ASSERT_NE(player, nullptr);
	Control *letter = node<Control>("UpdateManager/UpdateDialogRoot");
	ASSERT_NE(letter, nullptr);
	EXPECT_TRUE(letter->is_visible());
	scan("after READY");

	player->toggle_help();
	tree_->step(1);
	EXPECT_TRUE(player->is_help_open);
	scan("help");
	player->toggle_help();
	player->toggle_map();
	tree_->step(1);
	EXPECT_TRUE(player->is_map_open);
	scan("map");
	player->toggle_map();
	player->toggle_album();
	EXPECT_TRUE(player->is_album_open);
	scan("album");
	player->close_album();
	player->toggle_debug_overlay();
	player->set_costume(1);
	tree_->step(15);
	scan("debug overlay and costume");
	player->toggle_debug_overlay();

	FishingSystem *fishing = node<FishingSystem>("FishingSystem");
	ASSERT_NE(fishing, nullptr);
	fishing->open_book();
	EXPECT_TRUE(fishing->book_open);
	scan("fishing book");

	PauseMenu *pause = node<PauseMenu>("PauseMenu");
	ASSERT_NE(pause, nullptr);
	pause->toggle();
	EXPECT_TRUE(pause->get_is_open());
	scan("pause menu");
	pause->toggle();

	Node *mailbox = main->get_node_or_null(NodePath("Homestead/Mailbox"));
	ASSERT_NE(mailbox, nullptr);
	mailbox->call("interact", Vector3());
	Node *director = main->get_node_or_null(NodePath("GameDirector"));
	ASSERT_NE(director, nullptr);
	director->call("on_berry_picked");
	SkyCycle *sky = node<SkyCycle>("SkyCycle");
	ASSERT_NE(sky, nullptr);
	sky->set_day_count(2);
	tree_->step(2);
	scan("letter, a berry and a new day");

	player->start_sleep(player->get_global_position(), 0.0f);
	tree_->step(30);
	EXPECT_TRUE(player->get_is_sleeping());
	scan("asleep");

	for (const auto &[text, moment] : garbled) {
		ADD_FAILURE() << moment << ": " << text;
	}
}
