#pragma once

#include <godot_cpp/classes/resource.hpp>

namespace godot {

class InputEvent : public Resource {
	GDCLASS(InputEvent, Resource)

	int32_t _device = 0;

protected:
	static void _bind_methods();

public:
	static constexpr int DEVICE_ID_EMULATION = -1;

	void set_device(int32_t p_device) { _device = p_device; }
	int32_t get_device() const { return _device; }
	virtual bool is_pressed() const { return false; }
	virtual bool is_echo() const { return false; }
	virtual String as_text() const { return String(); }
	bool is_action(const StringName &p_action, bool p_exact_match = false) const;
	bool is_action_pressed(const StringName &p_action, bool p_allow_echo = false, bool p_exact_match = false) const;
	bool is_action_released(const StringName &p_action, bool p_exact_match = false) const;
	float get_action_strength(const StringName &p_action, bool p_exact_match = false) const;
};

} // namespace godot
