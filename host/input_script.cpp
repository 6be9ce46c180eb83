#include "input_script.hpp"

#include "numbers.hpp"

#include <godot_cpp/classes/global_constants.hpp>
#include <godot_cpp/classes/input_map.hpp>
#include <standin/harness.hpp>

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>

namespace host {

namespace {

using namespace godot;

// Names are matched exactly, so lower-case space is unknown. Letters, digits and F keys are not
// listed because parse_key handles them first.
const std::map<std::string, long long> &special_keys() {
	static const std::map<std::string, long long> keys = {
		{ "SPACE", KEY_SPACE },
		{ "ESCAPE", KEY_ESCAPE },
		{ "ESC", KEY_ESCAPE },
		{ "TAB", KEY_TAB },
		{ "BACKSPACE", KEY_BACKSPACE },
		{ "ENTER", KEY_ENTER },
		{ "LEFT", KEY_LEFT },
		{ "UP", KEY_UP },
		{ "RIGHT", KEY_RIGHT },
		{ "DOWN", KEY_DOWN },
		{ "SHIFT", KEY_SHIFT },
		{ "CTRL", KEY_CTRL },
		{ "META", KEY_META },
		{ "ALT", KEY_ALT },
		{ "MINUS", KEY_MINUS },
		{ "EQUAL", KEY_EQUAL },
		{ "KP_ADD", KEY_KP_ADD },
		{ "KP_SUBTRACT", KEY_KP_SUBTRACT },
	};
	return keys;
}

bool parse_key(const std::string &p_name, long long &r_code) {
	if (p_name.size() == 1 && ((p_name[0] >= 'A' && p_name[0] <= 'Z') || (p_name[0] >= '0' && p_name[0] <= '9'))) {
		r_code = p_name[0];
		return true;
	}
	if (p_name.size() == 1 && p_name[0] >= 'a' && p_name[0] <= 'z') {
		r_code = p_name[0] - 'a' + 'A';
		return true;
	}
	// A lone F has been taken as a letter above. F3 becomes KEY_F1 + 2; F13 fails the range, falls
	// through to the table and is unknown.
	if (p_name.size() >= 2 && p_name[0] == 'F') {
		char *end = nullptr;
		long n = strtol(p_name.c_str() + 1, &end, 10);
		if (*end == '\0' && n >= 1 && n <= 12) {
			r_code = KEY_F1 + n - 1;
			return true;
		}
	}
	auto it = special_keys().find(p_name);
	if (it == special_keys().end()) {
		return false;
	}
	r_code = it->second;
	return true;
}

bool parse_number(const std::string &p_text, long long p_min, long long p_max, long long &r_value) {
	return read_whole_number(p_text, p_min, p_max, r_value).empty();
}

bool parse_float(const std::string &p_text, float &r_value) {
	// Without this test strtod would consume nothing, stop at the closing zero byte and pass as 0.
	if (p_text.empty()) {
		return false;
	}
	// errno must be cleared first, since strtod sets it on overflow but does not reset it on
	// success.
	errno = 0;
	char *end = nullptr;
	double v = strtod(p_text.c_str(), &end);
	// The whole text must be a finite number: 2x leaves a rest behind, and inf or nan parse but
	// are refused here.
	if (errno != 0 || *end != '\0' || !std::isfinite(v)) {
		return false;
	}
	r_value = float(v);
	return true;
}

// A name of p_names or a number from p_min to p_max. Empty when it is one, else why not: unknown (as
// NOT_A_WHOLE_NUMBER) or out of range.
std::string parse_named(const std::string &p_text, const std::map<std::string, long long> &p_names, long long p_min, long long p_max, long long &r_value) {
	auto it = p_names.find(p_text);
	if (it != p_names.end()) {
		r_value = it->second;
		return std::string();
	}
	return read_whole_number(p_text, p_min, p_max, r_value);
}

// The message for a button or axis that parse_named refused.
std::string unknown_or_out_of_range(const std::string &p_what, const std::string &p_text, const std::string &p_reason) {
	// The text of the reason tells the two cases apart: FOO gives unknown mouse button 'FOO',
	// while an out-of-range number keeps the reason it was given.
	return p_reason == NOT_A_WHOLE_NUMBER ? "unknown " + p_what + " '" + p_text + "'" : p_what + " '" + p_text + "' " + p_reason;
}

const std::map<std::string, long long> MOUSE_BUTTONS = {
	{ "LEFT", MOUSE_BUTTON_LEFT },
	{ "RIGHT", MOUSE_BUTTON_RIGHT },
	{ "MIDDLE", MOUSE_BUTTON_MIDDLE },
	{ "WHEEL_UP", MOUSE_BUTTON_WHEEL_UP },
	{ "WHEEL_DOWN", MOUSE_BUTTON_WHEEL_DOWN },
	{ "WHEEL_LEFT", MOUSE_BUTTON_WHEEL_LEFT },
	{ "WHEEL_RIGHT", MOUSE_BUTTON_WHEEL_RIGHT },
};

const std::map<std::string, long long> JOY_BUTTONS = {
	{ "A", JOY_BUTTON_A },
	{ "B", JOY_BUTTON_B },
	{ "X", JOY_BUTTON_X },
	{ "Y", JOY_BUTTON_Y },
	{ "BACK", JOY_BUTTON_BACK },
	{ "GUIDE", JOY_BUTTON_GUIDE },
	{ "START", JOY_BUTTON_START },
	{ "LEFT_STICK", JOY_BUTTON_LEFT_STICK },
	{ "RIGHT_STICK", JOY_BUTTON_RIGHT_STICK },
	{ "LEFT_SHOULDER", JOY_BUTTON_LEFT_SHOULDER },
	{ "RIGHT_SHOULDER", JOY_BUTTON_RIGHT_SHOULDER },
	{ "DPAD_UP", JOY_BUTTON_DPAD_UP },
	{ "DPAD_DOWN", JOY_BUTTON_DPAD_DOWN },
	{ "DPAD_LEFT", JOY_BUTTON_DPAD_LEFT },
	{ "DPAD_RIGHT", JOY_BUTTON_DPAD_RIGHT },
};

const std::map<std::string, long long> JOY_AXES = {
	{ "LEFT_X", JOY_AXIS_LEFT_X },
	{ "LEFT_Y", JOY_AXIS_LEFT_Y },
	{ "RIGHT_X", JOY_AXIS_RIGHT_X },
	{ "RIGHT_Y", JOY_AXIS_RIGHT_Y },
	{ "TRIGGER_LEFT", JOY_AXIS_TRIGGER_LEFT },
	{ "TRIGGER_RIGHT", JOY_AXIS_TRIGGER_RIGHT },
};

// "120" is a frame, "2.0s" a time at 60 frames per second. Empty when p_text is one, else why not.
std::string parse_time(const std::string &p_text, int &r_frame) {
	const char *const neither = "is not a frame number or a time such as 2.0s";
	if (!p_text.empty() && p_text.back() == 's') {
		float seconds = 0.0f;
		if (!parse_float(p_text.substr(0, p_text.size() - 1), seconds)) {
			return neither;
		}
		// The limit keeps the frame within int: 10000000 seconds times 60 is 600000000.
		if (seconds < 0.0f || seconds > 1.0e7f) {
			return "is out of range (0 to 10000000 seconds)";
		}
		// Rounds to the nearest frame: 1.51s is 90.6 and becomes frame 91.
		r_frame = int(std::lround(double(seconds) * 60.0));
		return std::string();
	}
	long long frame = 0;
	const std::string reason = read_whole_number(p_text, 0, 1000000000, frame);
	if (!reason.empty()) {
		return reason == NOT_A_WHOLE_NUMBER ? neither : reason;
	}
	r_frame = int(frame);
	return std::string();
}

} // namespace

bool InputScript::load(const std::string &p_path, std::string &r_error) {
	// A folder opens as a stream that reads nothing; it must not pass for an empty script.
	struct stat info;
	if (stat(p_path.c_str(), &info) != 0) {
		r_error = p_path + ": " + strerror(errno);
		return false;
	}
	if (S_ISDIR(info.st_mode)) {
		r_error = p_path + ": is a folder, not a file";
		return false;
	}
	// Cleared so that an older error is not reported if the stream fails to open without setting
	// errno.
	errno = 0;
	std::ifstream file(p_path, std::ios::binary);
	if (!file) {
		r_error = p_path + ": cannot open the file: " + (errno ? strerror(errno) : "unknown error");
		return false;
	}
	std::stringstream buffer;
	buffer << file.rdbuf();
	// An empty file sets the fail bit on buffer, not the bad bit on file, so it loads as a script
	// without entries.
	if (file.bad()) {
		r_error = p_path + ": cannot read the file";
		return false;
	}
	std::string error;
	if (!parse(buffer.str(), error)) {
		r_error = p_path + ":" + error;
		return false;
	}
	return true;
}

bool InputScript::check_actions(const std::string &p_path, std::string &r_error) const {
	// The entries are in frame order after a successful parse, so the action reported is the
	// earliest in time, not necessarily the one highest in the file.
	for (const Entry &e : _entries) {
		if (e.kind == ACTION && !InputMap::get_singleton()->has_action(StringName(String::utf8(e.action.c_str())))) {
			r_error = p_path + ":" + std::to_string(e.line) + ": unknown action " + e.action;
			return false;
		}
	}
	return true;
}

bool InputScript::parse(const std::string &p_text, std::string &r_error) {
	// A parse starts from nothing, so a reused object keeps no entries, joypads or position from
	// an earlier script. After false the list may be partial and is not sorted.
	_entries.clear();
	_joypads.clear();
	_next = 0;
	std::istringstream lines(p_text);
	std::string line;
	int number = 0;
	while (std::getline(lines, line)) {
		// Counted before blank and comment lines are skipped, so the number matches the file.
		number++;
		const size_t hash = line.find('#');
		if (hash != std::string::npos) {
			line.resize(hash);
		}
		// Splitting at white space also drops the carriage return that a Windows line ending
		// leaves in a file opened as binary.
		std::istringstream words(line);
		std::vector<std::string> w;
		for (std::string word; words >> word;) {
			w.push_back(word);
		}
		if (w.empty()) {
			continue;
		}
		auto fail = [&](const std::string &p_message) {
			r_error = std::to_string(number) + ": " + p_message;
			return false;
		};
		Entry e;
		e.line = number;
		const std::string time_error = parse_time(w[0], e.frame);
		if (!time_error.empty()) {
			return fail("'" + w[0] + "' " + time_error);
		}
		if (w.size() < 2) {
			return fail("a time needs an input after it");
		}
		const std::string &verb = w[1];
		if (verb == "press" || verb == "release") {
			e.pressed = verb == "press";
			// Checked before w[2] and w[3] are read. The exact counts in the branches send a line
			// with extra words to the usage message at the end.
			if (w.size() < 4) {
				return fail(verb + " needs 'key NAME', 'action NAME', 'mouse BUTTON' or 'joy DEVICE BUTTON'");
			}
			const std::string &what = w[2];
			if (what == "key" && w.size() == 4) {
				e.kind = KEY;
				if (!parse_key(w[3], e.code)) {
					return fail("unknown key '" + w[3] + "'");
				}
			} else if (what == "action" && w.size() == 4) {
				e.kind = ACTION;
				e.action = w[3];
			} else if (what == "mouse" && w.size() == 4) {
				e.kind = MOUSE_BUTTON;
				const std::string reason = parse_named(w[3], MOUSE_BUTTONS, 1, 9, e.code);
				if (!reason.empty()) {
					return fail(unknown_or_out_of_range("mouse button", w[3], reason));
				}
			} else if (what == "joy" && w.size() == 5) {
				e.kind = JOY_BUTTON;
				long long device = 0;
				if (!parse_number(w[3], 0, 15, device)) {
					return fail("'" + w[3] + "' is not a joypad device number (0 to 15)");
				}
				e.device = int(device);
				const std::string reason = parse_named(w[4], JOY_BUTTONS, 0, 127, e.code);
				if (!reason.empty()) {
					return fail(unknown_or_out_of_range("joypad button", w[4], reason));
				}
			} else {
				return fail(verb + " needs 'key NAME', 'action NAME', 'mouse BUTTON' or 'joy DEVICE BUTTON'");
			}
		} else if (verb == "mouse_motion") {
			e.kind = MOUSE_MOTION;
			if (w.size() != 4 || !parse_float(w[2], e.x) || !parse_float(w[3], e.y)) {
				return fail("mouse_motion needs two numbers, DX and DY");
			}
		} else if (verb == "axis") {
			e.kind = AXIS;
			long long device = 0;
			if (w.size() != 5 || !parse_number(w[2], 0, 15, device)) {
				return fail("axis needs DEVICE AXIS VALUE");
			}
			e.device = int(device);
			const std::string reason = parse_named(w[3], JOY_AXES, 0, 9, e.code);
			if (!reason.empty()) {
				return fail(unknown_or_out_of_range("joypad axis", w[3], reason));
			}
			if (!parse_float(w[4], e.x) || e.x < -1.0f || e.x > 1.0f) {
				return fail("an axis value lies between -1 and 1");
			}
		} else {
			return fail("unknown input '" + verb + "'");
		}
		// A device is kept once however many lines use it, because apply connects one joypad per
		// list element.
		if ((e.kind == JOY_BUTTON || e.kind == AXIS) && std::find(_joypads.begin(), _joypads.end(), e.device) == _joypads.end()) {
			_joypads.push_back(e.device);
		}
		_entries.push_back(e);
	}
	// The sort must be stable: lines for the same frame keep their order in the file, so a press
	// and then a release at 120 stay in that order.
	std::stable_sort(_entries.begin(), _entries.end(), [](const Entry &a, const Entry &b) { return a.frame < b.frame; });
	return true;
}

void InputScript::apply(int p_frame) const {
	// The joypads a script uses are plugged in before the first frame.
	if (p_frame == 0 || (_next == 0 && !_joypads.empty())) {
		// On the first call _next is still 0, so a run that starts at frame 30 also connects the
		// joypads before its first entry is sent.
		for (int device : _joypads) {
			standin::input_joy_connect(device);
		}
		// Emptied so that later calls do not connect the devices again; this list and _next change
		// although the method is const.
		_joypads.clear();
	}
	// Takes every entry that is due, so frames that were passed over are caught up: after frame
	// 10, a call with 13 also sends the entries of 11 and 12.
	while (_next < _entries.size() && _entries[_next].frame <= p_frame) {
		const Entry &e = _entries[_next++];
		switch (e.kind) {
			case KEY:
				standin::input_key(e.code, e.pressed);
				break;
			case ACTION:
				standin::input_action(e.action, e.pressed);
				break;
			case MOUSE_BUTTON:
				standin::input_mouse_button(int(e.code), e.pressed);
				break;
			case JOY_BUTTON:
				standin::input_joy_button(e.device, int(e.code), e.pressed);
				break;
			case MOUSE_MOTION:
				standin::input_mouse_motion(e.x, e.y);
				break;
			case AXIS:
				standin::input_joy_axis(e.device, int(e.code), e.x);
				break;
		}
	}
}

} // namespace host
