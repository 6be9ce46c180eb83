/*
 * Sets the sky's hour, rain and snow and checks which chalk note the board picks, then reads the
 * board through interact(). The note is refreshed both by frames and by a reading, and the hint is
 * the same text joined onto one line. Without a sky the board keeps to its opening text.
 */
#include "props/menu_board.h"
#include "props/usable_prop_fixture.h"

#include <godot_cpp/classes/global_constants.hpp>

#include <cmath>

using namespace godot;

TEST_F(UsablePropTest, TheMenuBoardNoteFollowsTheWeatherAndTheHour) {
	add_director();
	MenuBoard *board = add_prop<MenuBoard>("MenuBoard", Vector3(), Vector3(0, 1, 0));
	EXPECT_FLOAT_EQ(yaw_of(board), 2.7f);
	frames(2);
	// Before a sky exists the stored note is empty, although the chalk already shows the opening
	// text.
	EXPECT_TRUE(board->get_note().is_empty());
	EXPECT_EQ(board->chalk_text->get_text(), String::utf8("今日出炉\n蜂蜜面包"));
	add_sky();

	struct Case {
		float time, rain, snow;
		const char *note;
	};
	// Snow above 0.35 wins over rain above 0.35, and rain wins over the hour. In dry weather the
	// daytime note covers 0.33 to 0.7 with both ends included, so 0.3299 is morning and 0.7001 is
	// evening.
	const Case cases[] = {
		{ 0.5f, 0.9f, 0.36f, "落雪了\n炉边留一杯热茶" },
		{ 0.5f, 0.9f, 0.35f, "今日有雨\n面包炉照常生火" },
		{ 0.5f, 0.35f, 0.0f, "今日出炉\n蜂蜜面包与热牛奶" },
		{ 0.33f, 0.0f, 0.0f, "今日出炉\n蜂蜜面包与热牛奶" },
		{ 0.7f, 0.0f, 0.0f, "今日出炉\n蜂蜜面包与热牛奶" },
		{ 0.3299f, 0.0f, 0.0f, "早安\n第一炉面包刚出炉" },
		{ 0.7001f, 0.0f, 0.0f, "晚炉\n给晚归的人留一块" },
	};
	for (const Case &c : cases) {
		sky->time_of_day = c.time;
		sky->rain_amount = c.rain;
		sky->snow_amount = c.snow;
		frames(1);
		EXPECT_EQ(board->get_note(), String::utf8(c.note)) << c.time << " " << c.rain << " " << c.snow;
		EXPECT_EQ(board->chalk_text->get_text(), String::utf8(c.note));
		EXPECT_EQ(board->snow_cap->is_visible(), c.snow > 0.35f);
	}
	sky->time_of_day = 0.3f;
	sky->rain_amount = 0.0f;
	sky->snow_amount = 0.0f;
	// No frame has run since the hour changed, so the reading itself must pick the morning note
	// and not repeat the evening one.
	board->call("interact", Vector3());
	EXPECT_EQ(last_hint(), String::utf8("早安 · 第一炉面包刚出炉"));
	EXPECT_FLOAT_EQ(last_seconds(), 3.0f);
	board->call("interact", Vector3());
	EXPECT_EQ(int(board->call("get_reads")), 2);
	EXPECT_NEAR(board->chalk_text->get_rotation().x, -0.12f, 1e-6f);
	EXPECT_NEAR(board->chalk_text->get_rotation().y, 0.006f * std::sin(0.8f * board->sway_time), 1e-6f);
}

TEST_F(UsablePropTest, ReadingTheBoardWithoutASkyRepeatsTheOpeningNote) {
	add_director();
	MenuBoard *board = add_prop<MenuBoard>("MenuBoard", Vector3());
	board->interact(Vector3());
	EXPECT_EQ(board->get_note(), String::utf8("今日出炉\n蜂蜜面包"));
	EXPECT_EQ(last_hint(), String::utf8("今日出炉 · 蜂蜜面包"));
}
