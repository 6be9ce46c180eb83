/*
 * Base for the input events: it stores a device number and gives neutral answers (not pressed, not
 * cancelled, no echo, empty text) for derived events to override. Action queries are declared once
 * here, while the per-type comparison sits behind the virtual _standin_action_match, called on the
 * binding with the incoming event as its argument.
 */
#pragma once

#include <godot_cpp/classes/resource.hpp>

namespace godot {

class InputEvent : public Resource {
	GDCLASS(InputEvent, Resource)

	int32_t _device = 0;

protected:
	static void _bind_methods();

	// The source arrives as a plain Resource, so an override must get back to its own type before
	// it can read its fields.
	STANDIN_INTERNAL()
	void _standin_copy_from(const Resource &p_source, bool p_subresources) override;

public:
	static constexpr int DEVICE_ID_EMULATION = -1;

	void set_device(int32_t p_device) { _device = p_device; }
	int32_t get_device() const { return _device; }
	virtual bool is_pressed() const { return false; }
	// Built from the two virtuals, so a cancelled event does not count as released: is_pressed()
	// false with is_canceled() true gives false.
	bool is_released() const { return !is_pressed() && !is_canceled(); }
	virtual bool is_canceled() const { return false; }
	virtual bool is_echo() const { return false; }
	virtual String as_text() const { return String(); }
	bool is_action(const StringName &p_action, bool p_exact_match = false) const;
	bool is_action_pressed(const StringName &p_action, bool p_allow_echo = false, bool p_exact_match = false) const;
	bool is_action_released(const StringName &p_action, bool p_exact_match = false) const;
	double get_action_strength(const StringName &p_action, bool p_exact_match = false) const;
	// Not virtual itself; a derived event changes the answer by overriding
	// _standin_is_action_type().
	bool is_action_type() const { return _standin_is_action_type(); }
	bool is_match(const Ref<InputEvent> &p_event, bool p_exact_match = true) const;

	STANDIN_INTERNAL()
	// Engine side: whether this event, as an action's binding, matches p_event (the way InputMap compares
	// them); r_pressed and the strengths describe p_event.
	virtual bool _standin_action_match(const InputEvent *p_event, bool p_exact_match, float p_deadzone, bool *r_pressed, float *r_strength, float *r_raw_strength) const;
	virtual bool _standin_is_action_type() const { return false; }
};

} // namespace godot
