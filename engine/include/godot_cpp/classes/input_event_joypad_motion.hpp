/*
 * A gamepad axis event that pairs one axis with its current value. It can be matched against
 * actions.
 */
#pragma once

#include <godot_cpp/classes/input_event.hpp>

namespace godot {

class InputEventJoypadMotion : public InputEvent {
	GDCLASS(InputEventJoypadMotion, InputEvent)

	JoyAxis _axis = JOY_AXIS_LEFT_X;
	float _axis_value = 0.0f;

protected:
	static void _bind_methods();

	STANDIN_INTERNAL()
	void _standin_copy_from(const Resource &p_source, bool p_subresources) override;

public:
	void set_axis(JoyAxis p_axis) { _axis = p_axis; }
	JoyAxis get_axis() const { return _axis; }
	void set_axis_value(double p_value) { _axis_value = p_value; }
	double get_axis_value() const { return _axis_value; }
	// There is no stored pressed flag and no setter for one, unlike the button event, so a caller
	// influences the state through the axis fields.
	bool is_pressed() const override;
	String as_text() const override;

	STANDIN_INTERNAL()
	bool _standin_action_match(const InputEvent *p_event, bool p_exact_match, float p_deadzone, bool *r_pressed, float *r_strength, float *r_raw_strength) const override;
	bool _standin_is_action_type() const override { return true; }
};

} // namespace godot
