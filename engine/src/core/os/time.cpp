/*
 * Converts between Unix seconds, calendar fields, dictionaries and text, and reads the current
 * time and zone. Both can be pinned through the standin functions, which write one mutex-guarded
 * Clock that system_unix_time and local_zone consult before asking the platform. System queries
 * run through system_datetime, which shifts the seconds by the zone offset and hands them to
 * from_unix; the conversions from a given Unix time use from_unix directly and know no zone. The
 * dictionary and string helpers then format the resulting DateTime. Ticks are separate: they come
 * from OS and ignore a pinned clock.
 */
#include <godot_cpp/classes/os.hpp>
#include <godot_cpp/classes/time.hpp>
#include <godot_cpp/core/error_macros.hpp>
#include <standin/harness.hpp>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <mutex>

namespace standin {

namespace {

// The two flags are independent, so the time can be pinned while the zone stays the platform's, or
// the reverse. The values beside a flag count only while it is set. The mutex guards all the other
// fields.
struct Clock {
	std::mutex mutex;
	bool clock_fixed = false;
	double unix_seconds = 0.0;
	bool zone_fixed = false;
	int bias_minutes = 0;
	std::string zone_name;
};

Clock &clock_state() {
	// Built on first use, so it is ready even for a caller that runs during static initialisation.
	static Clock clock;
	return clock;
}

} // namespace

// A pinned clock stands still: reads return this same value until it is set again or released.
void set_system_clock(double p_unix_seconds) {
	std::lock_guard<std::mutex> lock(clock_state().mutex);
	clock_state().clock_fixed = true;
	clock_state().unix_seconds = p_unix_seconds;
}

void release_system_clock() {
	std::lock_guard<std::mutex> lock(clock_state().mutex);
	clock_state().clock_fixed = false;
}

// The bias is in minutes to add to UTC, so 120 puts local time two hours ahead. A pinned zone is
// reported without summer time.
void set_time_zone(int p_bias_minutes, const std::string &p_name) {
	std::lock_guard<std::mutex> lock(clock_state().mutex);
	clock_state().zone_fixed = true;
	clock_state().bias_minutes = p_bias_minutes;
	clock_state().zone_name = p_name;
}

void release_time_zone() {
	std::lock_guard<std::mutex> lock(clock_state().mutex);
	clock_state().zone_fixed = false;
}

} // namespace standin

namespace godot {

namespace {

// The defaults describe the Unix epoch, 1970-01-01 00:00:00, a Thursday; weekdays count from
// Sunday as 0. Only system_datetime fills in dst.
struct DateTime {
	int64_t year = 1970;
	int month = 1;
	int day = 1;
	int weekday = 4;
	int hour = 0;
	int minute = 0;
	int second = 0;
	bool dst = false;
};

// Days since 1970-01-01 of a proleptic Gregorian date, and back (H. Hinnant's civil-date algorithms), so
// any 64-bit time converts without the C library's range limits.
int64_t days_from_civil(int64_t p_year, int p_month, int p_day) {
	// Years are counted from March, so January and February belong to the year before and the leap
	// day falls at the very end. The month lengths from March on then follow one formula whatever
	// the year.
	const int64_t y = p_year - (p_month <= 2 ? 1 : 0);
	// Integer division truncates toward zero, so negative years are lowered by 399 first to round
	// down. Year -1 gives era -1 and year 399 of that era, which keeps yoe within 0 to 399.
	const int64_t era = (y >= 0 ? y : y - 399) / 400;
	const int64_t yoe = y - era * 400;
	const int64_t doy = (153 * (p_month + (p_month > 2 ? -3 : 9)) + 2) / 5 + p_day - 1;
	const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
	// An era of 400 years has 146097 days, and 719468 is the day number of 1970-01-01 counted from
	// 0000-03-01. For that date y is 1969, era 4, yoe 369, doy 306 and doe 135080, so 584388 +
	// 135080 - 719468 gives 0.
	return era * 146097 + doe - 719468;
}

DateTime from_unix(int64_t p_unix) {
	DateTime dt;
	int64_t days = p_unix / 86400;
	int64_t rest = p_unix % 86400;
	// The remainder takes the sign of the time, so times before 1970 borrow a day. For -1, rest
	// becomes 86399 and days -1, which is 23:59:59 on 1969-12-31.
	if (rest < 0) {
		rest += 86400;
		days -= 1;
	}
	dt.hour = int(rest / 3600);
	dt.minute = int(rest % 3600 / 60);
	dt.second = int(rest % 60);
	const int64_t z = days + 719468;
	const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
	const int64_t doe = z - era * 146097;
	// Takes out the leap days gathered so far so that dividing by 365 gives the year of the era.
	// For 1970-01-01 doe is 135080, and (135080 - 92 + 3 - 0) / 365 gives 369.
	const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
	const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
	const int64_t mp = (5 * doy + 2) / 153;
	dt.day = int(doy - (153 * mp + 2) / 5 + 1);
	// mp counts months from March as 0, so 10 is January and 11 is February; those two belong to
	// the next calendar year, which the following line adds back.
	dt.month = int(mp < 10 ? mp + 3 : mp - 9);
	dt.year = yoe + era * 400 + (dt.month <= 2 ? 1 : 0);
	// Day 0 was a Thursday, hence the 4. Before 1970 the remainder can be negative: day -5 gives
	// -1, which becomes 6, a Saturday.
	const int64_t wd = (days + 4) % 7;
	dt.weekday = int(wd < 0 ? wd + 7 : wd);
	return dt;
}

double system_unix_time() {
	standin::Clock &clock = standin::clock_state();
	{
		// The lock ends with this block. local_zone takes the same non-recursive mutex, so callers
		// run the two one after the other and never hold it across a call.
		std::lock_guard<std::mutex> lock(clock.mutex);
		if (clock.clock_fixed) {
			return clock.unix_seconds;
		}
	}
	return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// The offset of local time from UTC in minutes at p_unix, with its name and summer-time flag.
void local_zone(int64_t p_unix, int &r_bias, std::string &r_name, bool &r_dst) {
	standin::Clock &clock = standin::clock_state();
	{
		std::lock_guard<std::mutex> lock(clock.mutex);
		if (clock.zone_fixed) {
			r_bias = clock.bias_minutes;
			r_name = clock.zone_name;
			r_dst = false;
			return;
		}
	}
	const time_t t = time_t(p_unix);
	struct tm local = {};
	// localtime_r fails when the year does not fit its int field; such times are treated as UTC.
	if (localtime_r(&t, &local) == nullptr) {
		r_bias = 0;
		r_name = "UTC";
		r_dst = false;
		return;
	}
	// tm_gmtoff is in seconds east of UTC, so 19800 becomes 330 minutes, or +05:30.
	r_bias = int(local.tm_gmtoff / 60);
	r_name = local.tm_zone ? local.tm_zone : "";
	// tm_isdst is negative when the platform does not know, so only a positive value counts as
	// summer time.
	r_dst = local.tm_isdst > 0;
}

DateTime system_datetime(bool p_utc) {
	// Rounds down rather than toward zero, so -0.5 belongs to second -1 and not to second 0.
	const int64_t unix = int64_t(std::floor(system_unix_time()));
	if (p_utc) {
		return from_unix(unix);
	}
	int bias = 0;
	std::string name;
	bool dst = false;
	local_zone(unix, bias, name, dst);
	// Local fields come from shifting the seconds and converting as if they were UTC: time 0 with
	// a bias of -300 becomes -18000, which reads 19:00:00 on 1969-12-31.
	DateTime dt = from_unix(unix + int64_t(bias) * 60);
	dt.dst = dst;
	return dt;
}

Dictionary date_dict(const DateTime &p_dt) {
	Dictionary d;
	d["year"] = p_dt.year;
	d["month"] = p_dt.month;
	d["day"] = p_dt.day;
	d["weekday"] = p_dt.weekday;
	return d;
}

Dictionary time_dict(const DateTime &p_dt) {
	Dictionary d;
	d["hour"] = p_dt.hour;
	d["minute"] = p_dt.minute;
	d["second"] = p_dt.second;
	return d;
}

Dictionary datetime_dict(const DateTime &p_dt) {
	Dictionary d = date_dict(p_dt);
	d["hour"] = p_dt.hour;
	d["minute"] = p_dt.minute;
	d["second"] = p_dt.second;
	return d;
}

String date_string(const DateTime &p_dt) {
	char buffer[64];
	// The width of four pads early years, so 476 prints as "0476"; a minus sign takes up one of
	// the four places.
	snprintf(buffer, sizeof(buffer), "%04lld-%02d-%02d", static_cast<long long>(p_dt.year), p_dt.month, p_dt.day);
	return String(buffer);
}

String time_string(const DateTime &p_dt) {
	char buffer[32];
	snprintf(buffer, sizeof(buffer), "%02d:%02d:%02d", p_dt.hour, p_dt.minute, p_dt.second);
	return String(buffer);
}

String datetime_string(const DateTime &p_dt, bool p_use_space) {
	// Gives "2000-01-01T00:00:00", or the same with a space in place of the T.
	return date_string(p_dt) + (p_use_space ? " " : "T") + time_string(p_dt);
}

} // namespace

Time *Time::get_singleton() {
	static Time *singleton = memnew(Time);
	return singleton;
}

Dictionary Time::get_datetime_dict_from_unix_time(int64_t p_unix_time_val) const {
	return datetime_dict(from_unix(p_unix_time_val));
}

Dictionary Time::get_date_dict_from_unix_time(int64_t p_unix_time_val) const {
	return date_dict(from_unix(p_unix_time_val));
}

Dictionary Time::get_time_dict_from_unix_time(int64_t p_unix_time_val) const {
	return time_dict(from_unix(p_unix_time_val));
}

String Time::get_datetime_string_from_unix_time(int64_t p_unix_time_val, bool p_use_space) const {
	return datetime_string(from_unix(p_unix_time_val), p_use_space);
}

String Time::get_date_string_from_unix_time(int64_t p_unix_time_val) const {
	return date_string(from_unix(p_unix_time_val));
}

String Time::get_time_string_from_unix_time(int64_t p_unix_time_val) const {
	return time_string(from_unix(p_unix_time_val));
}

String Time::get_datetime_string_from_datetime_dict(const Dictionary &p_datetime, bool p_use_space) const {
	// Nothing is filled in here, so all six keys must be present; otherwise an error is reported
	// and the result is empty. A "weekday" key is not needed.
	ERR_FAIL_COND_V_MSG(!p_datetime.has("year") || !p_datetime.has("month") || !p_datetime.has("day") || !p_datetime.has("hour") || !p_datetime.has("minute") || !p_datetime.has("second"), String(), "Invalid datetime Dictionary: Dictionary is missing keys.");
	DateTime dt;
	dt.year = int64_t(p_datetime["year"]);
	dt.month = int(int64_t(p_datetime["month"]));
	dt.day = int(int64_t(p_datetime["day"]));
	dt.hour = int(int64_t(p_datetime["hour"]));
	dt.minute = int(int64_t(p_datetime["minute"]));
	dt.second = int(int64_t(p_datetime["second"]));
	return datetime_string(dt, p_use_space);
}

int64_t Time::get_unix_time_from_datetime_dict(const Dictionary &p_datetime) const {
	ERR_FAIL_COND_V_MSG(p_datetime.is_empty(), 0, "Invalid datetime Dictionary: Dictionary is empty.");
	// Missing keys fall back to the epoch's fields, so a dictionary with only year 2000 gives
	// 946684800. An empty one is refused above. Failures return 0, which is also the valid result
	// for the epoch itself.
	const int64_t year = p_datetime.has("year") ? int64_t(p_datetime["year"]) : 1970;
	const int64_t month = p_datetime.has("month") ? int64_t(p_datetime["month"]) : 1;
	const int64_t day = p_datetime.has("day") ? int64_t(p_datetime["day"]) : 1;
	const int64_t hour = p_datetime.has("hour") ? int64_t(p_datetime["hour"]) : 0;
	const int64_t minute = p_datetime.has("minute") ? int64_t(p_datetime["minute"]) : 0;
	const int64_t second = p_datetime.has("second") ? int64_t(p_datetime["second"]) : 0;
	// Month and day are checked while still 64 bits wide, because they are narrowed to int for
	// days_from_civil.
	ERR_FAIL_COND_V_MSG(month < 1 || month > 12, 0, "Invalid month value of: " + String::num_int64(month) + ".");
	ERR_FAIL_COND_V_MSG(day < 1 || day > 31, 0, "Invalid day value of: " + String::num_int64(day) + ".");
	ERR_FAIL_COND_V_MSG(year < -292277022657LL || year > 292277026596LL, 0, "Invalid year value of: " + String::num_int64(year) + ".");
	// A day past the end of its month rolls over, so 31 February 2023 counts as 3 March. Hours,
	// minutes and seconds are simply added, so hour 25 lands on the next day.
	return days_from_civil(year, int(month), int(day)) * 86400 + hour * 3600 + minute * 60 + second;
}

String Time::get_offset_string_from_offset_minutes(int64_t p_offset_minutes) const {
	// The sign is split off first because division and remainder would both carry it: -330 gives 5
	// and 30, printed as "-05:30".
	const int64_t magnitude = p_offset_minutes < 0 ? -p_offset_minutes : p_offset_minutes;
	char buffer[32];
	snprintf(buffer, sizeof(buffer), "%c%02lld:%02lld", p_offset_minutes < 0 ? '-' : '+', static_cast<long long>(magnitude / 60), static_cast<long long>(magnitude % 60));
	return String(buffer);
}

Dictionary Time::get_datetime_dict_from_system(bool p_utc) const {
	const DateTime dt = system_datetime(p_utc);
	Dictionary d = datetime_dict(dt);
	// Only this dictionary carries "dst"; for UTC it stays false.
	d["dst"] = dt.dst;
	return d;
}

Dictionary Time::get_date_dict_from_system(bool p_utc) const {
	return date_dict(system_datetime(p_utc));
}

Dictionary Time::get_time_dict_from_system(bool p_utc) const {
	return time_dict(system_datetime(p_utc));
}

String Time::get_datetime_string_from_system(bool p_utc, bool p_use_space) const {
	return datetime_string(system_datetime(p_utc), p_use_space);
}

String Time::get_date_string_from_system(bool p_utc) const {
	return date_string(system_datetime(p_utc));
}

String Time::get_time_string_from_system(bool p_utc) const {
	return time_string(system_datetime(p_utc));
}

Dictionary Time::get_time_zone_from_system() const {
	int bias = 0;
	std::string name;
	bool dst = false;
	// The zone is looked up for the current time, so the bias follows summer time where the
	// platform applies it.
	local_zone(int64_t(std::floor(system_unix_time())), bias, name, dst);
	Dictionary d;
	d["bias"] = bias;
	d["name"] = String::utf8(name.c_str());
	return d;
}

double Time::get_unix_time_from_system() const {
	return system_unix_time();
}

uint64_t Time::get_ticks_msec() const {
	// Sharing the counter in OS keeps both classes on the same starting point.
	return OS::get_singleton()->get_ticks_msec();
}

uint64_t Time::get_ticks_usec() const {
	return OS::get_singleton()->get_ticks_usec();
}

void Time::_bind_methods() {
	ClassDB::bind_method(D_METHOD("get_datetime_dict_from_unix_time", "unix_time_val"), &Time::get_datetime_dict_from_unix_time);
	ClassDB::bind_method(D_METHOD("get_date_dict_from_unix_time", "unix_time_val"), &Time::get_date_dict_from_unix_time);
	ClassDB::bind_method(D_METHOD("get_time_dict_from_unix_time", "unix_time_val"), &Time::get_time_dict_from_unix_time);
	ClassDB::bind_method(D_METHOD("get_datetime_string_from_unix_time", "unix_time_val", "use_space"), &Time::get_datetime_string_from_unix_time, DEFVAL(false));
	ClassDB::bind_method(D_METHOD("get_date_string_from_unix_time", "unix_time_val"), &Time::get_date_string_from_unix_time);
	ClassDB::bind_method(D_METHOD("get_time_string_from_unix_time", "unix_time_val"), &Time::get_time_string_from_unix_time);
	ClassDB::bind_method(D_METHOD("get_datetime_string_from_datetime_dict", "datetime", "use_space"), &Time::get_datetime_string_from_datetime_dict);
	ClassDB::bind_method(D_METHOD("get_unix_time_from_datetime_dict", "datetime"), &Time::get_unix_time_from_datetime_dict);
	ClassDB::bind_method(D_METHOD("get_offset_string_from_offset_minutes", "offset_minutes"), &Time::get_offset_string_from_offset_minutes);
	ClassDB::bind_method(D_METHOD("get_datetime_dict_from_system", "utc"), &Time::get_datetime_dict_from_system, DEFVAL(false));
	ClassDB::bind_method(D_METHOD("get_date_dict_from_system", "utc"), &Time::get_date_dict_from_system, DEFVAL(false));
	ClassDB::bind_method(D_METHOD("get_time_dict_from_system", "utc"), &Time::get_time_dict_from_system, DEFVAL(false));
	// The two defaults fill the arguments from the left, utc and then use_space, and both are
	// false.
	ClassDB::bind_method(D_METHOD("get_datetime_string_from_system", "utc", "use_space"), &Time::get_datetime_string_from_system, DEFVAL(false), DEFVAL(false));
	ClassDB::bind_method(D_METHOD("get_date_string_from_system", "utc"), &Time::get_date_string_from_system, DEFVAL(false));
	ClassDB::bind_method(D_METHOD("get_time_string_from_system", "utc"), &Time::get_time_string_from_system, DEFVAL(false));
	ClassDB::bind_method(D_METHOD("get_time_zone_from_system"), &Time::get_time_zone_from_system);
	ClassDB::bind_method(D_METHOD("get_unix_time_from_system"), &Time::get_unix_time_from_system);
	ClassDB::bind_method(D_METHOD("get_ticks_msec"), &Time::get_ticks_msec);
	ClassDB::bind_method(D_METHOD("get_ticks_usec"), &Time::get_ticks_usec);

	// These name the numbers that the "month" and "weekday" entries hold, where from_unix counts
	// January as 1 and Sunday as 0.
	BIND_ENUM_CONSTANT(MONTH_JANUARY);
	BIND_ENUM_CONSTANT(MONTH_FEBRUARY);
	BIND_ENUM_CONSTANT(MONTH_MARCH);
	BIND_ENUM_CONSTANT(MONTH_APRIL);
	BIND_ENUM_CONSTANT(MONTH_MAY);
	BIND_ENUM_CONSTANT(MONTH_JUNE);
	BIND_ENUM_CONSTANT(MONTH_JULY);
	BIND_ENUM_CONSTANT(MONTH_AUGUST);
	BIND_ENUM_CONSTANT(MONTH_SEPTEMBER);
	BIND_ENUM_CONSTANT(MONTH_OCTOBER);
	BIND_ENUM_CONSTANT(MONTH_NOVEMBER);
	BIND_ENUM_CONSTANT(MONTH_DECEMBER);
	BIND_ENUM_CONSTANT(WEEKDAY_SUNDAY);
	BIND_ENUM_CONSTANT(WEEKDAY_MONDAY);
	BIND_ENUM_CONSTANT(WEEKDAY_TUESDAY);
	BIND_ENUM_CONSTANT(WEEKDAY_WEDNESDAY);
	BIND_ENUM_CONSTANT(WEEKDAY_THURSDAY);
	BIND_ENUM_CONSTANT(WEEKDAY_FRIDAY);
	BIND_ENUM_CONSTANT(WEEKDAY_SATURDAY);
}

} // namespace godot
