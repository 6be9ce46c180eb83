/*
 * An event that carries an action name directly instead of a key, button or axis. It stores its
 * own pressed state and strength and, as it overrides both action hooks, can take part in action
 * matching like the device events.
 */
#pragma once

#include <godot_cpp/classes/input_event.hpp>

namespace godot {

class InputEventAction : public InputEvent {
	GDCLASS(InputEventAction, InputEvent)

	StringName _action;
	bool _pressed = false;
	// Starts at full strength although _pressed starts false, so the strength alone does not tell
	// whether the action is down.
	float _strength = 1.0f;
	int32_t _event_index = -1;

protected:
	static void _bind_methods();

	STANDIN_INTERNAL()
	void _standin_copy_from(const Resource &p_source, bool p_subresources) override;

public:
	void set_action(const StringName &p_action) { _action = p_action; }
	StringName get_action() const { return _action; }
	void set_pressed(bool p_pressed) { _pressed = p_pressed; }
	bool is_pressed() const override { return _pressed; }
	void set_strength(double p_strength);
	double get_strength() const { return _strength; }
	void set_event_index(int32_t p_index) { _event_index = p_index; }
	int32_t get_event_index() const { return _event_index; }
	String as_text() const override;

	STANDIN_INTERNAL()
	bool _standin_action_match(const InputEvent *p_event, bool p_exact_match, float p_deadzone, bool *r_pressed, float *r_strength, float *r_raw_strength) const override;
	bool _standin_is_action_type() const override { return true; }
};

} // namespace godot
