/*
 * A mouse or pen movement event: tilt, pressure and pen state, plus movement and velocity, each of
 * the last two in a plain and a screen variant. It overrides neither action hook, and nor do its
 * bases up to InputEvent, so is_action_type() is false for it.
 */
#pragma once

#include <godot_cpp/classes/input_event_mouse.hpp>

namespace godot {

class InputEventMouseMotion : public InputEventMouse {
	GDCLASS(InputEventMouseMotion, InputEventMouse)

	Vector2 _tilt;
	float _pressure = 0.0f;
	bool _pen_inverted = false;
	// The plain and screen pairs are stored separately and no setter derives one from the other,
	// so a producer fills in all four vectors.
	Vector2 _relative;
	Vector2 _screen_relative;
	Vector2 _velocity;
	Vector2 _screen_velocity;

protected:
	static void _bind_methods();

	STANDIN_INTERNAL()
	void _standin_copy_from(const Resource &p_source, bool p_subresources) override;

public:
	void set_tilt(const Vector2 &p_tilt) { _tilt = p_tilt; }
	Vector2 get_tilt() const { return _tilt; }
	// Narrowed from double to float, so 0.1 reads back as the nearest float and not as exactly
	// 0.1.
	void set_pressure(double p_pressure) { _pressure = p_pressure; }
	double get_pressure() const { return _pressure; }
	void set_pen_inverted(bool p_inverted) { _pen_inverted = p_inverted; }
	bool get_pen_inverted() const { return _pen_inverted; }
	void set_relative(const Vector2 &p_relative) { _relative = p_relative; }
	Vector2 get_relative() const { return _relative; }
	void set_screen_relative(const Vector2 &p_relative) { _screen_relative = p_relative; }
	Vector2 get_screen_relative() const { return _screen_relative; }
	void set_velocity(const Vector2 &p_velocity) { _velocity = p_velocity; }
	Vector2 get_velocity() const { return _velocity; }
	void set_screen_velocity(const Vector2 &p_velocity) { _screen_velocity = p_velocity; }
	Vector2 get_screen_velocity() const { return _screen_velocity; }
	String as_text() const override;
};

} // namespace godot
