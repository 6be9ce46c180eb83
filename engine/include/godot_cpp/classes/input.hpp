/*
 * Gives game code one shared object to ask what is pressed right now, how far a stick or action is
 * pushed, and how the mouse is behaving. The class body declares no data members; the friend
 * struct InputAccess gets access to its private side. Queries read the current state, while
 * action_press, action_release and parse_input_event feed input in from code. Because queued
 * events land at the start of a frame, a query made right after parse_input_event does not yet see
 * them.
 */
#pragma once

#include <godot_cpp/classes/global_constants.hpp>
#include <godot_cpp/classes/object.hpp>
#include <godot_cpp/classes/ref.hpp>
#include <godot_cpp/core/class_db.hpp>
#include <godot_cpp/core/type_info.hpp>
#include <godot_cpp/variant/typed_array.hpp>
#include <godot_cpp/variant/vector2.hpp>

namespace godot {

class InputEvent;

namespace standin_detail {
// Declared in advance so that the friend line in the class can name it.
struct InputAccess;
}

// The polled input state: keys, mouse, joypads and actions, fed by the events the engine delivers at the
// start of each frame.
class Input : public Object {
	GDCLASS(Input, Object)

public:
	enum MouseMode {
		MOUSE_MODE_VISIBLE = 0,
		MOUSE_MODE_HIDDEN = 1,
		MOUSE_MODE_CAPTURED = 2,
		MOUSE_MODE_CONFINED = 3,
		MOUSE_MODE_CONFINED_HIDDEN = 4,
	};

private:
	friend struct standin_detail::InputAccess;

protected:
	static void _bind_methods();

public:
	// The caller borrows this pointer and must not delete it.
	static Input *get_singleton();

	bool is_anything_pressed() const;
	bool is_key_pressed(Key p_keycode) const;
	bool is_physical_key_pressed(Key p_keycode) const;
	bool is_key_label_pressed(Key p_keycode) const;
	bool is_mouse_button_pressed(MouseButton p_button) const;
	bool is_joy_button_pressed(int32_t p_device, JoyButton p_button) const;
	bool is_action_pressed(const StringName &p_action, bool p_exact_match = false) const;
	// Concerns the moment of the press, whereas is_action_pressed stays true for as long as the
	// action is held.
	bool is_action_just_pressed(const StringName &p_action, bool p_exact_match = false) const;
	bool is_action_just_released(const StringName &p_action, bool p_exact_match = false) const;
	double get_action_strength(const StringName &p_action, bool p_exact_match = false) const;
	double get_action_raw_strength(const StringName &p_action, bool p_exact_match = false) const;
	// Combines two opposite actions as positive strength minus negative strength: 1.0 against 0.25
	// gives 0.75, and equal strengths cancel to 0.
	double get_axis(const StringName &p_negative_action, const StringName &p_positive_action) const;
	// The default of -1 is not a possible deadzone; a negative value means that none was given and
	// the actions' own deadzones apply.
	Vector2 get_vector(const StringName &p_negative_x, const StringName &p_positive_x, const StringName &p_negative_y, const StringName &p_positive_y, double p_deadzone = -1.0f) const;

	bool is_joy_known(int32_t p_device);
	double get_joy_axis(int32_t p_device, JoyAxis p_axis) const;
	String get_joy_name(int32_t p_device);
	String get_joy_guid(int32_t p_device) const;
	TypedArray<int> get_connected_joypads();
	Vector2 get_joy_vibration_strength(int32_t p_device);
	double get_joy_vibration_duration(int32_t p_device);
	void start_joy_vibration(int32_t p_device, double p_weak_magnitude, double p_strong_magnitude, double p_duration = 0.0f);
	void stop_joy_vibration(int32_t p_device);

	Vector2 get_last_mouse_velocity();
	Vector2 get_last_mouse_screen_velocity();
	// A set of bits, so several buttons can be held at once: left (1) and right (2) together read
	// as 3.
	BitField<MouseButtonMask> get_mouse_button_mask() const;
	void set_mouse_mode(MouseMode p_mode);
	MouseMode get_mouse_mode() const;
	void warp_mouse(const Vector2 &p_position);

	void action_press(const StringName &p_action, double p_strength = 1.0f);
	void action_release(const StringName &p_action);
	// Queued like an event from the system: it takes effect at the start of the next frame.
	void parse_input_event(const Ref<InputEvent> &p_event);
	void flush_buffered_events();
	void set_use_accumulated_input(bool p_enable);
	bool is_using_accumulated_input();
};

} // namespace godot

VARIANT_ENUM_CAST(godot::Input::MouseMode);
