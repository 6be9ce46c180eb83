/*
 * Covers a mailbox that offers one letter a day, from the choice of text to the prompt, the flag
 * and the snow on top. The sky supplies the day and the snow, a frame step lets the mailbox notice
 * changes, and interact() opens or folds the letter. The last test puts the mailbox beside a music
 * box and a hammock under a real GameDirector, to check that repeated use does not count a daily
 * task twice.
 */
#include "props/hammock.h"
#include "props/mailbox.h"
#include "props/music_box.h"
#include "props/todo_prop_fixture.h"
#include "systems/game_director.h"
#include "wildlife_test_support.h"

#include <godot_cpp/classes/global_constants.hpp>

using namespace godot;

TEST_F(TodoPropTest, TheLetterLineComesFromTheDayAndTheWeather) {
	// The rows fit 7 * day + 3 * weather wrapped into 0 to 7. Day 3 with weather 4 gives 33, so
	// row 1; day -1 gives -7, which must wrap up to 1 and not stay negative. At the extreme days
	// the product no longer fits in 32 bits, hence the int64_t inputs.
	const struct {
		int64_t day, weather;
		int row;
	} cases[] = {
		{ 1, 0, 7 },
		{ 2, 0, 6 },
		{ 3, 4, 1 },
		{ -1, 0, 1 },
		{ -7, 0, 7 },
		{ -2, -1, 7 },
		{ 2147483647, 4, 5 },
		{ -2147483648LL, 4, 4 },
		{ 2147483647, 2147483647, 6 },
	};
	for (const auto &row : cases) {
		EXPECT_EQ(Mailbox::letter_row(row.day, row.weather), row.row) << row.day << " " << row.weather;
	}
	const String first = Mailbox::letter_text(1, 0);
	EXPECT_EQ(first, String::utf8("见字如面。\n\n湖边的风把风筝线吹得嗡嗡响。记得收线，也记得抬头。\n\n今天也慢慢过。"));
	// Day 100 has its own letter, which the weather must not change.
	for (int weather = 0; weather <= 4; weather++) {
		EXPECT_EQ(Mailbox::letter_text(100, weather), String::utf8("见字如面。\n\n第一百封信。湖还在，屋子还在，火堆也还亮着。\n\n你从第一颗浆果走到今天，慢一点也没关系。\n\n往后的日子，也请多多关照。\n\n今天也慢慢过。"));
	}
}

TEST_F(TodoPropTest, OneLetterADayReadOnceAndTheFlagTipsDown) {
	add_sky();
	sky->day_count = 5;
	director = add_director_probe(scene_root());
	add_player(Vector3(0, 0, 1), false);
	hold_still(player);
	Mailbox *mailbox = add_prop<Mailbox>("Mailbox", Vector3(), add_homestead());
	step(1);
	EXPECT_EQ(mailbox->get_letter_day(), 5);
	EXPECT_FALSE(mailbox->get_read_today());
	EXPECT_TRUE(mailbox->envelope->is_visible());
	EXPECT_EQ(mailbox->get_prompt(), String::utf8("按 E 读信"));

	mailbox->interact(Vector3());
	EXPECT_TRUE(mailbox->get_ui_open());
	EXPECT_TRUE(mailbox->letter_root->is_visible());
	EXPECT_EQ(mailbox->title_label->get_text(), String::utf8("湖畔来信 · 第 5 天"));
	EXPECT_EQ(mailbox->body_label->get_text(), Mailbox::letter_text(5, 0));
	EXPECT_TRUE(mailbox->paper_voice->is_playing());
	EXPECT_EQ(director->count("on_letter_read"), 1);
	EXPECT_EQ(mailbox->get_prompt(), String::utf8("按 E 收起信"));

	// 3.2 m away keeps the letter open; 3.3 m folds it up.
	player->set_global_position(Vector3(0, 0, 3.2f));
	step(1);
	EXPECT_TRUE(mailbox->get_ui_open());
	player->set_global_position(Vector3(0, 0, 3.3f));
	step(1);
	EXPECT_FALSE(mailbox->get_ui_open());
	EXPECT_FALSE(mailbox->letter_root->is_visible());
	EXPECT_EQ(mailbox->get_prompt(), String::utf8("按 E 看看空信箱"));

	// Once read, the box answers with a hint in place of the letter, and the director's count
	// stays at one.
	mailbox->interact(Vector3());
	EXPECT_FALSE(mailbox->get_ui_open());
	ASSERT_EQ(director->hints.size(), 1u);
	EXPECT_EQ(director->hints[0].first, String::utf8("信箱空了 · 明天再来吧"));
	EXPECT_FLOAT_EQ(director->hints[0].second, 2.4f);
	EXPECT_EQ(director->count("on_letter_read"), 1);
	// The flag eases toward its angle over many frames, so it gets two seconds to settle before
	// the comparison.
	step(120);
	EXPECT_NEAR(mailbox->flag->get_rotation().z, -1.15f, 0.01f);

	// A new day alone refills the box: the envelope and the prompt are back after one frame, while
	// the flag takes its time to rise.
	sky->day_count = 6;
	step(1);
	EXPECT_TRUE(mailbox->envelope->is_visible());
	EXPECT_EQ(mailbox->get_prompt(), String::utf8("按 E 读信"));
	step(120);
	EXPECT_NEAR(mailbox->flag->get_rotation().z, 0.0f, 0.01f);

	// A restored read day of today empties the box again.
	mailbox->set_read_day(6);
	// No frame runs after set_read_day(), so the prompt has to follow the restored day directly.
	EXPECT_EQ(mailbox->get_prompt(), String::utf8("按 E 看看空信箱"));
}

TEST_F(TodoPropTest, SnowDriftsAndAMailboxWithoutASky) {
	Node3D *homestead = add_homestead();
	Mailbox *lonely = add_prop<Mailbox>("Mailbox", Vector3(), homestead);
	step(1);
	EXPECT_FALSE(lonely->snow_drifts->is_visible());
	lonely->interact(Vector3());
	// With no sky to ask, the mailbox falls back to day 1 and weather 0.
	EXPECT_EQ(lonely->title_label->get_text(), String::utf8("湖畔来信 · 第 1 天"));
	EXPECT_EQ(lonely->body_label->get_text(), Mailbox::letter_text(1, 0));
	lonely->queue_free();
	// queue_free() takes effect at the end of a frame, so this step removes the first mailbox
	// before another of the same name is added.
	step(1);

	add_sky();
	Mailbox *mailbox = add_prop<Mailbox>("Mailbox", Vector3(), homestead);
	sky->snow_amount = 0.2f;
	step(1);
	EXPECT_FALSE(mailbox->snow_drifts->is_visible());
	sky->snow_amount = 0.21f;
	step(1);
	EXPECT_TRUE(mailbox->snow_drifts->is_visible());
	// Drifts show only above 0.2. Their height at 0.21 matches 0.35 + 0.65 * 0.21 = 0.4865.
	EXPECT_NEAR(mailbox->snow_drifts->get_scale().y, 0.4865f, 1e-5f);
}

TEST_F(TodoPropTest, EachUseCountsItsTaskOnceInTheDailyList) {
	add_floor(0, 0, 0.0f);
	add_player(Vector3(6, 0, 6));
	hold_still(player);
	GameDirector *real = memnew(GameDirector);
	real->set_name("GameDirector");
	scene_root()->add_child(real);
	real->apply_daily_serial("2;15,0,1;19,0,1;22,0,1");
	MusicBox *box = add_prop<MusicBox>("MusicBox", Vector3(2, 0, 0));
	Mailbox *mailbox = add_prop<Mailbox>("Mailbox", Vector3(), add_homestead());
	Hammock *hammock = add_prop<Hammock>("Hammock", Vector3(-3, 0, 0));
	step(1);
	for (int round = 0; round < 2; round++) {
		box->interact(Vector3());
		box->interact(Vector3());
		// The player stands well beyond reading distance, so the letter is opened and folded
		// within the same frame, before a step could close it.
		mailbox->interact(Vector3());
		mailbox->interact(Vector3());
		hammock->interact(Vector3());
		step(1);
		// The hammock leaves the player lying down; clearing the flag by hand lets the next round
		// start with the player up.
		player->is_lying = false;
		step(1);
	}
	// Two rounds of use move the middle number of each entry from 0 to 1 and no further.
	EXPECT_EQ(std::string(real->get_daily_serial().utf8().get_data()), "2;15,1,1;19,1,1;22,1,1");
	EXPECT_TRUE(real->is_done());
}
