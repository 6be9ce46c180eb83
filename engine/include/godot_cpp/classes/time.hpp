/*
 * Converts between Unix times, dictionaries and strings, and reads the system clock, the time zone
 * and the tick counters. Callers reach it through get_singleton, and the object has no fields, so
 * a conversion depends only on its arguments.
 */
#pragma once

#include <godot_cpp/classes/object.hpp>
#include <godot_cpp/core/class_db.hpp>
#include <godot_cpp/variant/dictionary.hpp>
#include <godot_cpp/variant/string.hpp>

namespace godot {

class Time : public Object {
	GDCLASS(Time, Object)

public:
	// Months count from 1, unlike tm_mon in the C library, which has January as 0; the conversion
	// is tm_mon + 1.
	enum Month {
		MONTH_JANUARY = 1,
		MONTH_FEBRUARY = 2,
		MONTH_MARCH = 3,
		MONTH_APRIL = 4,
		MONTH_MAY = 5,
		MONTH_JUNE = 6,
		MONTH_JULY = 7,
		MONTH_AUGUST = 8,
		MONTH_SEPTEMBER = 9,
		MONTH_OCTOBER = 10,
		MONTH_NOVEMBER = 11,
		MONTH_DECEMBER = 12,
	};
	// Counts from Sunday as 0, the same numbering as tm_wday in the C library.
	enum Weekday {
		WEEKDAY_SUNDAY = 0,
		WEEKDAY_MONDAY = 1,
		WEEKDAY_TUESDAY = 2,
		WEEKDAY_WEDNESDAY = 3,
		WEEKDAY_THURSDAY = 4,
		WEEKDAY_FRIDAY = 5,
		WEEKDAY_SATURDAY = 6,
	};

protected:
	static void _bind_methods();

public:
	static Time *get_singleton();

	// Takes whole seconds, while get_unix_time_from_system returns a double; passing that result
	// on drops the fraction, so 10.9 becomes 10.
	Dictionary get_datetime_dict_from_unix_time(int64_t p_unix_time_val) const;
	Dictionary get_date_dict_from_unix_time(int64_t p_unix_time_val) const;
	Dictionary get_time_dict_from_unix_time(int64_t p_unix_time_val) const;
	String get_datetime_string_from_unix_time(int64_t p_unix_time_val, bool p_use_space = false) const;
	String get_date_string_from_unix_time(int64_t p_unix_time_val) const;
	String get_time_string_from_unix_time(int64_t p_unix_time_val) const;
	String get_datetime_string_from_datetime_dict(const Dictionary &p_datetime, bool p_use_space) const;
	int64_t get_unix_time_from_datetime_dict(const Dictionary &p_datetime) const;
	String get_offset_string_from_offset_minutes(int64_t p_offset_minutes) const;
	// p_utc is false by default in each of the from_system methods that take it, so a caller that
	// wants UTC has to ask for it.
	Dictionary get_datetime_dict_from_system(bool p_utc = false) const;
	Dictionary get_date_dict_from_system(bool p_utc = false) const;
	Dictionary get_time_dict_from_system(bool p_utc = false) const;
	String get_datetime_string_from_system(bool p_utc = false, bool p_use_space = false) const;
	String get_date_string_from_system(bool p_utc = false) const;
	String get_time_string_from_system(bool p_utc = false) const;
	Dictionary get_time_zone_from_system() const;
	double get_unix_time_from_system() const;
	// Ticks are unsigned, so subtract the earlier reading from the later one: 5 - 7 would wrap to
	// a value just below 2^64.
	uint64_t get_ticks_msec() const;
	uint64_t get_ticks_usec() const;
};

} // namespace godot

VARIANT_ENUM_CAST(godot::Time::Month);
VARIANT_ENUM_CAST(godot::Time::Weekday);
