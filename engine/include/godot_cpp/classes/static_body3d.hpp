/*
 * A physics body with no velocity state of its own, only constant velocities and an optional
 * material. Those velocities are stored and read back without touching the node's transform.
 */
#pragma once

#include <godot_cpp/classes/physics_body3d.hpp>

namespace godot {

class PhysicsMaterial;

class StaticBody3D : public PhysicsBody3D {
	GDCLASS(StaticBody3D, PhysicsBody3D)

	Vector3 _constant_linear_velocity;
	Vector3 _constant_angular_velocity;
	Ref<PhysicsMaterial> _physics_material_override;

protected:
	static void _bind_methods();

	// The counterpart of the 3 that RigidBody3D returns.
	STANDIN_INTERNAL()
	int _standin_body_kind() const override { return 0; }

public:
	// Out of line, so that the header only names what the generated one names.
	StaticBody3D();
	// Defined where PhysicsMaterial is complete, which releasing the Ref requires.
	~StaticBody3D() override;

	void set_constant_linear_velocity(const Vector3 &p_velocity) { _constant_linear_velocity = p_velocity; }
	Vector3 get_constant_linear_velocity() const { return _constant_linear_velocity; }
	void set_constant_angular_velocity(const Vector3 &p_velocity) { _constant_angular_velocity = p_velocity; }
	Vector3 get_constant_angular_velocity() const { return _constant_angular_velocity; }
	void set_physics_material_override(const Ref<PhysicsMaterial> &p_material);
	Ref<PhysicsMaterial> get_physics_material_override() const;
};

} // namespace godot
