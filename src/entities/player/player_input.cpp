/*
 * Turns keyboard, mouse and gamepad state into player actions. Events arrive in _input, which
 * toggles the map and adds up mouse motion and wheel notches for later reading. The hotkey methods
 * instead poll held keys and pass them through rising_edge with a remembered state per hotkey, so
 * holding a key acts once; they need steady calls, as a gap leaves that state stale. Gamepad reads
 * look at all connected pads, so whichever one is in use can steer or press.
 */
#include "entities/player/player.h"

#include "kit/lookup.h"
#include "world/sky_cycle.h"

#include <godot_cpp/classes/display_server.hpp>
#include <godot_cpp/classes/input.hpp>
#include <godot_cpp/classes/input_event_key.hpp>
#include <godot_cpp/classes/input_event_mouse_button.hpp>
#include <godot_cpp/classes/input_event_mouse_motion.hpp>
#include <godot_cpp/classes/input_map.hpp>

#include <algorithm>
#include <cmath>

namespace godot {

namespace {

// Indexed by camera_preset together with the texts below. Both arrays and the modulo in
// hotkeys_main must agree on the count of three.
const float CAMERA_PRESET_ZOOM[3] = { 3.2f, 5.5f, 8.2f };
const char *const CAMERA_PRESET_TEXT[3] = { "镜头 · 近", "镜头 · 标准", "镜头 · 远" };

bool key_held(Key p_key) {
	return Input::get_singleton()->is_key_pressed(p_key);
}

} // namespace

// Once the action exists in the input map, the key is no longer consulted. An action rebound from
// E to another key therefore stops answering to E.
bool Player::action_or_key(const StringName &p_action, int64_t p_key) const {
	Input *input = Input::get_singleton();
	InputMap *map = InputMap::get_singleton();
	if (map && map->has_action(p_action)) {
		return input->is_action_pressed(p_action, false);
	}
	return input->is_key_pressed(Key(p_key));
}

Vector2 Player::apply_stick_deadzone(const Vector2 &p_raw) const {
	const float length = p_raw.length();
	// Written as a negation so that NaN also ends here, and a centred stick never reaches the
	// division below.
	if (!(length > STICK_DEADZONE)) {
		return Vector2();
	}
	// Rescales what lies beyond the dead zone so that output starts at zero instead of jumping.
	// With a dead zone of 0.2, a push of 0.6 would give 0.4 / 0.8 = 0.5. Diagonals longer than 1
	// are cut to 1.
	return p_raw / length * std::min(1.0f, (length - STICK_DEADZONE) / (1.0f - STICK_DEADZONE));
}

namespace {

// Takes the stick of one pad whole rather than summing pads. Lengths are compared after the dead
// zone, so a drifting idle pad counts as zero. On a tie the earlier pad wins, and without pads the
// result is zero.
Vector2 longest_stick(const Player &p_player, JoyAxis p_x, JoyAxis p_y) {
	Input *input = Input::get_singleton();
	Vector2 best;
	float best_length = 0.0f;
	const TypedArray<int> pads = input->get_connected_joypads();
	for (int64_t i = 0; i < pads.size(); i++) {
		const int device = int(pads[i]);
		const Vector2 stick = p_player.apply_stick_deadzone(Vector2(input->get_joy_axis(device, p_x), input->get_joy_axis(device, p_y)));
		const float length = stick.length();
		if (length > best_length) {
			best = stick;
			best_length = length;
		}
	}
	return best;
}

} // namespace

Vector2 Player::pad_left_stick() const {
	return longest_stick(*this, JOY_AXIS_LEFT_X, JOY_AXIS_LEFT_Y);
}

Vector2 Player::pad_right_stick() const {
	return longest_stick(*this, JOY_AXIS_RIGHT_X, JOY_AXIS_RIGHT_Y);
}

bool Player::pad_button_pressed(int p_button) const {
	bool held = false;
	pad_buttons_pressed(&p_button, &held, 1);
	return held;
}

// Both arrays must hold at least p_count entries. Each result is written, false included, so the
// caller need not clear them. The pad list is fetched once for the whole batch.
void Player::pad_buttons_pressed(const int *p_buttons, bool *r_pressed, int p_count) const {
	Input *input = Input::get_singleton();
	const TypedArray<int> pads = input->get_connected_joypads();
	for (int b = 0; b < p_count; b++) {
		r_pressed[b] = false;
		for (int64_t i = 0; i < pads.size(); i++) {
			if (input->is_joy_button_pressed(int(pads[i]), JoyButton(p_buttons[b]))) {
				r_pressed[b] = true;
				break;
			}
		}
	}
}

void Player::pad_rumble(float p_weak, float p_strong, float p_seconds) {
	Input *input = Input::get_singleton();
	// Zero must be turned away because Godot takes a zero duration as endless vibration.
	if (!(p_seconds > 0.0f) || !input) {
		return;
	}
	const float weak = std::min(std::max(p_weak, 0.0f), 1.0f);
	const float strong = std::min(std::max(p_strong, 0.0f), 1.0f);
	const TypedArray<int> pads = input->get_connected_joypads();
	for (int64_t i = 0; i < pads.size(); i++) {
		input->start_joy_vibration(int(pads[i]), weak, strong, p_seconds);
	}
	if (pads.size() > 0) {
		// The longer time is kept: a 0.09 second pulse during one with 0.5 left does not bring
		// forward the stop in update_pad_status.
		pad_rumble_left = std::max(pad_rumble_left, p_seconds);
	}
}

void Player::update_pad_status(float p_delta) {
	Input *input = Input::get_singleton();
	if (pad_rumble_left > 0.0f) {
		pad_rumble_left -= p_delta;
		if (pad_rumble_left <= 0.0f) {
			pad_rumble_left = 0.0f;
			const TypedArray<int> pads = input->get_connected_joypads();
			for (int64_t i = 0; i < pads.size(); i++) {
				input->stop_joy_vibration(int(pads[i]));
			}
		}
	}
	// Rumble counts down on every call, but connections are polled twice a second. Hints appear
	// only when pad_connected flips, so swapping one pad for another between polls passes
	// silently.
	pad_poll_timer -= p_delta;
	if (pad_poll_timer > 0.0f) {
		return;
	}
	pad_poll_timer = 0.5f;
	const TypedArray<int> pads = input->get_connected_joypads();
	if (pads.size() > 0) {
		pad_device = int(pads[0]);
		if (!pad_connected) {
			pad_connected = true;
			flash_hint(this, String::utf8("手柄已连接 · 左摇杆走 · 右摇杆看 · A 互动 · B 跳 · X 滚 · Y 烟花"), 3.4f, Lookup::SIBLING);
		}
	} else {
		pad_device = -1;
		if (pad_connected) {
			pad_connected = false;
			if (pad_rumble_left > 0.0f) {
				pad_rumble_left = 0.0f;
			}
			flash_hint(this, String::utf8("手柄已断开 · 改用键盘鼠标"), 3.4f, Lookup::SIBLING);
		}
	}
}

bool Player::interact_input() const {
	static const StringName interact("interact");
	return action_or_key(interact, KEY_E) || pad_button_pressed(JOY_BUTTON_A);
}

// Stores the new state on every call and is true only on the change from up to down: held values
// 1, 1, 0, 1 give 1, 0, 0, 1. Callers put it first in their conditions, because a skipped call
// would later take an old press for a new one.
bool Player::rising_edge(bool p_held, bool &r_prev) {
	const bool edge = p_held && !r_prev;
	r_prev = p_held;
	return edge;
}

void Player::_input(const Ref<InputEvent> &p_event) {
	Ref<InputEventKey> key = p_event;
	if (key.is_valid()) {
		// Key repeats are dropped, or holding the map key would flip the map open and shut.
		if (!key->is_pressed() || key->is_echo()) {
			return;
		}
		InputMap *map = InputMap::get_singleton();
		bool toggle = false;
		if (map && map->has_action("map_toggle")) {
			toggle = key->is_action_pressed("map_toggle", false, false);
		} else {
			toggle = key->get_keycode() == KEY_M || key->get_physical_keycode() == KEY_M;
		}
		if (toggle) {
			toggle_map();
		}
		return;
	}
	Ref<InputEventMouseMotion> motion = p_event;
	if (motion.is_valid() && mouse_captured) {
		// Several motion events can arrive between two reads, so they are summed. Without capture
		// the motion is ignored, which keeps the view still under the map.
		mouse_delta += motion->get_relative();
		mouse_moved = true;
		return;
	}
	Ref<InputEventMouseButton> button = p_event;
	if (button.is_valid() && button->is_pressed()) {
		if (button->get_button_index() == MOUSE_BUTTON_WHEEL_UP) {
			wheel_up_notches++;
		} else if (button->get_button_index() == MOUSE_BUTTON_WHEEL_DOWN) {
			wheel_down_notches++;
		}
	}
}

void Player::hotkey_help() {
	if (rising_edge(key_held(KEY_F1), help_key_prev) && !photo_mode && !is_album_open) {
		toggle_help();
	}
}

void Player::hotkey_album() {
	if (rising_edge(key_held(KEY_O), album_key_prev) && !is_help_open && !photo_mode) {
		toggle_album();
	}
}

void Player::hotkeys_main() {
	if (rising_edge(key_held(KEY_H), hud_key_prev) && !is_sleeping && !photo_mode) {
		hud_hidden = !hud_hidden;
		set_hud_visible(!hud_hidden);
		save_settings();
		show_toast(String::utf8(hud_hidden ? "界面已收起 · H 恢复" : "界面已恢复"), 1.8f);
	}

	if (rising_edge(key_held(KEY_F11), fullscreen_key_prev) && !is_sleeping) {
		DisplayServer *display = DisplayServer::get_singleton();
		const DisplayServer::WindowMode mode = display->window_get_mode();
		if (mode == DisplayServer::WINDOW_MODE_FULLSCREEN || mode == DisplayServer::WINDOW_MODE_EXCLUSIVE_FULLSCREEN) {
			display->window_set_mode(DisplayServer::WINDOW_MODE_WINDOWED);
			fullscreen = false;
			show_toast(String::utf8("窗口模式"), 1.6f);
		} else {
			display->window_set_mode(DisplayServer::WINDOW_MODE_FULLSCREEN);
			fullscreen = true;
			show_toast(String::utf8("全屏模式 · F11 返回"), 1.6f);
		}
		save_settings();
	}

	const bool up = key_held(KEY_EQUAL) || key_held(KEY_KP_ADD);
	const bool down = key_held(KEY_MINUS) || key_held(KEY_KP_SUBTRACT);
	// Both directions share one remembered state, so pressing minus while plus is held is not a
	// new press. With both down, up wins.
	if (rising_edge(up || down, volume_key_prev) && !is_sleeping) {
		const float step = up ? 0.1f : -0.1f;
		set_master_volume(std::min(std::max(volume + step, 0.0f), 1.0f));
		save_settings();
		// Steps of 0.1 are not exact in binary, so the percentage is rounded; cutting 69.99999
		// would show 69.
		show_toast(String::utf8("音量 ") + String::num_int64(int64_t(std::lround(100.0f * volume))) + "%", 1.2f);
	}

	if (rising_edge(key_held(KEY_F3), debug_key_prev) && !is_sleeping && debug_overlay) {
		toggle_debug_overlay();
	}

	if (rising_edge(key_held(KEY_V), camera_preset_key_prev) && !is_sleeping && !photo_mode) {
		camera_preset = (camera_preset + 1) % 3;
		camera_zoom = CAMERA_PRESET_ZOOM[camera_preset];
		show_toast(String::utf8(CAMERA_PRESET_TEXT[camera_preset]), 1.4f);
	}

	if (rising_edge(key_held(KEY_P), photo_key_prev) && !is_sleeping && !is_boating) {
		set_photo_mode(!photo_mode);
	}
}

void Player::hotkeys_photo() {
	if (rising_edge(key_held(KEY_F12), screenshot_key_prev) && photo_mode) {
		save_screenshot();
	}
	const bool held[3] = { key_held(KEY_1), key_held(KEY_2), key_held(KEY_3) };
	bool any_edge = false;
	for (int i = 0; i < 3; i++) {
		// rising_edge comes before the || so that all three key states are updated; the other
		// order would skip the rest after the first edge.
		any_edge = rising_edge(held[i], filter_key_prev[i]) || any_edge;
	}
	if (any_edge && photo_mode) {
		// The lowest held digit wins: pressing 2 while 1 is down gives filter 1.
		photo_filter = held[0] ? 1 : (held[1] ? 2 : 3);
		apply_photo_filter();
	}
}

void Player::hotkey_weather() {
	if (!rising_edge(key_held(KEY_T) || key_held(KEY_F8), weather_key_prev)) {
		return;
	}
	SkyCycle *weather_sky = find_sibling<SkyCycle>(this, "SkyCycle");
	if (!weather_sky) {
		return;
	}
	float cloud = 0.0f;
	float rain = 0.0f;
	float snow = 0.0f;
	int next = 0;
	// The cycle goes from 0 or 1 to rain at 2, from 2 or 3 to snow at 4, and from higher values
	// back to 0 with all amounts zero.
	if (weather_sky->weather <= 1) {
		next = 2;
		cloud = 0.92f;
		rain = 0.6f;
	} else if (weather_sky->weather <= 3) {
		next = 4;
		cloud = 0.95f;
		snow = 1.0f;
	}
	weather_sky->set_weather(next);
	weather_sky->cloud = cloud;
	// Current value and target get the same number, leaving no difference to blend, so the weather
	// changes at once.
	weather_sky->cloud_target = cloud;
	weather_sky->rain_amount = rain;
	weather_sky->rain_target = rain;
	weather_sky->snow_amount = snow;
	weather_sky->snow_target = snow;
}

} // namespace godot
