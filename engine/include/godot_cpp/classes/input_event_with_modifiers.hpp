/*
 * Adds the Shift, Alt, Ctrl and Meta states to window events, as the common base of the key and
 * mouse events. The states are separate flags, and get_modifiers_mask() offers them in the form of
 * one bit field.
 */
#pragma once

#include <godot_cpp/classes/input_event_from_window.hpp>
#include <godot_cpp/core/type_info.hpp>

namespace godot {

class InputEventWithModifiers : public InputEventFromWindow {
	GDCLASS(InputEventWithModifiers, InputEventFromWindow)

	bool _command_or_control_autoremap = false;
	bool _shift_pressed = false;
	bool _alt_pressed = false;
	bool _ctrl_pressed = false;
	bool _meta_pressed = false;

protected:
	static void _bind_methods();

	STANDIN_INTERNAL()
	void _standin_copy_from(const Resource &p_source, bool p_subresources) override;

public:
	void set_command_or_control_autoremap(bool p_enable) { _command_or_control_autoremap = p_enable; }
	bool is_command_or_control_autoremap() const { return _command_or_control_autoremap; }
	// Reads the Ctrl flag alone; Meta and the autoremap setting play no part in the answer.
	bool is_command_or_control_pressed() const { return _ctrl_pressed; }
	void set_shift_pressed(bool p_pressed) { _shift_pressed = p_pressed; }
	bool is_shift_pressed() const { return _shift_pressed; }
	void set_alt_pressed(bool p_pressed) { _alt_pressed = p_pressed; }
	bool is_alt_pressed() const { return _alt_pressed; }
	void set_ctrl_pressed(bool p_pressed) { _ctrl_pressed = p_pressed; }
	bool is_ctrl_pressed() const { return _ctrl_pressed; }
	void set_meta_pressed(bool p_pressed) { _meta_pressed = p_pressed; }
	bool is_meta_pressed() const { return _meta_pressed; }
	BitField<KeyModifierMask> get_modifiers_mask() const;
	String as_text() const override;
};

} // namespace godot
