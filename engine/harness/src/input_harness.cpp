/*
 * Turns plain calls about keys, mouse, actions and joypads into engine input events and queues
 * them; nothing is delivered until the queue is flushed. Modifier keys, pressed mouse buttons and
 * held keys are remembered here at the moment of queuing, so a later event carries the state left
 * by the earlier ones. Held keys produce echoes only when input_repeat_held_keys() is called with
 * the time that has passed. All this state is shared by the whole process, and reset_input()
 * clears it together with the engine's own input state.
 */
#include <godot_cpp/classes/display_server.hpp>
#include <godot_cpp/classes/input.hpp>
#include <godot_cpp/classes/input_event_action.hpp>
#include <godot_cpp/classes/input_event_joypad_button.hpp>
#include <godot_cpp/classes/input_event_joypad_motion.hpp>
#include <godot_cpp/classes/input_event_key.hpp>
#include <godot_cpp/classes/input_event_mouse_button.hpp>
#include <godot_cpp/classes/input_event_mouse_motion.hpp>
#include <standin/harness.hpp>

#include "core/input/input_internal.hpp"

#include <map>

namespace standin {

using namespace godot;

namespace {

// What a US keyboard types for a key without modifiers.
uint32_t unicode_of(int64_t p_keycode) {
	// Letters come first because their keycodes also lie in the printable range below, which would
	// give capitals: KEY_A yields 'a' here.
	if (p_keycode >= KEY_A && p_keycode <= KEY_Z) {
		return uint32_t(p_keycode - KEY_A + 'a');
	}
	if (p_keycode >= KEY_SPACE && p_keycode <= KEY_ASCIITILDE) {
		return uint32_t(p_keycode);
	}
	return 0;
}

// Modifier keys held so far, applied to the key events that follow.
struct Modifiers {
	bool shift = false;
	bool ctrl = false;
	bool alt = false;
	bool meta = false;
};

Modifiers &modifiers() {
	static Modifiers m;
	return m;
}

template <class T>
void apply_modifiers(T *p_event) {
	p_event->set_shift_pressed(modifiers().shift);
	p_event->set_ctrl_pressed(modifiers().ctrl);
	p_event->set_alt_pressed(modifiers().alt);
	p_event->set_meta_pressed(modifiers().meta);
}

// Buttons down as of the last queued event, not the last delivered one, so a motion queued right
// after a press already carries that button.
int64_t queued_mouse_mask = 0;

// Held keys repeat as a desktop repeats them: the first echo half a second after the press, then thirty a
// second, counted on the frames stepped.
constexpr double KEY_REPEAT_DELAY = 0.5;
constexpr double KEY_REPEAT_INTERVAL = 1.0 / 30.0;

struct HeldKey {
	Ref<InputEventKey> event;
	// Time on the KeyRepeat clock, not a remaining delay, at which the next echo is due.
	double next_echo = 0.0;
};

struct KeyRepeat {
	std::map<int64_t, HeldKey> held;
	double clock = 0.0;
};

KeyRepeat &key_repeat() {
	static KeyRepeat r;
	return r;
}

} // namespace

// The modifier state changes before the event is built, so a press of Shift itself reports Shift
// as held and its release reports it as up.
void input_key(int64_t p_keycode, bool p_pressed) {
	const Key key = Key(p_keycode);
	switch (p_keycode) {
		case KEY_SHIFT:
			modifiers().shift = p_pressed;
			break;
		case KEY_CTRL:
			modifiers().ctrl = p_pressed;
			break;
		case KEY_ALT:
			modifiers().alt = p_pressed;
			break;
		case KEY_META:
			modifiers().meta = p_pressed;
			break;
		default:
			break;
	}
	Ref<InputEventKey> k;
	k.instantiate();
	k->set_device(0);
	k->set_keycode(key);
	k->set_physical_keycode(key);
	k->set_key_label(key);
	k->set_unicode(p_pressed ? unicode_of(p_keycode) : 0);
	k->set_pressed(p_pressed);
	apply_modifiers(k.ptr());
	input_queue_event(k);
	KeyRepeat &repeat = key_repeat();
	if (!p_pressed) {
		// A release ends the repeat, so no echo follows it in the queue until the key is pressed
		// again.
		repeat.held.erase(p_keycode);
	} else if (!repeat.held.count(p_keycode)) {
		// A second press without a release in between does not reach this line and keeps the first
		// press's schedule.
		repeat.held[p_keycode] = { k, repeat.clock + KEY_REPEAT_DELAY };
	}
}

// With a key pressed at clock 0 and steps of 0.1, the fifth step queues the first echo at 0.5; the
// sixth queues three more, due at about 0.533, 0.567 and 0.6. The 1e-9 keeps rounding from pushing
// an echo into the next step.
void input_repeat_held_keys(double p_delta) {
	KeyRepeat &repeat = key_repeat();
	repeat.clock += p_delta;
	for (auto &entry : repeat.held) {
		HeldKey &key = entry.second;
		// A long frame repeats a few times, not without bound.
		for (int echoes = 0; key.next_echo <= repeat.clock + 1e-9 && echoes < 4; echoes++) {
			// Copied because the stored event is the same object that was queued as the press;
			// setting the echo flag on it would change that press. The copy keeps the modifiers
			// held when the key went down.
			Ref<InputEventKey> echo = key.event->duplicate();
			echo->set_echo(true);
			input_queue_event(echo);
			key.next_echo += KEY_REPEAT_INTERVAL;
		}
		// Echoes still overdue after four are skipped: a jump from 0 to 1.0 queues four and sets
		// the next one to about 1.033.
		if (key.next_echo <= repeat.clock) {
			key.next_echo = repeat.clock + KEY_REPEAT_INTERVAL;
		}
	}
}

void input_action(const std::string &p_action, bool p_pressed, float p_strength) {
	Ref<InputEventAction> a;
	a.instantiate();
	a->set_action(StringName(String::utf8(p_action.c_str())));
	a->set_pressed(p_pressed);
	a->set_strength(p_strength);
	input_queue_event(a);
}

void input_mouse_motion(float p_dx, float p_dy) {
	const Vector2 relative(p_dx, p_dy);
	Vector2 position = input_mouse_position();
	// Outside captured mode the pointer is moved at once, ahead of the queued event. When captured
	// it stays where it is, and only the relative values tell of the motion.
	if (DisplayServer::get_singleton()->mouse_get_mode() != DisplayServer::MOUSE_MODE_CAPTURED) {
		position += relative;
		Input::get_singleton()->warp_mouse(position);
	}
	Ref<InputEventMouseMotion> m;
	m.instantiate();
	m->set_device(0);
	m->set_relative(relative);
	m->set_screen_relative(relative);
	m->set_position(position);
	m->set_global_position(position);
	m->_standin_set_button_mask_bits(queued_mouse_mask);
	apply_modifiers(m.ptr());
	input_queue_event(m);
}

void input_mouse_button(int p_button, bool p_pressed) {
	// Button numbers start at 1; zero or less would make the shift below negative.
	if (p_button <= 0) {
		return;
	}
	// Button n owns bit n - 1, so button 3 sets the value 4.
	const int64_t bit = int64_t(1) << (p_button - 1);
	queued_mouse_mask = p_pressed ? (queued_mouse_mask | bit) : (queued_mouse_mask & ~bit);
	Ref<InputEventMouseButton> b;
	b.instantiate();
	b->set_device(0);
	b->set_button_index(MouseButton(p_button));
	b->set_pressed(p_pressed);
	b->set_position(input_mouse_position());
	b->set_global_position(input_mouse_position());
	apply_modifiers(b.ptr());
	input_queue_event(b);
}

// Expressed as a relative motion, so it follows the capture rule of input_mouse_motion(): while
// captured, the pointer does not reach the target.
void input_mouse_move_to(float p_x, float p_y) {
	const Vector2 relative = Vector2(p_x, p_y) - input_mouse_position();
	input_mouse_motion(relative.x, relative.y);
}

void input_click(float p_x, float p_y, int p_button) {
	input_mouse_move_to(p_x, p_y);
	input_mouse_button(p_button, true);
	input_mouse_button(p_button, false);
}

void input_wheel(int p_button, int p_notches) {
	// A notch is a press and release pair; a count of zero or less queues nothing.
	for (int i = 0; i < p_notches; i++) {
		input_mouse_button(p_button, true);
		input_mouse_button(p_button, false);
	}
}

void input_joy_connect(int p_device, const std::string &p_name) {
	input_queue_joy_connection(p_device, true, p_name);
}

void input_joy_disconnect(int p_device) {
	input_queue_joy_connection(p_device, false, std::string());
}

void input_joy_axis(int p_device, int p_axis, float p_value) {
	Ref<InputEventJoypadMotion> m;
	m.instantiate();
	m->set_device(p_device);
	m->set_axis(JoyAxis(p_axis));
	m->set_axis_value(p_value);
	input_queue_event(m);
}

void input_joy_button(int p_device, int p_button, bool p_pressed) {
	Ref<InputEventJoypadButton> b;
	b.instantiate();
	b->set_device(p_device);
	b->set_button_index(JoyButton(p_button));
	b->set_pressed(p_pressed);
	b->set_pressure(p_pressed ? 1.0f : 0.0f);
	input_queue_event(b);
}

JoyVibration joy_vibration(int p_device) {
	JoyVibration v;
	Input *input = Input::get_singleton();
	const Vector2 strength = input->get_joy_vibration_strength(p_device);
	// The vector holds the weak motor in x and the strong one in y.
	v.weak = strength.x;
	v.strong = strength.y;
	v.duration = input->get_joy_vibration_duration(p_device);
	v.active = input_joy_vibration_active(p_device);
	return v;
}

int mouse_mode() {
	return int(DisplayServer::get_singleton()->mouse_get_mode());
}

int window_mode() {
	return int(DisplayServer::get_singleton()->window_get_mode());
}

void reset_input() {
	modifiers() = Modifiers();
	queued_mouse_mask = 0;
	// Forgets the held keys and restarts the repeat clock at zero in one assignment, so no due
	// time from the old clock survives.
	key_repeat() = KeyRepeat();
	input_reset();
}

} // namespace standin
