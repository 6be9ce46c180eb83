#pragma once

#include <godot_cpp/classes/physics_body3d.hpp>

namespace godot {

class CharacterBody3D : public PhysicsBody3D {
	GDCLASS(CharacterBody3D, PhysicsBody3D)

public:
	enum MotionMode {
		MOTION_MODE_GROUNDED,
		MOTION_MODE_FLOATING,
	};

private:
	Vector3 _velocity;
	Vector3 _up_direction = Vector3(0, 1, 0);
	real_t _floor_max_angle = real_t(0.785398);
	real_t _floor_snap_length = real_t(0.1);
	bool _floor_stop_on_slope = true;
	int32_t _max_slides = 6;
	MotionMode _motion_mode = MOTION_MODE_GROUNDED;
	bool _on_floor = false;
	bool _on_wall = false;
	bool _on_ceiling = false;
	Vector3 _floor_normal;

protected:
	static void _bind_methods();

public:
	void set_velocity(const Vector3 &p_velocity) { _velocity = p_velocity; }
	Vector3 get_velocity() const { return _velocity; }
	void set_up_direction(const Vector3 &p_up) { _up_direction = p_up; }
	Vector3 get_up_direction() const { return _up_direction; }
	void set_floor_max_angle(real_t p_radians) { _floor_max_angle = p_radians; }
	real_t get_floor_max_angle() const { return _floor_max_angle; }
	void set_floor_snap_length(real_t p_length) { _floor_snap_length = p_length; }
	real_t get_floor_snap_length() const { return _floor_snap_length; }
	void set_floor_stop_on_slope_enabled(bool p_enabled) { _floor_stop_on_slope = p_enabled; }
	bool is_floor_stop_on_slope_enabled() const { return _floor_stop_on_slope; }
	void set_max_slides(int32_t p_max) { _max_slides = p_max; }
	int32_t get_max_slides() const { return _max_slides; }
	void set_motion_mode(MotionMode p_mode) { _motion_mode = p_mode; }
	MotionMode get_motion_mode() const { return _motion_mode; }
	bool move_and_slide();
	bool is_on_floor() const { return _on_floor; }
	bool is_on_wall() const { return _on_wall; }
	bool is_on_ceiling() const { return _on_ceiling; }
	Vector3 get_floor_normal() const { return _floor_normal; }
};

} // namespace godot

VARIANT_ENUM_CAST(godot::CharacterBody3D::MotionMode);
