/*
 * Implements the input event classes: copying, script binding, readable text and the test whether
 * an event triggers an action. In that test the event bound to the action is the object and the
 * incoming event is the argument. The action queries on InputEvent go through
 * standin::input_map_match(), while is_match() calls _standin_action_match() directly. A match
 * reports pressed, strength and raw strength through pointers that may be null.
 * _standin_copy_from() runs along the class chain, each class copying its own fields after its
 * base, so a field added to a class must be added there too.
 */
#include <godot_cpp/classes/input_event_action.hpp>
#include <godot_cpp/classes/input_event_joypad_button.hpp>
#include <godot_cpp/classes/input_event_joypad_motion.hpp>
#include <godot_cpp/classes/input_event_key.hpp>
#include <godot_cpp/classes/input_event_mouse_button.hpp>
#include <godot_cpp/classes/input_event_mouse_motion.hpp>
#include <godot_cpp/classes/input_map.hpp>
#include <godot_cpp/core/math.hpp>

#include "core/input/input_internal.hpp"

#include <cmath>

namespace godot {

namespace {

struct KeyName {
	int64_t code;
	const char *text;
};

// Holds the names that cannot be computed. Function keys and keypad digits are built in
// key_name(), and letters and digits come from their character, so none of them is listed. The
// search is linear and the first entry with the code wins.
const KeyName KEY_NAMES[] = {
	{ KEY_ESCAPE, "Escape" },
	{ KEY_TAB, "Tab" },
	{ KEY_BACKTAB, "Backtab" },
	{ KEY_BACKSPACE, "Backspace" },
	{ KEY_ENTER, "Enter" },
	{ KEY_KP_ENTER, "Kp Enter" },
	{ KEY_INSERT, "Insert" },
	{ KEY_DELETE, "Delete" },
	{ KEY_PAUSE, "Pause" },
	{ KEY_PRINT, "Print" },
	{ KEY_SYSREQ, "SysReq" },
	{ KEY_CLEAR, "Clear" },
	{ KEY_HOME, "Home" },
	{ KEY_END, "End" },
	{ KEY_LEFT, "Left" },
	{ KEY_UP, "Up" },
	{ KEY_RIGHT, "Right" },
	{ KEY_DOWN, "Down" },
	{ KEY_PAGEUP, "PageUp" },
	{ KEY_PAGEDOWN, "PageDown" },
	{ KEY_SHIFT, "Shift" },
	{ KEY_CTRL, "Ctrl" },
	{ KEY_META, "Meta" },
	{ KEY_ALT, "Alt" },
	{ KEY_CAPSLOCK, "CapsLock" },
	{ KEY_NUMLOCK, "NumLock" },
	{ KEY_SCROLLLOCK, "ScrollLock" },
	{ KEY_KP_MULTIPLY, "Kp Multiply" },
	{ KEY_KP_DIVIDE, "Kp Divide" },
	{ KEY_KP_SUBTRACT, "Kp Subtract" },
	{ KEY_KP_PERIOD, "Kp Period" },
	{ KEY_KP_ADD, "Kp Add" },
	{ KEY_MENU, "Menu" },
	{ KEY_HELP, "Help" },
	{ KEY_SPACE, "Space" },
	{ KEY_EXCLAM, "Exclam" },
	{ KEY_QUOTEDBL, "QuoteDbl" },
	{ KEY_NUMBERSIGN, "NumberSign" },
	{ KEY_DOLLAR, "Dollar" },
	{ KEY_PERCENT, "Percent" },
	{ KEY_AMPERSAND, "Ampersand" },
	{ KEY_APOSTROPHE, "Apostrophe" },
	{ KEY_PARENLEFT, "ParenLeft" },
	{ KEY_PARENRIGHT, "ParenRight" },
	{ KEY_ASTERISK, "Asterisk" },
	{ KEY_PLUS, "Plus" },
	{ KEY_COMMA, "Comma" },
	{ KEY_MINUS, "Minus" },
	{ KEY_PERIOD, "Period" },
	{ KEY_SLASH, "Slash" },
	{ KEY_COLON, "Colon" },
	{ KEY_SEMICOLON, "Semicolon" },
	{ KEY_LESS, "Less" },
	{ KEY_EQUAL, "Equal" },
	{ KEY_GREATER, "Greater" },
	{ KEY_QUESTION, "Question" },
	{ KEY_AT, "At" },
	{ KEY_BRACKETLEFT, "BracketLeft" },
	{ KEY_BACKSLASH, "BackSlash" },
	{ KEY_BRACKETRIGHT, "BracketRight" },
	{ KEY_ASCIICIRCUM, "AsciiCircum" },
	{ KEY_UNDERSCORE, "UnderScore" },
	{ KEY_QUOTELEFT, "QuoteLeft" },
	{ KEY_BRACELEFT, "BraceLeft" },
	{ KEY_BAR, "Bar" },
	{ KEY_BRACERIGHT, "BraceRight" },
	{ KEY_ASCIITILDE, "AsciiTilde" },
	{ KEY_YEN, "Yen" },
	{ KEY_SECTION, "Section" },
};

String key_name(int64_t p_code) {
	// Cuts off the modifier bits, so a code that carries them still yields the bare key name.
	// Callers put the modifiers in front themselves through with_modifiers().
	const int64_t code = p_code & KEY_CODE_MASK;
	if (code == 0) {
		return String();
	}
	// The function key codes are consecutive, so the number is the distance from KEY_F1 plus one:
	// KEY_F5 lies 4 above it and gives "F5".
	if (code >= KEY_F1 && code <= KEY_F35) {
		return String("F") + itos(code - KEY_F1 + 1);
	}
	// Here the distance is the digit itself, without the plus one: KEY_KP_7 gives "Kp 7".
	if (code >= KEY_KP_0 && code <= KEY_KP_9) {
		return String("Kp ") + itos(code - KEY_KP_0);
	}
	for (const KeyName &k : KEY_NAMES) {
		if (k.code == code) {
			return String(k.text);
		}
	}
	// Printable keys use the code of their character, so 65 becomes "A". This has to come last,
	// after the ranges and the table have had their chance to supply a name.
	return String::chr(char32_t(code));
}

String with_modifiers(const String &p_modifiers, const String &p_text) {
	// Without modifiers the text stands alone, which avoids a leading plus sign; with them the
	// result looks like "Ctrl+Shift+A".
	return p_modifiers.is_empty() ? p_text : p_modifiers + "+" + p_text;
}

// The modifiers a binding asks for must be held; with an exact match no others may be.
bool modifiers_match(const InputEventWithModifiers *p_action, const InputEventWithModifiers *p_event, bool p_exact_match) {
	const int64_t action_mask = int64_t(p_action->get_modifiers_mask());
	const int64_t event_mask = int64_t(p_event->get_modifiers_mask());
	bool match = true;
	// A release skips this test, so letting go of Ctrl before S still releases an action bound to
	// Ctrl+S. On a press the bound modifiers must be among those held: Ctrl+Shift+S satisfies
	// Ctrl+S, plain S does not.
	if (p_event->is_pressed()) {
		match = (action_mask & event_mask) == action_mask;
	}
	// An exact match compares the whole masks and does so for releases as well, so Ctrl+Shift+S no
	// longer satisfies Ctrl+S, and neither does a release of S after Ctrl has gone up.
	if (p_exact_match) {
		match = match && action_mask == event_mask;
	}
	return match;
}

// Fills the outputs for inputs that are either on or off, so strength and raw strength are the
// same 1 or 0. Each pointer may be null, since callers ask only for what they need.
void set_button_state(bool p_pressed, bool *r_pressed, float *r_strength, float *r_raw_strength) {
	const float strength = p_pressed ? 1.0f : 0.0f;
	if (r_pressed) {
		*r_pressed = p_pressed;
	}
	if (r_strength) {
		*r_strength = strength;
	}
	if (r_raw_strength) {
		*r_raw_strength = strength;
	}
}

} // namespace

// --- InputEvent

void InputEvent::_standin_copy_from(const Resource &p_source, bool p_subresources) {
	Resource::_standin_copy_from(p_source, p_subresources);
	// The cast is unchecked, here and in the overrides below: p_source has to be of the class that
	// does the copying, or of one derived from it.
	_device = static_cast<const InputEvent &>(p_source)._device;
}

// The default for event kinds without a test of their own: they match nothing, and the output
// pointers are left unwritten.
bool InputEvent::_standin_action_match(const InputEvent *, bool, float, bool *, float *, float *) const {
	return false;
}

bool InputEvent::is_action(const StringName &p_action, bool p_exact_match) const {
	// An index of 0 or more names the bound event that matched, so 0 is a success and the
	// comparison must not be turned into a test for non-zero.
	return standin::input_map_match(this, p_action, p_exact_match, nullptr, nullptr, nullptr) >= 0;
}

bool InputEvent::is_action_pressed(const StringName &p_action, bool p_allow_echo, bool p_exact_match) const {
	bool pressed = false;
	const bool valid = standin::input_map_match(this, p_action, p_exact_match, &pressed, nullptr, nullptr) >= 0;
	// The match itself does not filter echoes, so it is done here. With p_allow_echo false, a held
	// key answers true for its first press and false for the repeats that follow.
	return valid && pressed && (p_allow_echo || !is_echo());
}

bool InputEvent::is_action_released(const StringName &p_action, bool p_exact_match) const {
	bool pressed = false;
	const bool valid = standin::input_map_match(this, p_action, p_exact_match, &pressed, nullptr, nullptr) >= 0;
	// The valid check is essential: pressed also stays false when the event has nothing to do with
	// the action, and without it each unrelated event would look like a release.
	return valid && !pressed;
}

double InputEvent::get_action_strength(const StringName &p_action, bool p_exact_match) const {
	float strength = 0.0f;
	const bool valid = standin::input_map_match(this, p_action, p_exact_match, nullptr, &strength, nullptr) >= 0;
	// This is the strength after the deadzone. A key or button gives 1 or 0, while a joypad axis
	// can give any value between them.
	return valid ? strength : 0.0f;
}

bool InputEvent::is_match(const Ref<InputEvent> &p_event, bool p_exact_match) const {
	if (p_event.is_null()) {
		return false;
	}
	// This event takes the role of the binding and p_event that of the incoming one, which matters
	// because the test is not symmetric: a plain S accepts a pressed Ctrl+S, but not the other way
	// round. The deadzone of 0 has no effect on the result, as it only shapes the outputs and none
	// is asked for.
	return _standin_action_match(p_event.ptr(), p_exact_match, 0.0f, nullptr, nullptr, nullptr);
}

void InputEvent::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_device", "device"), &InputEvent::set_device);
	ClassDB::bind_method(D_METHOD("get_device"), &InputEvent::get_device);
	ClassDB::bind_method(D_METHOD("is_action", "action", "exact_match"), &InputEvent::is_action, DEFVAL(false));
	ClassDB::bind_method(D_METHOD("is_action_pressed", "action", "allow_echo", "exact_match"), &InputEvent::is_action_pressed, DEFVAL(false), DEFVAL(false));
	ClassDB::bind_method(D_METHOD("is_action_released", "action", "exact_match"), &InputEvent::is_action_released, DEFVAL(false));
	ClassDB::bind_method(D_METHOD("get_action_strength", "action", "exact_match"), &InputEvent::get_action_strength, DEFVAL(false));
	// These state getters are bound once here on the base class. The pressed, canceled and echo
	// properties of the derived classes name them as getters, which is why those classes bind only
	// the setters.
	ClassDB::bind_method(D_METHOD("is_pressed"), &InputEvent::is_pressed);
	ClassDB::bind_method(D_METHOD("is_released"), &InputEvent::is_released);
	ClassDB::bind_method(D_METHOD("is_canceled"), &InputEvent::is_canceled);
	ClassDB::bind_method(D_METHOD("is_echo"), &InputEvent::is_echo);
	ClassDB::bind_method(D_METHOD("as_text"), &InputEvent::as_text);
	ClassDB::bind_method(D_METHOD("is_action_type"), &InputEvent::is_action_type);
	ADD_PROPERTY(PropertyInfo(Variant::INT, "device"), "set_device", "get_device");
}

// --- InputEventFromWindow, InputEventWithModifiers

void InputEventFromWindow::_standin_copy_from(const Resource &p_source, bool p_subresources) {
	InputEvent::_standin_copy_from(p_source, p_subresources);
	_window_id = static_cast<const InputEventFromWindow &>(p_source)._window_id;
}

void InputEventFromWindow::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_window_id", "id"), &InputEventFromWindow::set_window_id);
	ClassDB::bind_method(D_METHOD("get_window_id"), &InputEventFromWindow::get_window_id);
	ADD_PROPERTY(PropertyInfo(Variant::INT, "window_id"), "set_window_id", "get_window_id");
}

// Packs the four flags into one number, so that modifiers_match() can compare them with bit
// operations and the input queue can tell whether two motions were made with the same modifiers.
BitField<KeyModifierMask> InputEventWithModifiers::get_modifiers_mask() const {
	int64_t mask = 0;
	if (_ctrl_pressed) {
		mask |= KEY_MASK_CTRL;
	}
	if (_shift_pressed) {
		mask |= KEY_MASK_SHIFT;
	}
	if (_alt_pressed) {
		mask |= KEY_MASK_ALT;
	}
	if (_meta_pressed) {
		mask |= KEY_MASK_META;
	}
	return BitField<KeyModifierMask>(mask);
}

String InputEventWithModifiers::as_text() const {
	String text;
	// Puts a plus sign before each name except the first. The order is fixed by the calls below
	// and not by which key went down first, so the same set always reads the same, for example
	// "Ctrl+Shift". With nothing held the text stays empty, which with_modifiers() relies on.
	auto add = [&](bool p_on, const char *p_name) {
		if (p_on) {
			text += text.is_empty() ? String(p_name) : String("+") + p_name;
		}
	};
	add(_ctrl_pressed, "Ctrl");
	add(_shift_pressed, "Shift");
	add(_alt_pressed, "Alt");
	add(_meta_pressed, "Meta");
	return text;
}

void InputEventWithModifiers::_standin_copy_from(const Resource &p_source, bool p_subresources) {
	InputEventFromWindow::_standin_copy_from(p_source, p_subresources);
	const InputEventWithModifiers &s = static_cast<const InputEventWithModifiers &>(p_source);
	_command_or_control_autoremap = s._command_or_control_autoremap;
	_shift_pressed = s._shift_pressed;
	_alt_pressed = s._alt_pressed;
	_ctrl_pressed = s._ctrl_pressed;
	_meta_pressed = s._meta_pressed;
}

void InputEventWithModifiers::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_command_or_control_autoremap", "enable"), &InputEventWithModifiers::set_command_or_control_autoremap);
	ClassDB::bind_method(D_METHOD("is_command_or_control_autoremap"), &InputEventWithModifiers::is_command_or_control_autoremap);
	ClassDB::bind_method(D_METHOD("is_command_or_control_pressed"), &InputEventWithModifiers::is_command_or_control_pressed);
	ClassDB::bind_method(D_METHOD("set_alt_pressed", "pressed"), &InputEventWithModifiers::set_alt_pressed);
	ClassDB::bind_method(D_METHOD("is_alt_pressed"), &InputEventWithModifiers::is_alt_pressed);
	ClassDB::bind_method(D_METHOD("set_shift_pressed", "pressed"), &InputEventWithModifiers::set_shift_pressed);
	ClassDB::bind_method(D_METHOD("is_shift_pressed"), &InputEventWithModifiers::is_shift_pressed);
	ClassDB::bind_method(D_METHOD("set_ctrl_pressed", "pressed"), &InputEventWithModifiers::set_ctrl_pressed);
	ClassDB::bind_method(D_METHOD("is_ctrl_pressed"), &InputEventWithModifiers::is_ctrl_pressed);
	ClassDB::bind_method(D_METHOD("set_meta_pressed", "pressed"), &InputEventWithModifiers::set_meta_pressed);
	ClassDB::bind_method(D_METHOD("is_meta_pressed"), &InputEventWithModifiers::is_meta_pressed);
	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "command_or_control_autoremap"), "set_command_or_control_autoremap", "is_command_or_control_autoremap");
	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "alt_pressed"), "set_alt_pressed", "is_alt_pressed");
	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "shift_pressed"), "set_shift_pressed", "is_shift_pressed");
	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "ctrl_pressed"), "set_ctrl_pressed", "is_ctrl_pressed");
	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "meta_pressed"), "set_meta_pressed", "is_meta_pressed");
}

// --- InputEventKey

Key InputEventKey::get_keycode_with_modifiers() const {
	// The modifier bits lie outside the bits of the key code, so both fit into one value without
	// disturbing each other, and key_name() can separate them again with KEY_CODE_MASK.
	return Key(int64_t(_keycode) | int64_t(get_modifiers_mask()));
}

Key InputEventKey::get_physical_keycode_with_modifiers() const {
	return Key(int64_t(_physical_keycode) | int64_t(get_modifiers_mask()));
}

Key InputEventKey::get_key_label_with_modifiers() const {
	return Key(int64_t(_key_label) | int64_t(get_modifiers_mask()));
}

String InputEventKey::as_text_keycode() const {
	// The base class is named explicitly because as_text() is overridden here; the plain call
	// would return the whole event text instead of the modifiers alone.
	return with_modifiers(InputEventWithModifiers::as_text(), key_name(_keycode));
}

String InputEventKey::as_text_physical_keycode() const {
	return with_modifiers(InputEventWithModifiers::as_text(), key_name(_physical_keycode));
}

String InputEventKey::as_text_key_label() const {
	return with_modifiers(InputEventWithModifiers::as_text(), key_name(_key_label));
}

// Describes the code that _standin_action_match() compares, chosen in the same order, so the text
// shows what a binding really reacts to. A keycode wins over a physical one, and the label is used
// only when both are missing. The suffix tells the kinds apart: W as a physical code gives "W
// (Physical)", as a label "W (Unicode)".
String InputEventKey::as_text() const {
	String text;
	if (_keycode == KEY_NONE && _physical_keycode == KEY_NONE && _key_label != KEY_NONE) {
		text = key_name(_key_label) + " (Unicode)";
	} else if (_keycode != KEY_NONE) {
		text = key_name(_keycode);
	} else if (_physical_keycode != KEY_NONE) {
		text = key_name(_physical_keycode) + " (Physical)";
	} else {
		text = "(Unset)";
	}
	return with_modifiers(InputEventWithModifiers::as_text(), text);
}

bool InputEventKey::_standin_action_match(const InputEvent *p_event, bool p_exact_match, float, bool *r_pressed, float *r_strength, float *r_raw_strength) const {
	// The const_cast serves only the cast to the derived type; the event is not modified. A null
	// result means it is another kind of event, and the outputs stay unwritten.
	const InputEventKey *key = Object::cast_to<InputEventKey>(const_cast<InputEvent *>(p_event));
	if (!key) {
		return false;
	}
	// Stays false when the binding has no code at all, so an unset key event matches nothing, not
	// even another unset one.
	bool match = false;
	// The binding alone decides which code is compared. One with a keycode ignores the event's
	// physical code, so it follows the character on the key; one with only a physical code follows
	// the position of the key, whatever the layout puts there.
	if (_keycode == KEY_NONE && _physical_keycode == KEY_NONE && _key_label != KEY_NONE) {
		match = _key_label == key->_key_label;
	} else if (_keycode != KEY_NONE) {
		match = _keycode == key->_keycode;
	} else if (_physical_keycode != KEY_NONE) {
		match = _physical_keycode == key->_physical_keycode;
	}
	match = match && modifiers_match(this, key, p_exact_match);
	if (match) {
		// The state comes from the incoming event; the binding's own pressed flag plays no part.
		// Echoes match as well and are left to the callers to sort out.
		set_button_state(key->is_pressed(), r_pressed, r_strength, r_raw_strength);
	}
	return match;
}

void InputEventKey::_standin_copy_from(const Resource &p_source, bool p_subresources) {
	InputEventWithModifiers::_standin_copy_from(p_source, p_subresources);
	const InputEventKey &s = static_cast<const InputEventKey &>(p_source);
	// Pressed and echo are copied along with the codes, so the copy describes the same moment and
	// not just the same key.
	_pressed = s._pressed;
	_keycode = s._keycode;
	_physical_keycode = s._physical_keycode;
	_key_label = s._key_label;
	_unicode = s._unicode;
	_location = s._location;
	_echo = s._echo;
}

void InputEventKey::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_pressed", "pressed"), &InputEventKey::set_pressed);
	ClassDB::bind_method(D_METHOD("set_keycode", "keycode"), &InputEventKey::set_keycode);
	ClassDB::bind_method(D_METHOD("get_keycode"), &InputEventKey::get_keycode);
	ClassDB::bind_method(D_METHOD("set_physical_keycode", "physical_keycode"), &InputEventKey::set_physical_keycode);
	ClassDB::bind_method(D_METHOD("get_physical_keycode"), &InputEventKey::get_physical_keycode);
	ClassDB::bind_method(D_METHOD("set_key_label", "key_label"), &InputEventKey::set_key_label);
	ClassDB::bind_method(D_METHOD("get_key_label"), &InputEventKey::get_key_label);
	ClassDB::bind_method(D_METHOD("set_unicode", "unicode"), &InputEventKey::set_unicode);
	ClassDB::bind_method(D_METHOD("get_unicode"), &InputEventKey::get_unicode);
	ClassDB::bind_method(D_METHOD("set_location", "location"), &InputEventKey::set_location);
	ClassDB::bind_method(D_METHOD("get_location"), &InputEventKey::get_location);
	ClassDB::bind_method(D_METHOD("set_echo", "echo"), &InputEventKey::set_echo);
	ClassDB::bind_method(D_METHOD("get_keycode_with_modifiers"), &InputEventKey::get_keycode_with_modifiers);
	ClassDB::bind_method(D_METHOD("get_physical_keycode_with_modifiers"), &InputEventKey::get_physical_keycode_with_modifiers);
	ClassDB::bind_method(D_METHOD("get_key_label_with_modifiers"), &InputEventKey::get_key_label_with_modifiers);
	ClassDB::bind_method(D_METHOD("as_text_keycode"), &InputEventKey::as_text_keycode);
	ClassDB::bind_method(D_METHOD("as_text_physical_keycode"), &InputEventKey::as_text_physical_keycode);
	ClassDB::bind_method(D_METHOD("as_text_key_label"), &InputEventKey::as_text_key_label);
	// is_pressed here and is_echo below are bound in InputEvent::_bind_methods(), so these
	// properties depend on that registration.
	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "pressed"), "set_pressed", "is_pressed");
	ADD_PROPERTY(PropertyInfo(Variant::INT, "keycode"), "set_keycode", "get_keycode");
	ADD_PROPERTY(PropertyInfo(Variant::INT, "physical_keycode"), "set_physical_keycode", "get_physical_keycode");
	ADD_PROPERTY(PropertyInfo(Variant::INT, "key_label"), "set_key_label", "get_key_label");
	ADD_PROPERTY(PropertyInfo(Variant::INT, "unicode"), "set_unicode", "get_unicode");
	ADD_PROPERTY(PropertyInfo(Variant::INT, "location"), "set_location", "get_location");
	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "echo"), "set_echo", "is_echo");
}

// --- InputEventMouse

void InputEventMouse::_standin_copy_from(const Resource &p_source, bool p_subresources) {
	// Brings over the device, window and modifiers first; only the three mouse fields are left to
	// this class.
	InputEventWithModifiers::_standin_copy_from(p_source, p_subresources);
	const InputEventMouse &s = static_cast<const InputEventMouse &>(p_source);
	_button_mask = s._button_mask;
	_position = s._position;
	_global_position = s._global_position;
}

void InputEventMouse::_bind_methods() {
	ClassDB::bind_method(D_METHOD("_standin_set_button_mask_bits", "button_mask"), &InputEventMouse::_standin_set_button_mask_bits);
	ClassDB::bind_method(D_METHOD("_standin_get_button_mask_bits"), &InputEventMouse::_standin_get_button_mask_bits);
	ClassDB::bind_method(D_METHOD("set_position", "position"), &InputEventMouse::set_position);
	ClassDB::bind_method(D_METHOD("get_position"), &InputEventMouse::get_position);
	ClassDB::bind_method(D_METHOD("set_global_position", "global_position"), &InputEventMouse::set_global_position);
	ClassDB::bind_method(D_METHOD("get_global_position"), &InputEventMouse::get_global_position);
	// Scripts see this as button_mask although the accessors exchange the plain bits. The name
	// must stay, since the input code uses the same accessors to store the held buttons in an
	// event.
	ADD_PROPERTY(PropertyInfo(Variant::INT, "button_mask"), "_standin_set_button_mask_bits", "_standin_get_button_mask_bits");
	ADD_PROPERTY(PropertyInfo(Variant::VECTOR2, "position"), "set_position", "get_position");
	ADD_PROPERTY(PropertyInfo(Variant::VECTOR2, "global_position"), "set_global_position", "get_global_position");
}

// --- InputEventMouseButton

String InputEventMouseButton::as_text() const {
	String text;
	switch (_button_index) {
		case MOUSE_BUTTON_LEFT:
			text = "Left Mouse Button";
			break;
		case MOUSE_BUTTON_RIGHT:
			text = "Right Mouse Button";
			break;
		case MOUSE_BUTTON_MIDDLE:
			text = "Middle Mouse Button";
			break;
		case MOUSE_BUTTON_WHEEL_UP:
			text = "Mouse Wheel Up";
			break;
		case MOUSE_BUTTON_WHEEL_DOWN:
			text = "Mouse Wheel Down";
			break;
		case MOUSE_BUTTON_WHEEL_LEFT:
			text = "Mouse Wheel Left";
			break;
		case MOUSE_BUTTON_WHEEL_RIGHT:
			text = "Mouse Wheel Right";
			break;
		case MOUSE_BUTTON_XBUTTON1:
			text = "Mouse Thumb Button 1";
			break;
		case MOUSE_BUTTON_XBUTTON2:
			text = "Mouse Thumb Button 2";
			break;
		// Buttons without a name of their own show their number, and an event whose button was
		// never set gives "Button 0".
		default:
			text = String("Button ") + itos(int64_t(_button_index));
			break;
	}
	// Added after the button name and before the modifiers go in front, so the order is, for
	// example, "Ctrl+Left Mouse Button (Double Click)".
	if (_double_click) {
		text += " (Double Click)";
	}
	return with_modifiers(InputEventWithModifiers::as_text(), text);
}

bool InputEventMouseButton::_standin_action_match(const InputEvent *p_event, bool p_exact_match, float, bool *r_pressed, float *r_strength, float *r_raw_strength) const {
	const InputEventMouseButton *mb = Object::cast_to<InputEventMouseButton>(const_cast<InputEvent *>(p_event));
	if (!mb) {
		return false;
	}
	// Only the button and the modifiers count. A double click therefore matches a binding for a
	// single one, and position and held buttons make no difference.
	const bool match = _button_index == mb->_button_index && modifiers_match(this, mb, p_exact_match);
	if (match) {
		set_button_state(mb->is_pressed(), r_pressed, r_strength, r_raw_strength);
	}
	return match;
}

void InputEventMouseButton::_standin_copy_from(const Resource &p_source, bool p_subresources) {
	InputEventMouse::_standin_copy_from(p_source, p_subresources);
	const InputEventMouseButton &s = static_cast<const InputEventMouseButton &>(p_source);
	// The mask and positions have already come from InputEventMouse; these are the fields only a
	// button event has.
	_factor = s._factor;
	_button_index = s._button_index;
	_pressed = s._pressed;
	_canceled = s._canceled;
	_double_click = s._double_click;
}

void InputEventMouseButton::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_factor", "factor"), &InputEventMouseButton::set_factor);
	ClassDB::bind_method(D_METHOD("get_factor"), &InputEventMouseButton::get_factor);
	ClassDB::bind_method(D_METHOD("set_button_index", "button_index"), &InputEventMouseButton::set_button_index);
	ClassDB::bind_method(D_METHOD("get_button_index"), &InputEventMouseButton::get_button_index);
	ClassDB::bind_method(D_METHOD("set_pressed", "pressed"), &InputEventMouseButton::set_pressed);
	ClassDB::bind_method(D_METHOD("set_canceled", "canceled"), &InputEventMouseButton::set_canceled);
	ClassDB::bind_method(D_METHOD("set_double_click", "double_click"), &InputEventMouseButton::set_double_click);
	ClassDB::bind_method(D_METHOD("is_double_click"), &InputEventMouseButton::is_double_click);
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "factor"), "set_factor", "get_factor");
	ADD_PROPERTY(PropertyInfo(Variant::INT, "button_index"), "set_button_index", "get_button_index");
	// The getters is_canceled and is_pressed are registered on InputEvent; only the setters are
	// bound in this class.
	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "canceled"), "set_canceled", "is_canceled");
	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "pressed"), "set_pressed", "is_pressed");
	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "double_click"), "set_double_click", "is_double_click");
}

// --- InputEventMouseMotion

String InputEventMouseMotion::as_text() const {
	// Shows the position in the event's own coordinates and the velocity, which is zero for an
	// event that has not yet passed through the input queue unless the sender set it.
	return String("Mouse motion at position (") + String::num(get_position().x) + ", " + String::num(get_position().y) + ") with velocity (" + String::num(_velocity.x) + ", " + String::num(_velocity.y) + ")";
}

void InputEventMouseMotion::_standin_copy_from(const Resource &p_source, bool p_subresources) {
	InputEventMouse::_standin_copy_from(p_source, p_subresources);
	const InputEventMouseMotion &s = static_cast<const InputEventMouseMotion &>(p_source);
	_tilt = s._tilt;
	_pressure = s._pressure;
	_pen_inverted = s._pen_inverted;
	_relative = s._relative;
	_screen_relative = s._screen_relative;
	// Copied as stored. Input fills in both velocities when it applies an event whose velocity is
	// zero, so a copy taken before that carries the zero along and one taken after it carries the
	// estimate.
	_velocity = s._velocity;
	_screen_velocity = s._screen_velocity;
}

void InputEventMouseMotion::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_tilt", "tilt"), &InputEventMouseMotion::set_tilt);
	ClassDB::bind_method(D_METHOD("get_tilt"), &InputEventMouseMotion::get_tilt);
	ClassDB::bind_method(D_METHOD("set_pressure", "pressure"), &InputEventMouseMotion::set_pressure);
	ClassDB::bind_method(D_METHOD("get_pressure"), &InputEventMouseMotion::get_pressure);
	ClassDB::bind_method(D_METHOD("set_pen_inverted", "pen_inverted"), &InputEventMouseMotion::set_pen_inverted);
	ClassDB::bind_method(D_METHOD("get_pen_inverted"), &InputEventMouseMotion::get_pen_inverted);
	ClassDB::bind_method(D_METHOD("set_relative", "relative"), &InputEventMouseMotion::set_relative);
	ClassDB::bind_method(D_METHOD("get_relative"), &InputEventMouseMotion::get_relative);
	ClassDB::bind_method(D_METHOD("set_screen_relative", "relative"), &InputEventMouseMotion::set_screen_relative);
	ClassDB::bind_method(D_METHOD("get_screen_relative"), &InputEventMouseMotion::get_screen_relative);
	ClassDB::bind_method(D_METHOD("set_velocity", "velocity"), &InputEventMouseMotion::set_velocity);
	ClassDB::bind_method(D_METHOD("get_velocity"), &InputEventMouseMotion::get_velocity);
	ClassDB::bind_method(D_METHOD("set_screen_velocity", "velocity"), &InputEventMouseMotion::set_screen_velocity);
	ClassDB::bind_method(D_METHOD("get_screen_velocity"), &InputEventMouseMotion::get_screen_velocity);
	ADD_PROPERTY(PropertyInfo(Variant::VECTOR2, "tilt"), "set_tilt", "get_tilt");
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "pressure"), "set_pressure", "get_pressure");
	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "pen_inverted"), "set_pen_inverted", "get_pen_inverted");
	ADD_PROPERTY(PropertyInfo(Variant::VECTOR2, "relative"), "set_relative", "get_relative");
	// The setter's parameter is just called relative, but relative and screen_relative are
	// separate values; the input queue sums each of them on its own when it merges motions.
	ADD_PROPERTY(PropertyInfo(Variant::VECTOR2, "screen_relative"), "set_screen_relative", "get_screen_relative");
	ADD_PROPERTY(PropertyInfo(Variant::VECTOR2, "velocity"), "set_velocity", "get_velocity");
	ADD_PROPERTY(PropertyInfo(Variant::VECTOR2, "screen_velocity"), "set_screen_velocity", "get_screen_velocity");
}

// --- InputEventJoypadButton

String InputEventJoypadButton::as_text() const {
	String text = String("Joypad Button ") + itos(int64_t(_button_index));
	// A pressure of 0 is left out, so a button without one reads "Joypad Button 0" and one pressed
	// halfway "Joypad Button 0, Pressure: 0.5".
	if (_pressure != 0.0f) {
		text += String(", Pressure: ") + String::num(_pressure);
	}
	return text;
}

bool InputEventJoypadButton::_standin_action_match(const InputEvent *p_event, bool, float, bool *r_pressed, float *r_strength, float *r_raw_strength) const {
	const InputEventJoypadButton *jb = Object::cast_to<InputEventJoypadButton>(const_cast<InputEvent *>(p_event));
	if (!jb) {
		return false;
	}
	// A joypad button has no modifiers, so an exact match means the same as a loose one and that
	// argument is ignored, as is the deadzone. The device number is not compared here either.
	const bool match = _button_index == jb->_button_index;
	if (match) {
		// Strength follows pressed and not the pressure, so a half-pressed button still counts as
		// 1.
		set_button_state(jb->is_pressed(), r_pressed, r_strength, r_raw_strength);
	}
	return match;
}

void InputEventJoypadButton::_standin_copy_from(const Resource &p_source, bool p_subresources) {
	InputEvent::_standin_copy_from(p_source, p_subresources);
	const InputEventJoypadButton &s = static_cast<const InputEventJoypadButton &>(p_source);
	// Derives straight from InputEvent, so there are no window or modifier fields to bring over,
	// unlike in the key and mouse events.
	_button_index = s._button_index;
	_pressure = s._pressure;
	_pressed = s._pressed;
}

void InputEventJoypadButton::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_button_index", "button_index"), &InputEventJoypadButton::set_button_index);
	ClassDB::bind_method(D_METHOD("get_button_index"), &InputEventJoypadButton::get_button_index);
	ClassDB::bind_method(D_METHOD("set_pressure", "pressure"), &InputEventJoypadButton::set_pressure);
	ClassDB::bind_method(D_METHOD("get_pressure"), &InputEventJoypadButton::get_pressure);
	ClassDB::bind_method(D_METHOD("set_pressed", "pressed"), &InputEventJoypadButton::set_pressed);
	ADD_PROPERTY(PropertyInfo(Variant::INT, "button_index"), "set_button_index", "get_button_index");
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "pressure"), "set_pressure", "get_pressure");
	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "pressed"), "set_pressed", "is_pressed");
}

// --- InputEventJoypadMotion

bool InputEventJoypadMotion::is_pressed() const {
	// A fixed limit on the distance from the centre, in either direction: -0.7 is pressed, 0.3 is
	// not. The deadzone of an action plays no part in it, so this answer can differ from the
	// pressed state an action reports.
	return std::fabs(_axis_value) >= 0.5f;
}

String InputEventJoypadMotion::as_text() const {
	// The value is rounded to two decimals for display only; matching uses the full value.
	return String("Joypad Motion on Axis ") + itos(int64_t(_axis)) + " with Value " + String::num(_axis_value, 2);
}

bool InputEventJoypadMotion::_standin_action_match(const InputEvent *p_event, bool p_exact_match, float p_deadzone, bool *r_pressed, float *r_strength, float *r_raw_strength) const {
	const InputEventJoypadMotion *jm = Object::cast_to<InputEventJoypadMotion>(const_cast<InputEvent *>(p_event));
	if (!jm) {
		return false;
	}
	// Matches in either direction; the other direction reads as released.
	bool match = _axis == jm->_axis;
	// An exact match also needs the same sign, so a binding for -1 rejects an event of 0.6
	// outright instead of matching it as released. Zero counts as positive in this comparison.
	if (p_exact_match) {
		match = match && (_axis_value < 0) == (jm->_axis_value < 0);
	}
	if (match) {
		const float value = std::fabs(jm->_axis_value);
		// A stick back at the centre has no direction, so 0 counts as the binding's own, whichever
		// sign that has. Its value of 0 then decides the rest.
		const bool same_direction = ((_axis_value < 0) == (jm->_axis_value < 0)) || jm->_axis_value == 0.0f;
		// With a binding of 1 and a deadzone of 0.2, an event of 0.6 is pressed and 0.1 is not. An
		// event of -0.6 still matches but is not pressed, which is how flicking a stick straight
		// to the other side releases the first action.
		const bool pressed = same_direction && value >= p_deadzone;
		if (r_pressed) {
			*r_pressed = pressed;
		}
		// Rescales what lies beyond the deadzone to the full range: 0.6 with a deadzone of 0.2
		// becomes 0.4 / 0.8 = 0.5, so strength rises from 0 without a jump. A deadzone of 1 gets
		// its own branch, as the range to divide by would be 0.
		if (r_strength) {
			if (!pressed) {
				*r_strength = 0.0f;
			} else if (p_deadzone == 1.0f) {
				*r_strength = 1.0f;
			} else {
				*r_strength = Math::clamp(Math::inverse_lerp(p_deadzone, 1.0f, value), 0.0f, 1.0f);
			}
		}
		// Ignores the deadzone but not the direction: 0.1 comes through as 0.1 even when the
		// action is not pressed, while a push the other way gives 0. Input::get_vector() needs
		// these values to apply a deadzone of its own.
		if (r_raw_strength) {
			*r_raw_strength = same_direction ? value : 0.0f;
		}
	}
	return match;
}

void InputEventJoypadMotion::_standin_copy_from(const Resource &p_source, bool p_subresources) {
	InputEvent::_standin_copy_from(p_source, p_subresources);
	const InputEventJoypadMotion &s = static_cast<const InputEventJoypadMotion &>(p_source);
	// The axis alone does not define a binding: the sign of the value is its direction, so both
	// have to be copied.
	_axis = s._axis;
	_axis_value = s._axis_value;
}

void InputEventJoypadMotion::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_axis", "axis"), &InputEventJoypadMotion::set_axis);
	ClassDB::bind_method(D_METHOD("get_axis"), &InputEventJoypadMotion::get_axis);
	ClassDB::bind_method(D_METHOD("set_axis_value", "axis_value"), &InputEventJoypadMotion::set_axis_value);
	ClassDB::bind_method(D_METHOD("get_axis_value"), &InputEventJoypadMotion::get_axis_value);
	ADD_PROPERTY(PropertyInfo(Variant::INT, "axis"), "set_axis", "get_axis");
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "axis_value"), "set_axis_value", "get_axis_value");
}

// --- InputEventAction

void InputEventAction::set_strength(double p_strength) {
	// Limits the strength to the range the other event kinds produce: 1.5 becomes 1 and -0.2
	// becomes 0. Reading it back therefore may not return the number that was set.
	_strength = Math::clamp(float(p_strength), 0.0f, 1.0f);
}

// An action has no text of its own, so it borrows that of the first valid event bound to it, for
// example "Space". The action is looked up with has_action() first, so an unknown name quietly
// gives an empty list.
String InputEventAction::as_text() const {
	TypedArray<InputEvent> events = InputMap::get_singleton()->has_action(_action) ? InputMap::get_singleton()->action_get_events(_action) : TypedArray<InputEvent>();
	for (int64_t i = 0; i < events.size(); i++) {
		Ref<InputEvent> e = events[i];
		// Skips entries that hold no event, which could not be asked for their text.
		if (e.is_valid()) {
			return e->as_text();
		}
	}
	// Reached when the action is unknown, has no events or holds only empty entries.
	return String();
}

bool InputEventAction::_standin_action_match(const InputEvent *p_event, bool, float, bool *r_pressed, float *r_strength, float *r_raw_strength) const {
	const InputEventAction *act = Object::cast_to<InputEventAction>(const_cast<InputEvent *>(p_event));
	if (!act) {
		return false;
	}
	// The name decides on its own; the exact-match and deadzone arguments have no meaning for an
	// event that already names its action.
	const bool match = _action == act->_action;
	if (match) {
		// A released event reports 0 whatever strength it carries, so one with strength 0.8 and
		// pressed false does not leave the action partly active. Raw strength gets the same value,
		// as no deadzone is involved.
		const float strength = act->_pressed ? act->_strength : 0.0f;
		if (r_pressed) {
			*r_pressed = act->_pressed;
		}
		if (r_strength) {
			*r_strength = strength;
		}
		if (r_raw_strength) {
			*r_raw_strength = strength;
		}
	}
	return match;
}

void InputEventAction::_standin_copy_from(const Resource &p_source, bool p_subresources) {
	InputEvent::_standin_copy_from(p_source, p_subresources);
	const InputEventAction &s = static_cast<const InputEventAction &>(p_source);
	// Strength is copied directly and not through set_strength(), since the source's value has
	// normally been limited there already.
	_action = s._action;
	_pressed = s._pressed;
	_strength = s._strength;
	_event_index = s._event_index;
}

void InputEventAction::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_action", "action"), &InputEventAction::set_action);
	ClassDB::bind_method(D_METHOD("get_action"), &InputEventAction::get_action);
	ClassDB::bind_method(D_METHOD("set_pressed", "pressed"), &InputEventAction::set_pressed);
	ClassDB::bind_method(D_METHOD("set_strength", "strength"), &InputEventAction::set_strength);
	ClassDB::bind_method(D_METHOD("get_strength"), &InputEventAction::get_strength);
	ClassDB::bind_method(D_METHOD("set_event_index", "index"), &InputEventAction::set_event_index);
	ClassDB::bind_method(D_METHOD("get_event_index"), &InputEventAction::get_event_index);
	ADD_PROPERTY(PropertyInfo(Variant::STRING_NAME, "action"), "set_action", "get_action");
	// As in the other events, the getter is_pressed comes from the registration on InputEvent.
	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "pressed"), "set_pressed", "is_pressed");
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "strength"), "set_strength", "get_strength");
	ADD_PROPERTY(PropertyInfo(Variant::INT, "event_index"), "set_event_index", "get_event_index");
}

} // namespace godot
