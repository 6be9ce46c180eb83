/*
 * Checks the Time singleton against a clock and a time zone that the harness can fix, so that the
 * expected dates do not depend on the machine. The first test reads the fixed clock in local time
 * and UTC, the second converts given Unix times to text and dictionaries and back, and the last
 * lets go of the clock and compares with the real one. The fixture resets the process state after
 * each test, since clock and zone are shared by the whole process.
 */
#include <godot_cpp/classes/engine.hpp>
#include <godot_cpp/classes/time.hpp>
#include <godot_cpp/variant/array.hpp>
#include <godot_cpp/variant/dictionary.hpp>
#include <standin/harness.hpp>

#include "test_util.h"
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

using namespace godot;
using namespace test_util;

namespace {

// 2026-12-27 00:30:45.75 UTC, a Sunday.
constexpr double FIXED_NOW = 1798331445.75;

class TimeTest : public ::testing::Test {
protected:
	Time *time = nullptr;

	void SetUp() override {
		standin::initialize_engine();
		time = Time::get_singleton();
	}
	void TearDown() override {
		standin::reset_process_state();
	}
};

// Returns the keys in the order in which the dictionary holds them, so the comparisons below check
// the order of the fields and not just their presence.
std::vector<std::string> keys_of(const Dictionary &p_dict) {
	std::vector<std::string> out;
	const Array keys = p_dict.keys();
	for (int64_t i = 0; i < keys.size(); i++) {
		out.push_back(u8(keys[i]));
	}
	return out;
}

} // namespace

TEST_F(TimeTest, FixedClockAndZoneGiveLocalDateAndTime) {
	standin::set_system_clock(FIXED_NOW);
	// The zone is given in minutes east of UTC: 480 minutes move 00:30:45 to 08:30:45. The
	// fraction .75 is dropped from the text but kept by get_unix_time_from_system.
	standin::set_time_zone(480, "CST");
	EXPECT_EQ(time->get_unix_time_from_system(), FIXED_NOW);
	EXPECT_EQ(u8(time->get_datetime_string_from_system()), "2026-12-27T08:30:45");
	EXPECT_EQ(u8(time->get_datetime_string_from_system(false, true)), "2026-12-27 08:30:45");
	// The first argument asks for UTC, the second for a space in place of the "T".
	EXPECT_EQ(u8(time->get_datetime_string_from_system(true)), "2026-12-27T00:30:45");
	EXPECT_EQ(u8(time->get_date_string_from_system()), "2026-12-27");
	EXPECT_EQ(u8(time->get_time_string_from_system()), "08:30:45");

	const Dictionary now = time->get_datetime_dict_from_system();
	EXPECT_EQ(keys_of(now), (std::vector<std::string>{ "year", "month", "day", "weekday", "hour", "minute", "second", "dst" }));
	EXPECT_EQ(int64_t(now["year"]), 2026);
	EXPECT_EQ(int64_t(now["month"]), Time::MONTH_DECEMBER);
	EXPECT_EQ(int64_t(now["day"]), 27);
	EXPECT_EQ(int64_t(now["weekday"]), Time::WEEKDAY_SUNDAY);
	EXPECT_EQ(int64_t(now["hour"]), 8);
	EXPECT_EQ(now["minute"].get_type(), Variant::INT);
	EXPECT_EQ(bool(now["dst"]), false);
	EXPECT_EQ(keys_of(time->get_date_dict_from_system()), (std::vector<std::string>{ "year", "month", "day", "weekday" }));
	EXPECT_EQ(keys_of(time->get_time_dict_from_system(true)), (std::vector<std::string>{ "hour", "minute", "second" }));
	EXPECT_EQ(int64_t(time->get_time_dict_from_system(true)["hour"]), 0);

	const Dictionary zone = time->get_time_zone_from_system();
	EXPECT_EQ(int64_t(zone["bias"]), 480);
	EXPECT_EQ(u8(zone["name"]), "CST");

	// West of UTC the local date is still the day before.
	standin::set_time_zone(-300);
	// 300 minutes before 00:30:45 is 19:30:45 on the previous day, so the date has to be derived
	// after the shift.
	EXPECT_EQ(u8(time->get_datetime_string_from_system(false, true)), "2026-12-26 19:30:45");
	// Through the engine's singleton list and by name, as the game may reach it.
	EXPECT_EQ(Engine::get_singleton()->get_singleton("Time"), time);
	EXPECT_EQ(u8(time->call("get_date_string_from_system")), "2026-12-26");
}

TEST_F(TimeTest, UnixTimeConversions) {
	struct Case {
		int64_t unix;
		const char *text;
		int weekday;
	};
	// Chosen at the edges of the calendar: the epoch, one second before it, the leap day of 2000
	// (a century divisible by 400), and the last second of 28 February 2100, a year that has no
	// leap day.
	const Case cases[] = {
		{ 0, "1970-01-01T00:00:00", Time::WEEKDAY_THURSDAY },
		{ -1, "1969-12-31T23:59:59", Time::WEEKDAY_WEDNESDAY },
		{ 951782400, "2000-02-29T00:00:00", Time::WEEKDAY_TUESDAY },
		{ 1798331445, "2026-12-27T00:30:45", Time::WEEKDAY_SUNDAY },
		{ 4107542399, "2100-02-28T23:59:59", Time::WEEKDAY_SUNDAY },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.text);
		EXPECT_EQ(u8(time->get_datetime_string_from_unix_time(c.unix)), c.text);
		const Dictionary dict = time->get_datetime_dict_from_unix_time(c.unix);
		EXPECT_EQ(int64_t(dict["weekday"]), c.weekday);
		// A Unix time carries no daylight saving information, unlike the dictionary read from the
		// system clock.
		EXPECT_FALSE(dict.has("dst"));
		EXPECT_EQ(time->get_unix_time_from_datetime_dict(dict), c.unix);
		// Index 10 is the "T" right after the ten characters of the date.
		EXPECT_EQ(u8(time->get_datetime_string_from_datetime_dict(dict, true)), std::string(c.text).replace(10, 1, " "));
	}
	EXPECT_EQ(u8(time->get_date_string_from_unix_time(951782400)), "2000-02-29");
	EXPECT_EQ(u8(time->get_time_string_from_unix_time(1798331445)), "00:30:45");
	EXPECT_EQ(u8(time->get_offset_string_from_offset_minutes(480)), "+08:00");
	// -210 minutes are 3 hours and 30 minutes west; the sign covers both parts.
	EXPECT_EQ(u8(time->get_offset_string_from_offset_minutes(-210)), "-03:30");

	Dictionary bad;
	bad["year"] = 2026;
	bad["month"] = 13;
	// A month out of range gives 0 and an error, and 0 is also the valid result for the epoch, so
	// the message is what tells them apart.
	standin::Captured out = capture([&] {
		EXPECT_EQ(time->get_unix_time_from_datetime_dict(bad), 0);
	});
	EXPECT_TRUE(contains(out.err, "Invalid month value of: 13."));
}

TEST_F(TimeTest, ReleasedClockFollowsTheMachine) {
	standin::set_system_clock(FIXED_NOW);
	standin::release_system_clock();
	const double machine = std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
	// The two clocks are read one after the other, hence a tolerance of five seconds.
	EXPECT_NEAR(time->get_unix_time_from_system(), machine, 5.0);

	// The machine's zone, from a POSIX zone rule that needs no zone database.
	setenv("TZ", "XST-8", 1);
	// Makes the C library read TZ again. POSIX counts the offset westward, so "XST-8" lies eight
	// hours east of UTC and gives a bias of +480.
	tzset();
	standin::set_system_clock(FIXED_NOW);
	EXPECT_EQ(u8(time->get_time_string_from_system()), "08:30:45");
	EXPECT_EQ(int64_t(time->get_time_zone_from_system()["bias"]), 480);
	EXPECT_EQ(u8(time->get_time_zone_from_system()["name"]), "XST");
	// The zone is restored by hand, as the variable was set directly in the environment.
	unsetenv("TZ");
	tzset();

	const uint64_t before = time->get_ticks_usec();
	// Both reads may fall in the same microsecond, so equal values must pass.
	EXPECT_GE(time->get_ticks_usec(), before);
}
