/*
 * Interface of the table that links action names to input events and deadzones. Callers reach it
 * through get_singleton(), address an action by its name, and ask event_is_action() whether an
 * event belongs to it.
 */
#pragma once

#include <godot_cpp/classes/object.hpp>
#include <godot_cpp/classes/ref.hpp>
#include <godot_cpp/core/class_db.hpp>
#include <godot_cpp/variant/typed_array.hpp>

namespace godot {

// A forward declaration is enough for the signatures below; code that creates or reads the events
// needs input_event.hpp itself.
class InputEvent;

// The actions and the events bound to each; loaded from the project's [input] section together with the
// engine's own "ui_*" actions.
class InputMap : public Object {
	GDCLASS(InputMap, Object)

protected:
	static void _bind_methods();

public:
	static InputMap *get_singleton();

	bool has_action(const StringName &p_action) const;
	TypedArray<StringName> get_actions();
	// The deadzone belongs to the action and not to a single event, so events bound to the same
	// action share it.
	void add_action(const StringName &p_action, double p_deadzone = 0.5f);
	void erase_action(const StringName &p_action);
	void action_set_deadzone(const StringName &p_action, double p_deadzone);
	double action_get_deadzone(const StringName &p_action);
	void action_add_event(const StringName &p_action, const Ref<InputEvent> &p_event);
	bool action_has_event(const StringName &p_action, const Ref<InputEvent> &p_event);
	void action_erase_event(const StringName &p_action, const Ref<InputEvent> &p_event);
	void action_erase_events(const StringName &p_action);
	TypedArray<InputEvent> action_get_events(const StringName &p_action);
	bool event_is_action(const Ref<InputEvent> &p_event, const StringName &p_action, bool p_exact_match = false) const;
	void load_from_project_settings();
};

} // namespace godot
