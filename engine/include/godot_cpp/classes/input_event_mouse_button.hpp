/*
 * A mouse button event: the button, its state, and a factor, added to the shared mouse data. It
 * overrides the cancelled query as well as the pressed one, which is what lets the base's
 * is_released() tell a real release from a cancelled press.
 */
#pragma once

#include <godot_cpp/classes/input_event_mouse.hpp>

namespace godot {

class InputEventMouseButton : public InputEventMouse {
	GDCLASS(InputEventMouseButton, InputEventMouse)

	float _factor = 1.0f;
	// The one button this event is about; the inherited mask is a separate field and is not
	// updated by set_button_index().
	MouseButton _button_index = MOUSE_BUTTON_NONE;
	bool _pressed = false;
	// With _pressed false and _canceled true, is_pressed() and is_released() both return false, so
	// handlers that wait for a release need to check is_canceled() too.
	bool _canceled = false;
	bool _double_click = false;

protected:
	static void _bind_methods();

	STANDIN_INTERNAL()
	void _standin_copy_from(const Resource &p_source, bool p_subresources) override;

public:
	void set_factor(double p_factor) { _factor = p_factor; }
	double get_factor() const { return _factor; }
	void set_button_index(MouseButton p_index) { _button_index = p_index; }
	MouseButton get_button_index() const { return _button_index; }
	void set_pressed(bool p_pressed) { _pressed = p_pressed; }
	bool is_pressed() const override { return _pressed; }
	void set_canceled(bool p_canceled) { _canceled = p_canceled; }
	bool is_canceled() const override { return _canceled; }
	void set_double_click(bool p_double_click) { _double_click = p_double_click; }
	bool is_double_click() const { return _double_click; }
	String as_text() const override;

	STANDIN_INTERNAL()
	bool _standin_action_match(const InputEvent *p_event, bool p_exact_match, float p_deadzone, bool *r_pressed, float *r_strength, float *r_raw_strength) const override;
	bool _standin_is_action_type() const override { return true; }
};

} // namespace godot
