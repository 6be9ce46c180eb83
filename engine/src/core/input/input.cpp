/*
 * Keeps the polled input state and turns queued events into it. Events and joypad connections
 * share one queue; input_flush_events() takes them in order, updates keys, buttons, axes, mouse
 * position and the matching actions, and then hands each event to the receiver, if there is one.
 * The state lives in the single InputData returned by data(), not in the Input object, whose
 * getters read it. action_press() and action_release() bypass the queue and change an action at
 * once. Velocity and vibration depend on a clock that advances only through input_advance_time().
 */
#include <godot_cpp/classes/display_server.hpp>
#include <godot_cpp/classes/engine.hpp>
#include <godot_cpp/classes/input.hpp>
#include <godot_cpp/classes/input_event_action.hpp>
#include <godot_cpp/classes/input_event_joypad_button.hpp>
#include <godot_cpp/classes/input_event_joypad_motion.hpp>
#include <godot_cpp/classes/input_event_key.hpp>
#include <godot_cpp/classes/input_event_mouse_button.hpp>
#include <godot_cpp/classes/input_event_mouse_motion.hpp>
#include <godot_cpp/classes/input_map.hpp>
#include <godot_cpp/core/math.hpp>

#include "core/input/input_internal.hpp"

#include <algorithm>
#include <map>
#include <set>
#include <vector>

namespace godot {

namespace {

// No real frame counter gets this high, so an action that was never touched does not look as if it
// had changed in frame 0.
constexpr uint64_t NEVER = UINT64_MAX;

struct EventState {
	bool pressed = false;
	float strength = 0.0f;
	float raw_strength = 0.0f;
};

// Combines two sources: device_states, filled by events, and the api_ fields, filled by
// action_press(). pressed, strength and raw_strength are a cache over both, so a change to a
// source must be followed by a rebuild. Physics and process frames are stamped separately because
// the two counters advance on their own.
struct ActionState {
	uint64_t pressed_physics_frame = NEVER;
	uint64_t pressed_process_frame = NEVER;
	uint64_t released_physics_frame = NEVER;
	uint64_t released_process_frame = NEVER;
	bool exact = true;
	bool api_pressed = false;
	float api_strength = 0.0f;
	// device -> event index of the action -> state
	std::map<int, std::map<int, EventState>> device_states;
	bool pressed = false;
	float strength = 0.0f;
	float raw_strength = 0.0f;
};

struct Joypad {
	String name;
	String guid;
	std::set<int> buttons;
	std::map<int, float> axes;
};

// started is a reading of InputData::time, so the end of the vibration is judged against that
// clock.
struct Vibration {
	float weak = 0.0f;
	float strong = 0.0f;
	float duration = 0.0f;
	double started = 0.0;
};

// Mouse velocity from the motion of the last tenth of a second or more, as the engine estimates it.
struct VelocityTrack {
	static constexpr double MIN_REF_FRAME = 0.1;
	static constexpr double MAX_REF_FRAME = 0.3;
	double last_time = -1.0;
	Vector2 velocity;
	Vector2 accum;
	double accum_t = 0.0;

	void update(const Vector2 &p_delta, double p_now) {
		// The first call has no earlier time, so dt becomes 1.3, which is above the limit and
		// leads into the restart below.
		const double dt = last_time < 0.0 ? MAX_REF_FRAME + 1.0 : p_now - last_time;
		last_time = p_now;
		// After a gap of more than 0.3 seconds the old samples say nothing about the present
		// speed, so the velocity drops to zero and counting starts again from this motion.
		if (dt > MAX_REF_FRAME) {
			velocity = Vector2();
			accum = p_delta;
			accum_t = 0.0;
			return;
		}
		accum += p_delta;
		accum_t += dt;
		// Too short a sample leaves the previous velocity in force. Once enough time has gathered
		// the motion is averaged: 20 pixels over 0.125 seconds give 160 pixels per second.
		if (accum_t < MIN_REF_FRAME) {
			return;
		}
		velocity = accum / real_t(accum_t);
		accum = Vector2();
		accum_t = 0.0;
	}
};

// A null event marks the entry as a connection change, and only then do the joy_ fields count. One
// queue for both keeps a connection in order with the button events around it.
struct Queued {
	Ref<InputEvent> event;
	int joy_device = -1;
	bool joy_connected = false;
	String joy_name;
};

struct InputData {
	// One key event can enter all three sets, since it may carry a keycode, a physical keycode and
	// a label, each with its own query method.
	std::set<int64_t> keys;
	std::set<int64_t> physical_keys;
	std::set<int64_t> key_labels;
	// Bit (button index - 1) is set while that button is held: left is 1, right 2, middle 4, so
	// left and right together give 3.
	int64_t mouse_mask = 0;
	Vector2 mouse_position;
	bool mouse_position_set = false;
	VelocityTrack velocity;
	std::map<int, Joypad> joypads;
	std::map<int, Vibration> vibrations;
	std::map<StringName, ActionState> actions;
	std::vector<Queued> queue;
	bool accumulate = true;
	double time = 0.0;
};

InputData &data() {
	static InputData d;
	return d;
}

// Rebuilds the cache from nothing, so a released source drops out. The action is pressed if any
// source is, and takes the largest strength: a stick at 0.4 and a held key at 1.0 give 1.0, and
// once the key goes up the result falls back to 0.4.
void update_action_cache(const StringName &p_action, ActionState &r_state) {
	r_state.pressed = false;
	r_state.strength = 0.0f;
	r_state.raw_strength = 0.0f;
	for (const auto &device : r_state.device_states) {
		for (const auto &e : device.second) {
			r_state.pressed = r_state.pressed || e.second.pressed;
			r_state.strength = std::max(r_state.strength, e.second.strength);
			r_state.raw_strength = std::max(r_state.raw_strength, e.second.raw_strength);
		}
	}
	if (r_state.api_pressed) {
		r_state.pressed = true;
		r_state.strength = std::max(r_state.strength, r_state.api_strength);
		r_state.raw_strength = std::max(r_state.raw_strength, r_state.api_strength);
	}
	(void)p_action;
}

// The polled state an event leaves behind: keys, buttons, axes, then every action the event belongs to.
void apply_event(const Ref<InputEvent> &p_event) {
	InputData &d = data();
	if (const InputEventKey *k = Object::cast_to<InputEventKey>(p_event.ptr())) {
		// An echo repeats a key that is already held, so the sets stay as they are.
		if (!k->is_echo()) {
			auto update = [&](std::set<int64_t> &r_set, Key p_key) {
				// KEY_NONE means the event lacks this kind of code; storing it would make
				// unrelated keys share one entry.
				if (p_key == KEY_NONE) {
					return;
				}
				if (k->is_pressed()) {
					r_set.insert(int64_t(p_key));
				} else {
					r_set.erase(int64_t(p_key));
				}
			};
			update(d.keys, k->get_keycode());
			update(d.physical_keys, k->get_physical_keycode());
			update(d.key_labels, k->get_key_label());
		}
	}
	if (InputEventMouseButton *mb = Object::cast_to<InputEventMouseButton>(p_event.ptr())) {
		const int64_t bit = int64_t(1) << (int64_t(mb->get_button_index()) - 1);
		if (mb->get_button_index() > MOUSE_BUTTON_NONE) {
			if (mb->is_pressed()) {
				d.mouse_mask |= bit;
			} else {
				d.mouse_mask &= ~bit;
			}
		}
		// Comes after the mask update, so the event reports the held buttons with its own change
		// included. Its position is replaced by the tracked one, so a click lands where the last
		// motion or warp left the pointer.
		mb->_standin_set_button_mask_bits(d.mouse_mask);
		mb->set_position(d.mouse_position);
		mb->set_global_position(d.mouse_position);
	}
	if (InputEventMouseMotion *mm = Object::cast_to<InputEventMouseMotion>(p_event.ptr())) {
		d.mouse_position = mm->get_position();
		d.velocity.update(mm->get_relative(), d.time);
		// A zero velocity is taken as not supplied and gets the estimate; a velocity set
		// beforehand is kept.
		if (mm->get_velocity() == Vector2()) {
			mm->set_velocity(d.velocity.velocity);
			mm->set_screen_velocity(d.velocity.velocity);
		}
		mm->_standin_set_button_mask_bits(d.mouse_mask);
	}
	if (const InputEventJoypadButton *jb = Object::cast_to<InputEventJoypadButton>(p_event.ptr())) {
		auto it = d.joypads.find(jb->get_device());
		// A device that is not connected has no pad state to change, but the action loop below
		// still handles its event.
		if (it != d.joypads.end()) {
			if (jb->is_pressed()) {
				it->second.buttons.insert(int(jb->get_button_index()));
			} else {
				it->second.buttons.erase(int(jb->get_button_index()));
			}
		}
	}
	if (const InputEventJoypadMotion *jm = Object::cast_to<InputEventJoypadMotion>(p_event.ptr())) {
		auto it = d.joypads.find(jm->get_device());
		if (it != d.joypads.end()) {
			it->second.axes[int(jm->get_axis())] = Math::clamp(float(jm->get_axis_value()), -1.0f, 1.0f);
		}
	}

	Engine *engine = Engine::get_singleton();
	for (const StringName &action : standin::input_map_action_names()) {
		bool pressed = false;
		float strength = 0.0f;
		float raw_strength = 0.0f;
		// A negative index means the event does not belong to the action; otherwise it names the
		// binding that matched and becomes the key of the slot below.
		const int index = standin::input_map_match(p_event.ptr(), action, false, &pressed, &strength, &raw_strength);
		if (index < 0) {
			continue;
		}
		// Without this, a key still held after action_release() would press the action again with
		// its next echo.
		if (p_event->is_echo()) {
			continue;
		}
		ActionState &state = d.actions[action];
		// Each device and binding has its own slot. With W and Up bound to one action and both
		// held, releasing W clears only its slot and the action stays pressed.
		EventState &e = state.device_states[p_event->get_device()][index];
		e.pressed = pressed;
		e.strength = strength;
		e.raw_strength = raw_strength;
		// A matching release also ends a press made with action_press(), which would otherwise
		// keep the action held.
		if (!pressed) {
			state.api_pressed = false;
			state.api_strength = 0.0f;
		}
		state.exact = standin::input_map_match(p_event.ptr(), action, true, nullptr, nullptr, nullptr) >= 0;
		// Read before the cache is rebuilt, because only a difference between the old and new
		// value stamps a frame.
		const bool was_pressed = state.pressed;
		update_action_cache(action, state);
		// Stamped with the frames now running, so the next physics tick and process frame see the change.
		if (state.pressed && !was_pressed) {
			state.pressed_physics_frame = engine->get_physics_frames();
			state.pressed_process_frame = engine->get_process_frames();
		}
		if (!state.pressed && was_pressed) {
			state.released_physics_frame = engine->get_physics_frames();
			state.released_process_frame = engine->get_process_frames();
		}
	}
}

void apply_joy_connection(const Queued &p_item) {
	InputData &d = data();
	if (p_item.joy_connected) {
		// A fresh pad replaces what was stored for this device, so no button or axis carries over
		// from an earlier connection.
		Joypad pad;
		pad.name = p_item.joy_name;
		pad.guid = "__XINPUT_DEVICE__";
		d.joypads[p_item.joy_device] = pad;
	} else {
		d.joypads.erase(p_item.joy_device);
		d.vibrations.erase(p_item.joy_device);
		// Whatever the pad held is let go.
		for (auto &action : d.actions) {
			auto it = action.second.device_states.find(p_item.joy_device);
			if (it == action.second.device_states.end()) {
				continue;
			}
			const bool was_pressed = action.second.pressed;
			// Drops every slot of the device at once. If another device or action_press() still
			// holds the action, it stays pressed and no release is stamped.
			action.second.device_states.erase(it);
			update_action_cache(action.first, action.second);
			if (was_pressed && !action.second.pressed) {
				action.second.released_physics_frame = Engine::get_singleton()->get_physics_frames();
				action.second.released_process_frame = Engine::get_singleton()->get_process_frames();
			}
		}
	}
	// Emitted last, so a handler that polls Input already finds the pad added or gone.
	Input::get_singleton()->emit_signal("joy_connection_changed", p_item.joy_device, p_item.joy_connected);
}

} // namespace

Input *Input::get_singleton() {
	static Input *singleton = memnew(Input);
	return singleton;
}

// Axes are not looked at here; a stick counts only when it presses an action. The action check
// also finds presses made with action_press().
bool Input::is_anything_pressed() const {
	const InputData &d = data();
	if (!d.keys.empty() || !d.physical_keys.empty() || d.mouse_mask != 0) {
		return true;
	}
	for (const auto &pad : d.joypads) {
		if (!pad.second.buttons.empty()) {
			return true;
		}
	}
	for (const auto &a : d.actions) {
		if (a.second.pressed) {
			return true;
		}
	}
	return false;
}

bool Input::is_key_pressed(Key p_keycode) const {
	return data().keys.count(int64_t(p_keycode)) > 0;
}

bool Input::is_physical_key_pressed(Key p_keycode) const {
	return data().physical_keys.count(int64_t(p_keycode)) > 0;
}

bool Input::is_key_label_pressed(Key p_keycode) const {
	return data().key_labels.count(int64_t(p_keycode)) > 0;
}

bool Input::is_mouse_button_pressed(MouseButton p_button) const {
	// Index 0 and below have no bit, and the shift count would be negative.
	if (p_button <= MOUSE_BUTTON_NONE) {
		return false;
	}
	return (data().mouse_mask & (int64_t(1) << (int64_t(p_button) - 1))) != 0;
}

bool Input::is_joy_button_pressed(int32_t p_device, JoyButton p_button) const {
	auto it = data().joypads.find(p_device);
	return it != data().joypads.end() && it->second.buttons.count(int(p_button)) > 0;
}

// Reports an unknown action and returns m_retval from the method that uses it, so it has to stand
// directly in that method's body.
#define STANDIN_CHECK_ACTION(m_action, m_retval) \
	ERR_FAIL_COND_V_MSG(!InputMap::get_singleton()->has_action(m_action), m_retval, standin::input_map_missing_action_text(m_action))

bool Input::is_action_pressed(const StringName &p_action, bool p_exact_match) const {
	STANDIN_CHECK_ACTION(p_action, false);
	auto it = data().actions.find(p_action);
	// An action gets an entry only once an event, action_press() or action_release() touches it,
	// so a missing one counts as not pressed.
	if (it == data().actions.end()) {
		return false;
	}
	return it->second.pressed && (p_exact_match ? it->second.exact : true);
}

// Compares the stamp with the current frame and does not ask whether the action is still held, so
// a press and release within one frame still counts. Inside a physics tick the physics counter
// decides, elsewhere the process counter, which lets each loop see the change in its own frame.
bool Input::is_action_just_pressed(const StringName &p_action, bool p_exact_match) const {
	STANDIN_CHECK_ACTION(p_action, false);
	auto it = data().actions.find(p_action);
	if (it == data().actions.end() || (p_exact_match && !it->second.exact)) {
		return false;
	}
	Engine *engine = Engine::get_singleton();
	if (engine->is_in_physics_frame()) {
		return it->second.pressed_physics_frame == engine->get_physics_frames();
	}
	return it->second.pressed_process_frame == engine->get_process_frames();
}

bool Input::is_action_just_released(const StringName &p_action, bool p_exact_match) const {
	STANDIN_CHECK_ACTION(p_action, false);
	auto it = data().actions.find(p_action);
	if (it == data().actions.end() || (p_exact_match && !it->second.exact)) {
		return false;
	}
	Engine *engine = Engine::get_singleton();
	if (engine->is_in_physics_frame()) {
		return it->second.released_physics_frame == engine->get_physics_frames();
	}
	return it->second.released_process_frame == engine->get_process_frames();
}

double Input::get_action_strength(const StringName &p_action, bool p_exact_match) const {
	STANDIN_CHECK_ACTION(p_action, 0.0f);
	auto it = data().actions.find(p_action);
	if (it == data().actions.end() || (p_exact_match && !it->second.exact)) {
		return 0.0f;
	}
	return it->second.strength;
}

// The raw value leaves the deadzone out: an axis at 0.1 with a deadzone of 0.2 has strength 0 but
// raw strength 0.1. get_vector() builds on this.
double Input::get_action_raw_strength(const StringName &p_action, bool p_exact_match) const {
	STANDIN_CHECK_ACTION(p_action, 0.0f);
	auto it = data().actions.find(p_action);
	if (it == data().actions.end() || (p_exact_match && !it->second.exact)) {
		return 0.0f;
	}
	return it->second.raw_strength;
}

// Opposite actions cancel out: 0.75 positive and 0.25 negative give 0.5, and both fully held give
// 0.
double Input::get_axis(const StringName &p_negative_action, const StringName &p_positive_action) const {
	return float(get_action_strength(p_positive_action)) - float(get_action_strength(p_negative_action));
}

Vector2 Input::get_vector(const StringName &p_negative_x, const StringName &p_positive_x, const StringName &p_negative_y, const StringName &p_positive_y, double p_deadzone) const {
	// Raw strengths are used so that one round deadzone on the vector's length replaces the
	// separate ones of the four actions; with those, a diagonal push would lose its smaller
	// component.
	Vector2 v(float(get_action_raw_strength(p_positive_x)) - float(get_action_raw_strength(p_negative_x)), float(get_action_raw_strength(p_positive_y)) - float(get_action_raw_strength(p_negative_y)));
	float deadzone = float(p_deadzone);
	// A negative value, such as the bound default of -1, asks for the average of the four actions'
	// own deadzones.
	if (deadzone < 0.0f) {
		InputMap *map = InputMap::get_singleton();
		deadzone = 0.25f * (float(map->action_get_deadzone(p_positive_x)) + float(map->action_get_deadzone(p_negative_x)) + float(map->action_get_deadzone(p_positive_y)) + float(map->action_get_deadzone(p_negative_y)));
	}
	const float length = v.length();
	// With a deadzone of 0 this still catches a zero length, so the divisions below do not meet
	// it.
	if (length <= deadzone) {
		return Vector2();
	}
	// Two full directions give (1, 1) with length 1.414; the division makes it about (0.707,
	// 0.707), so a diagonal is no stronger than a straight push.
	if (length > 1.0f) {
		return v / length;
	}
	// Stretches the range from deadzone to 1 over 0 to 1, so the output starts from zero without a
	// jump. With a deadzone of 0.2, (0.6, 0) gives 0.5 from inverse_lerp and becomes (0.5, 0).
	return v * (Math::inverse_lerp(deadzone, 1.0f, length) / length);
}

bool Input::is_joy_known(int32_t p_device) {
	return data().joypads.count(p_device) > 0;
}

double Input::get_joy_axis(int32_t p_device, JoyAxis p_axis) const {
	auto it = data().joypads.find(p_device);
	if (it == data().joypads.end()) {
		return 0.0f;
	}
	auto axis = it->second.axes.find(int(p_axis));
	return axis == it->second.axes.end() ? 0.0f : axis->second;
}

String Input::get_joy_name(int32_t p_device) {
	auto it = data().joypads.find(p_device);
	return it == data().joypads.end() ? String() : it->second.name;
}

String Input::get_joy_guid(int32_t p_device) const {
	auto it = data().joypads.find(p_device);
	return it == data().joypads.end() ? String() : it->second.guid;
}

TypedArray<int> Input::get_connected_joypads() {
	TypedArray<int> result;
	for (const auto &pad : data().joypads) {
		result.push_back(pad.first);
	}
	return result;
}

// Returns the stored values even after the duration has run out; input_joy_vibration_active() is
// what checks the time.
Vector2 Input::get_joy_vibration_strength(int32_t p_device) {
	auto it = data().vibrations.find(p_device);
	return it == data().vibrations.end() ? Vector2() : Vector2(it->second.weak, it->second.strong);
}

double Input::get_joy_vibration_duration(int32_t p_device) {
	auto it = data().vibrations.find(p_device);
	return it == data().vibrations.end() ? 0.0f : it->second.duration;
}

void Input::start_joy_vibration(int32_t p_device, double p_weak_magnitude, double p_strong_magnitude, double p_duration) {
	// Out-of-range magnitudes are ignored, as the engine does.
	if (float(p_weak_magnitude) < 0.0f || float(p_weak_magnitude) > 1.0f || float(p_strong_magnitude) < 0.0f || float(p_strong_magnitude) > 1.0f) {
		return;
	}
	Vibration v;
	v.weak = p_weak_magnitude;
	v.strong = p_strong_magnitude;
	v.duration = p_duration;
	v.started = data().time;
	// Replaces a vibration already running and so restarts its time. The pad need not be
	// connected, but the entry counts as active only while it is.
	data().vibrations[p_device] = v;
}

// Stores a zero entry instead of erasing, so strength and duration read 0 and nothing counts as
// active.
void Input::stop_joy_vibration(int32_t p_device) {
	Vibration v;
	v.started = data().time;
	data().vibrations[p_device] = v;
}

// Reading the velocity counts as a motion of zero, so it falls to zero once the mouse rests.
Vector2 Input::get_last_mouse_velocity() {
	data().velocity.update(Vector2(), data().time);
	return data().velocity.velocity;
}

Vector2 Input::get_last_mouse_screen_velocity() {
	return get_last_mouse_velocity();
}

BitField<MouseButtonMask> Input::get_mouse_button_mask() const {
	return BitField<MouseButtonMask>(data().mouse_mask);
}

void Input::set_mouse_mode(MouseMode p_mode) {
	DisplayServer::get_singleton()->mouse_set_mode(DisplayServer::MouseMode(p_mode));
}

Input::MouseMode Input::get_mouse_mode() const {
	return MouseMode(DisplayServer::get_singleton()->mouse_get_mode());
}

// Moves only the tracked position; no motion event is queued. The flag keeps
// input_mouse_position() from putting the window centre in its place.
void Input::warp_mouse(const Vector2 &p_position) {
	data().mouse_position = p_position;
	data().mouse_position_set = true;
}

void Input::action_press(const StringName &p_action, double p_strength) {
	ERR_FAIL_COND_MSG(!InputMap::get_singleton()->has_action(p_action), standin::input_map_missing_action_text(p_action));
	ActionState &state = data().actions[p_action];
	// Only the change from released to pressed is stamped, so calling this each frame on a held
	// action is not a new press.
	if (!state.pressed) {
		state.pressed_physics_frame = Engine::get_singleton()->get_physics_frames();
		state.pressed_process_frame = Engine::get_singleton()->get_process_frames();
	}
	state.exact = true;
	state.api_pressed = true;
	state.api_strength = Math::clamp(float(p_strength), 0.0f, 1.0f);
	update_action_cache(p_action, state);
}

void Input::action_release(const StringName &p_action) {
	ERR_FAIL_COND_MSG(!InputMap::get_singleton()->has_action(p_action), standin::input_map_missing_action_text(p_action));
	ActionState &state = data().actions[p_action];
	state.pressed = false;
	state.strength = 0.0f;
	state.raw_strength = 0.0f;
	state.released_physics_frame = Engine::get_singleton()->get_physics_frames();
	state.released_process_frame = Engine::get_singleton()->get_process_frames();
	// Forgets the slots of all devices, so the action is released even while a key is down. With
	// no source left the cache can only be zero, which is why it is written directly above.
	state.device_states.clear();
	state.exact = true;
	state.api_pressed = false;
	state.api_strength = 0.0f;
}

void Input::parse_input_event(const Ref<InputEvent> &p_event) {
	ERR_FAIL_COND(p_event.is_null());
	standin::input_queue_event(p_event);
}

void Input::flush_buffered_events() {
	// No receiver is given: state is updated and joypad signals go out, but the events are not
	// delivered to a listener from here.
	standin::input_flush_events(nullptr);
}

void Input::set_use_accumulated_input(bool p_enable) {
	data().accumulate = p_enable;
}

bool Input::is_using_accumulated_input() {
	return data().accumulate;
}

void Input::_bind_methods() {
	ClassDB::bind_method(D_METHOD("is_anything_pressed"), &Input::is_anything_pressed);
	ClassDB::bind_method(D_METHOD("is_key_pressed", "keycode"), &Input::is_key_pressed);
	ClassDB::bind_method(D_METHOD("is_physical_key_pressed", "keycode"), &Input::is_physical_key_pressed);
	ClassDB::bind_method(D_METHOD("is_key_label_pressed", "keycode"), &Input::is_key_label_pressed);
	ClassDB::bind_method(D_METHOD("is_mouse_button_pressed", "button"), &Input::is_mouse_button_pressed);
	ClassDB::bind_method(D_METHOD("is_joy_button_pressed", "device", "button"), &Input::is_joy_button_pressed);
	ClassDB::bind_method(D_METHOD("is_action_pressed", "action", "exact_match"), &Input::is_action_pressed, DEFVAL(false));
	ClassDB::bind_method(D_METHOD("is_action_just_pressed", "action", "exact_match"), &Input::is_action_just_pressed, DEFVAL(false));
	ClassDB::bind_method(D_METHOD("is_action_just_released", "action", "exact_match"), &Input::is_action_just_released, DEFVAL(false));
	ClassDB::bind_method(D_METHOD("get_action_strength", "action", "exact_match"), &Input::get_action_strength, DEFVAL(false));
	ClassDB::bind_method(D_METHOD("get_action_raw_strength", "action", "exact_match"), &Input::get_action_raw_strength, DEFVAL(false));
	ClassDB::bind_method(D_METHOD("get_axis", "negative_action", "positive_action"), &Input::get_axis);
	ClassDB::bind_method(D_METHOD("get_vector", "negative_x", "positive_x", "negative_y", "positive_y", "deadzone"), &Input::get_vector, DEFVAL(-1.0f));
	ClassDB::bind_method(D_METHOD("is_joy_known", "device"), &Input::is_joy_known);
	ClassDB::bind_method(D_METHOD("get_joy_axis", "device", "axis"), &Input::get_joy_axis);
	ClassDB::bind_method(D_METHOD("get_joy_name", "device"), &Input::get_joy_name);
	ClassDB::bind_method(D_METHOD("get_joy_guid", "device"), &Input::get_joy_guid);
	ClassDB::bind_method(D_METHOD("get_connected_joypads"), &Input::get_connected_joypads);
	ClassDB::bind_method(D_METHOD("get_joy_vibration_strength", "device"), &Input::get_joy_vibration_strength);
	ClassDB::bind_method(D_METHOD("get_joy_vibration_duration", "device"), &Input::get_joy_vibration_duration);
	ClassDB::bind_method(D_METHOD("start_joy_vibration", "device", "weak_magnitude", "strong_magnitude", "duration"), &Input::start_joy_vibration, DEFVAL(0.0f));
	ClassDB::bind_method(D_METHOD("stop_joy_vibration", "device"), &Input::stop_joy_vibration);
	ClassDB::bind_method(D_METHOD("get_last_mouse_velocity"), &Input::get_last_mouse_velocity);
	ClassDB::bind_method(D_METHOD("get_last_mouse_screen_velocity"), &Input::get_last_mouse_screen_velocity);
	ClassDB::bind_method(D_METHOD("set_mouse_mode", "mode"), &Input::set_mouse_mode);
	ClassDB::bind_method(D_METHOD("get_mouse_mode"), &Input::get_mouse_mode);
	ClassDB::bind_method(D_METHOD("warp_mouse", "position"), &Input::warp_mouse);
	ClassDB::bind_method(D_METHOD("action_press", "action", "strength"), &Input::action_press, DEFVAL(1.0f));
	ClassDB::bind_method(D_METHOD("action_release", "action"), &Input::action_release);
	ClassDB::bind_method(D_METHOD("parse_input_event", "event"), &Input::parse_input_event);
	ClassDB::bind_method(D_METHOD("flush_buffered_events"), &Input::flush_buffered_events);
	ClassDB::bind_method(D_METHOD("set_use_accumulated_input", "enable"), &Input::set_use_accumulated_input);
	ClassDB::bind_method(D_METHOD("is_using_accumulated_input"), &Input::is_using_accumulated_input);
	ADD_PROPERTY(PropertyInfo(Variant::INT, "mouse_mode"), "set_mouse_mode", "get_mouse_mode");
	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "use_accumulated_input"), "set_use_accumulated_input", "is_using_accumulated_input");
	// Must agree with the emit in apply_joy_connection(): same name, device first, then the
	// connected flag.
	ADD_SIGNAL(MethodInfo("joy_connection_changed", PropertyInfo(Variant::INT, "device"), PropertyInfo(Variant::BOOL, "connected")));
	BIND_ENUM_CONSTANT(MOUSE_MODE_VISIBLE);
	BIND_ENUM_CONSTANT(MOUSE_MODE_HIDDEN);
	BIND_ENUM_CONSTANT(MOUSE_MODE_CAPTURED);
	BIND_ENUM_CONSTANT(MOUSE_MODE_CONFINED);
	BIND_ENUM_CONSTANT(MOUSE_MODE_CONFINED_HIDDEN);
}

} // namespace godot

namespace standin {

using namespace godot;

void input_queue_event(const Ref<InputEvent> &p_event) {
	if (p_event.is_null()) {
		return;
	}
	InputData &d = data();
	// Consecutive mouse motion with the same buttons held becomes one event, as the engine accumulates it.
	InputEventMouseMotion *mm = Object::cast_to<InputEventMouseMotion>(p_event.ptr());
	if (mm && d.accumulate && !d.queue.empty()) {
		InputEventMouseMotion *last = Object::cast_to<InputEventMouseMotion>(d.queue.back().event.ptr());
		// Only the newest queue entry is a candidate, so a click between two motions keeps its
		// place in the order.
		if (last && last->get_device() == mm->get_device() && last->_standin_get_button_mask_bits() == mm->_standin_get_button_mask_bits() && int64_t(last->get_modifiers_mask()) == int64_t(mm->get_modifiers_mask())) {
			// Relative motion adds up while the position takes the newest value: moves of (3, 0)
			// and (2, 1) give (5, 1). The queued object itself changes, so a caller still holding
			// it sees the sums.
			last->set_relative(last->get_relative() + mm->get_relative());
			last->set_screen_relative(last->get_screen_relative() + mm->get_screen_relative());
			last->set_position(mm->get_position());
			last->set_global_position(mm->get_global_position());
			return;
		}
	}
	Queued q;
	q.event = p_event;
	d.queue.push_back(q);
}

void input_queue_joy_connection(int p_device, bool p_connected, const std::string &p_name) {
	Queued q;
	q.joy_device = p_device;
	q.joy_connected = p_connected;
	q.joy_name = String::utf8(p_name.c_str());
	data().queue.push_back(q);
}

void input_flush_events(const std::function<void(const Ref<InputEvent> &)> &p_deliver) {
	InputData &d = data();
	// Events that arrive while delivering (parse_input_event from _input) wait for the next frame.
	std::vector<Queued> batch;
	batch.swap(d.queue);
	for (const Queued &item : batch) {
		if (item.event.is_null()) {
			apply_joy_connection(item);
			continue;
		}
		// State comes before delivery, so a receiver that polls Input gets values that already
		// include this event.
		apply_event(item.event);
		if (p_deliver) {
			p_deliver(item.event);
		}
	}
}

void input_advance_time(double p_delta) {
	data().time += p_delta;
}

Vector2 input_mouse_position() {
	InputData &d = data();
	if (!d.mouse_position_set) {
		// Until a position is set the pointer is taken to be at the window centre in whole pixels:
		// 1281 by 721 gives (640, 360).
		Vector2i size = DisplayServer::get_singleton()->window_get_size();
		d.mouse_position = Vector2(real_t(size.x / 2), real_t(size.y / 2));
		d.mouse_position_set = true;
	}
	return d.mouse_position;
}

bool input_joy_vibration_active(int p_device) {
	InputData &d = data();
	auto it = d.vibrations.find(p_device);
	if (it == d.vibrations.end() || d.joypads.count(p_device) == 0) {
		return false;
	}
	const Vibration &v = it->second;
	if (v.weak == 0.0f && v.strong == 0.0f) {
		return false;
	}
	// A duration of 0 or less runs until it is stopped. The small margin absorbs rounding in the
	// summed clock: with 0.5 asked for, an elapsed 0.49999999999 already counts as finished.
	return v.duration <= 0.0f || d.time - v.started < double(v.duration) - 1e-9;
}

void input_reset() {
	// Drops the state, the pending queue and the settings together; accumulation is on again and
	// the clock restarts at 0.
	data() = InputData();
	display_reset();
	input_map_reload();
}

} // namespace standin
