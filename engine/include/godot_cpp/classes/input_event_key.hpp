/*
 * A keyboard event on top of the window and modifier data. It keeps several separate descriptions
 * of the same key next to the pressed and echo flags, and has a text form and a with-modifiers
 * form for the keycode, the physical keycode and the label.
 */
#pragma once

#include <godot_cpp/classes/input_event_with_modifiers.hpp>

namespace godot {

class InputEventKey : public InputEventWithModifiers {
	GDCLASS(InputEventKey, InputEventWithModifiers)

	bool _pressed = false;
	// The three key fields are independent, and setting one leaves the others at KEY_NONE; code
	// that builds an event must fill in those its readers use.
	Key _keycode = KEY_NONE;
	Key _physical_keycode = KEY_NONE;
	Key _key_label = KEY_NONE;
	uint32_t _unicode = 0;
	KeyLocation _location = KEY_LOCATION_UNSPECIFIED;
	bool _echo = false;

protected:
	static void _bind_methods();

	STANDIN_INTERNAL()
	void _standin_copy_from(const Resource &p_source, bool p_subresources) override;

public:
	void set_pressed(bool p_pressed) { _pressed = p_pressed; }
	bool is_pressed() const override { return _pressed; }
	void set_keycode(Key p_keycode) { _keycode = p_keycode; }
	Key get_keycode() const { return _keycode; }
	void set_physical_keycode(Key p_keycode) { _physical_keycode = p_keycode; }
	Key get_physical_keycode() const { return _physical_keycode; }
	void set_key_label(Key p_label) { _key_label = p_label; }
	Key get_key_label() const { return _key_label; }
	// The cast keeps the low 32 bits: 0x100000041 is stored as 0x41, and -1 comes back from
	// get_unicode() as 4294967295.
	void set_unicode(int64_t p_unicode) { _unicode = uint32_t(p_unicode); }
	int64_t get_unicode() const { return _unicode; }
	void set_location(KeyLocation p_location) { _location = p_location; }
	KeyLocation get_location() const { return _location; }
	// Does not set _pressed; a held-key repeat needs both flags.
	void set_echo(bool p_echo) { _echo = p_echo; }
	bool is_echo() const override { return _echo; }
	Key get_keycode_with_modifiers() const;
	Key get_physical_keycode_with_modifiers() const;
	Key get_key_label_with_modifiers() const;
	String as_text_keycode() const;
	String as_text_physical_keycode() const;
	String as_text_key_label() const;
	String as_text() const override;

	STANDIN_INTERNAL()
	bool _standin_action_match(const InputEvent *p_event, bool p_exact_match, float p_deadzone, bool *r_pressed, float *r_strength, float *r_raw_strength) const override;
	bool _standin_is_action_type() const override { return true; }
};

} // namespace godot
