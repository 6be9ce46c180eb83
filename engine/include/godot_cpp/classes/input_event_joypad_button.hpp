/*
 * A gamepad button event: which button, whether it is down, and an analogue pressure. It overrides
 * the pressed query and both action hooks, so it can serve as an action's binding.
 */
#pragma once

#include <godot_cpp/classes/input_event.hpp>

namespace godot {

class InputEventJoypadButton : public InputEvent {
	GDCLASS(InputEventJoypadButton, InputEvent)

	JoyButton _button_index = JOY_BUTTON_A;
	// Independent of _pressed: neither setter touches the other field, so code that fills in an
	// event has to set both.
	float _pressure = 0.0f;
	bool _pressed = false;

protected:
	static void _bind_methods();

	STANDIN_INTERNAL()
	void _standin_copy_from(const Resource &p_source, bool p_subresources) override;

public:
	void set_button_index(JoyButton p_index) { _button_index = p_index; }
	JoyButton get_button_index() const { return _button_index; }
	void set_pressure(double p_pressure) { _pressure = p_pressure; }
	double get_pressure() const { return _pressure; }
	void set_pressed(bool p_pressed) { _pressed = p_pressed; }
	bool is_pressed() const override { return _pressed; }
	String as_text() const override;

	STANDIN_INTERNAL()
	bool _standin_action_match(const InputEvent *p_event, bool p_exact_match, float p_deadzone, bool *r_pressed, float *r_strength, float *r_raw_strength) const override;
	bool _standin_is_action_type() const override { return true; }
};

} // namespace godot
