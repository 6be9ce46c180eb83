/*
 * Checks a telescope whose answer depends on the sky's time of day: by night each use counts a
 * peek, shows the next star note and restarts the sparkles, while by day it only shows a hint to
 * come back later. The tests set the time, step the scene so the telescope takes it in, and then
 * use it. Without a sky it counts as day.
 */
#include "props/garden_prop_fixture.h"
#include "props/scene_reach.h"
#include "props/telescope.h"

using namespace godot;

TEST_F(GardenPropTest, TheTelescopeShowsStarNotesOnlyAtNight) {
	add_sky();
	add_director();
	Telescope *scope = add_prop<Telescope>("Telescope", Vector3());
	const String prompt = String::utf8("按 E 凑近望远镜");
	struct Case {
		float time;
		bool night;
	};
	// Night lies strictly below 0.25 or strictly above 0.75, so both limits themselves are still
	// day.
	const Case cases[] = { { 0.25f, false }, { 0.75f, false }, { 0.2499f, true }, { 0.7501f, true }, { 0.5f, false }, { 0.0f, true } };
	for (const Case &c : cases) {
		SCOPED_TRACE(c.time);
		sky->time_of_day = c.time;
		step();
		EXPECT_EQ(bool(scope->call("get_night")), c.night);
		EXPECT_EQ(scope->sparkles->is_emitting(), c.night);
		EXPECT_EQ(String(scope->call("get_prompt")), prompt);
		if (!c.night) {
			const int before = scope->get_peeks();
			const uint64_t restarts = scope->sparkles->_standin_get_restart_count();
			scope->call("interact", Vector3());
			EXPECT_EQ(last_hint(), String::utf8("天还亮着 · 等星星出来再看"));
			EXPECT_FLOAT_EQ(last_seconds(), 2.6f);
			EXPECT_EQ(scope->get_peeks(), before);
			EXPECT_EQ(scope->sparkles->_standin_get_restart_count(), restarts);
		}
	}

	sky->time_of_day = 0.9f;
	step();
	// The count goes up before the note is picked from four, so the first peek shows note 1 and
	// the fourth shows note 0.
	const int notes[5] = { 1, 2, 3, 0, 1 };
	for (int k = 0; k < 5; k++) {
		const uint64_t restarts = scope->sparkles->_standin_get_restart_count();
		scope->call("interact", Vector3());
		EXPECT_EQ(int(scope->call("get_peeks")), k + 1);
		EXPECT_EQ(last_hint(), String::utf8(Telescope::STAR_NOTES[notes[k]])) << k;
		EXPECT_FLOAT_EQ(last_seconds(), 4.0f);
		EXPECT_EQ(scope->sparkles->_standin_get_restart_count(), restarts + 1);
		EXPECT_EQ(String(scope->call("get_prompt")), prompt);
	}
	// Each use adds one hint, so fifth from the end is the first peek and second from the end is
	// the fourth.
	EXPECT_EQ(director->hints[director->hints.size() - 5].first, String::utf8("猎户座的三颗腰带星排成一条斜线。"));
	EXPECT_EQ(director->hints[director->hints.size() - 2].first, String::utf8("北斗七星挂在北边，勺柄指着北极星。"));
}

TEST_F(GardenPropTest, WithoutASkyTheTelescopeStaysInDaylight) {
	add_director();
	Telescope *scope = add_prop<Telescope>("Telescope", Vector3());
	step(3);
	scope->interact(Vector3());
	EXPECT_FALSE(scope->get_night());
	EXPECT_FALSE(scope->sparkles->is_emitting());
	EXPECT_EQ(scope->get_peeks(), 0);
	EXPECT_EQ(last_hint(), String::utf8("天还亮着 · 等星星出来再看"));
	// Found later, the sky is used from then on.
	add_sky()->time_of_day = 0.1f;
	step();
	EXPECT_TRUE(scope->get_night());
	EXPECT_TRUE(scope->sparkles->is_emitting());
}
