#pragma once

#include <godot_cpp/classes/physics_body3d.hpp>

namespace godot {

class RigidBody3D : public PhysicsBody3D {
	GDCLASS(RigidBody3D, PhysicsBody3D)

public:
	enum DampMode {
		DAMP_MODE_COMBINE,
		DAMP_MODE_REPLACE,
	};

private:
	real_t _mass = 1.0;
	real_t _gravity_scale = 1.0;
	real_t _linear_damp = 0.0;
	real_t _angular_damp = 0.0;
	DampMode _linear_damp_mode = DAMP_MODE_COMBINE;
	DampMode _angular_damp_mode = DAMP_MODE_COMBINE;
	Vector3 _linear_velocity;
	Vector3 _angular_velocity;
	bool _can_sleep = true;
	bool _sleeping = false;
	bool _freeze = false;
	bool _contact_monitor = false;
	int32_t _max_contacts_reported = 0;
	bool _continuous_cd = false;

protected:
	static void _bind_methods();

public:
	void set_mass(real_t p_mass) { _mass = p_mass; }
	real_t get_mass() const { return _mass; }
	void set_gravity_scale(real_t p_scale) { _gravity_scale = p_scale; }
	real_t get_gravity_scale() const { return _gravity_scale; }
	void set_linear_damp(real_t p_damp) { _linear_damp = p_damp; }
	real_t get_linear_damp() const { return _linear_damp; }
	void set_angular_damp(real_t p_damp) { _angular_damp = p_damp; }
	real_t get_angular_damp() const { return _angular_damp; }
	void set_linear_damp_mode(DampMode p_mode) { _linear_damp_mode = p_mode; }
	DampMode get_linear_damp_mode() const { return _linear_damp_mode; }
	void set_angular_damp_mode(DampMode p_mode) { _angular_damp_mode = p_mode; }
	DampMode get_angular_damp_mode() const { return _angular_damp_mode; }
	void set_linear_velocity(const Vector3 &p_velocity) { _linear_velocity = p_velocity; }
	Vector3 get_linear_velocity() const { return _linear_velocity; }
	void set_angular_velocity(const Vector3 &p_velocity) { _angular_velocity = p_velocity; }
	Vector3 get_angular_velocity() const { return _angular_velocity; }
	void set_can_sleep(bool p_enabled) { _can_sleep = p_enabled; }
	bool is_able_to_sleep() const { return _can_sleep; }
	void set_sleeping(bool p_sleeping) { _sleeping = p_sleeping; }
	bool is_sleeping() const { return _sleeping; }
	void set_freeze_enabled(bool p_freeze) { _freeze = p_freeze; }
	bool is_freeze_enabled() const { return _freeze; }
	void set_contact_monitor(bool p_enabled) { _contact_monitor = p_enabled; }
	bool is_contact_monitor_enabled() const { return _contact_monitor; }
	void set_max_contacts_reported(int32_t p_amount) { _max_contacts_reported = p_amount; }
	int32_t get_max_contacts_reported() const { return _max_contacts_reported; }
	void set_use_continuous_collision_detection(bool p_enable) { _continuous_cd = p_enable; }
	bool is_using_continuous_collision_detection() const { return _continuous_cd; }
	void apply_central_impulse(const Vector3 &p_impulse);
	void apply_impulse(const Vector3 &p_impulse, const Vector3 &p_position = Vector3());
	void apply_torque_impulse(const Vector3 &p_impulse);
};

} // namespace godot

VARIANT_ENUM_CAST(godot::RigidBody3D::DampMode);
