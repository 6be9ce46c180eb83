/*
 * Keeps the settings and motion state of a dynamic physics body and declares the calls that push
 * it. Control runs both ways: game code calls the setters and the impulse methods, and the physics
 * step hands its results back through _standin_set_state. The velocity and sleeping getters read
 * only the fields kept here, so they give the last stored state and do not query the physics
 * library.
 */
#pragma once

#include <godot_cpp/classes/physics_body3d.hpp>

namespace godot {

class PhysicsMaterial;

class RigidBody3D : public PhysicsBody3D {
	GDCLASS(RigidBody3D, PhysicsBody3D)

public:
	enum DampMode {
		DAMP_MODE_COMBINE,
		DAMP_MODE_REPLACE,
	};
	enum FreezeMode {
		FREEZE_MODE_STATIC,
		FREEZE_MODE_KINEMATIC,
	};

private:
	// The setters take double and the fields are real_t, so where that is float a value is
	// narrowed: 0.1 reads back as about 0.1000000015.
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
	// Whether the body is frozen and how it is frozen are kept apart, so the mode can be chosen
	// before freezing and survives unfreezing.
	bool _freeze = false;
	FreezeMode _freeze_mode = FREEZE_MODE_STATIC;
	bool _lock_rotation = false;
	bool _contact_monitor = false;
	// Independent of _contact_monitor: turning the monitor on leaves this at 0, so a caller who
	// wants contacts reported sets both.
	int32_t _max_contacts_reported = 0;
	bool _continuous_cd = false;
	Ref<PhysicsMaterial> _physics_material_override;
	bool _in_state_sync = false;

	// The setters written inline in this class only store their value and do not reach this
	// method.
	void _body_params_changed();

protected:
	static void _bind_methods();

	// Lets code that holds only the base class tell the kinds of body apart; StaticBody3D answers
	// 0.
	STANDIN_INTERNAL()
	int _standin_body_kind() const override { return 3; }

public:
	// Out of line, so that the header only names what the generated one names.
	RigidBody3D();
	// PhysicsMaterial is only forward declared here, and destroying the Ref to it needs the
	// complete type.
	~RigidBody3D() override;

	void set_mass(double p_mass);
	double get_mass() const { return _mass; }
	void set_gravity_scale(double p_scale);
	double get_gravity_scale() const { return _gravity_scale; }
	void set_linear_damp(double p_damp) { _linear_damp = p_damp; }
	double get_linear_damp() const { return _linear_damp; }
	void set_angular_damp(double p_damp) { _angular_damp = p_damp; }
	double get_angular_damp() const { return _angular_damp; }
	void set_linear_damp_mode(DampMode p_mode) { _linear_damp_mode = p_mode; }
	DampMode get_linear_damp_mode() const { return _linear_damp_mode; }
	void set_angular_damp_mode(DampMode p_mode) { _angular_damp_mode = p_mode; }
	DampMode get_angular_damp_mode() const { return _angular_damp_mode; }
	void set_linear_velocity(const Vector3 &p_velocity);
	Vector3 get_linear_velocity() const { return _linear_velocity; }
	void set_angular_velocity(const Vector3 &p_velocity);
	Vector3 get_angular_velocity() const { return _angular_velocity; }
	void set_can_sleep(bool p_enabled);
	bool is_able_to_sleep() const { return _can_sleep; }
	void set_sleeping(bool p_sleeping);
	bool is_sleeping() const { return _sleeping; }
	void set_freeze_enabled(bool p_freeze);
	bool is_freeze_enabled() const { return _freeze; }
	void set_freeze_mode(FreezeMode p_mode) { _freeze_mode = p_mode; }
	FreezeMode get_freeze_mode() const { return _freeze_mode; }
	void set_lock_rotation_enabled(bool p_lock);
	bool is_lock_rotation_enabled() const { return _lock_rotation; }
	void set_contact_monitor(bool p_enabled) { _contact_monitor = p_enabled; }
	bool is_contact_monitor_enabled() const { return _contact_monitor; }
	void set_max_contacts_reported(int32_t p_amount) { _max_contacts_reported = p_amount; }
	int32_t get_max_contacts_reported() const { return _max_contacts_reported; }
	void set_use_continuous_collision_detection(bool p_enable);
	bool is_using_continuous_collision_detection() const { return _continuous_cd; }
	void set_physics_material_override(const Ref<PhysicsMaterial> &p_material);
	Ref<PhysicsMaterial> get_physics_material_override() const;
	void apply_central_impulse(const Vector3 &p_impulse);
	// The default offset of zero gives the impulse no lever arm.
	void apply_impulse(const Vector3 &p_impulse, const Vector3 &p_position = Vector3());
	void apply_torque_impulse(const Vector3 &p_impulse);
	// A force acts over time: 60 on a mass of 1 for 1/60 s adds a speed of 1, while an impulse of
	// 60 adds 60 at once.
	void apply_central_force(const Vector3 &p_force);

	STANDIN_INTERNAL()
	// The physics step's results copied into the node (transform and velocities) without teleporting.
	void _standin_set_state(const Transform3D &p_transform, const Vector3 &p_linear, const Vector3 &p_angular, bool p_sleeping);
	bool _standin_in_state_sync() const { return _in_state_sync; }
};

} // namespace godot

VARIANT_ENUM_CAST(godot::RigidBody3D::DampMode);
VARIANT_ENUM_CAST(godot::RigidBody3D::FreezeMode);
