#pragma once

#include <godot_cpp/classes/physics_body3d.hpp>

namespace godot {

class StaticBody3D : public PhysicsBody3D {
	GDCLASS(StaticBody3D, PhysicsBody3D)

	Vector3 _constant_linear_velocity;
	Vector3 _constant_angular_velocity;

protected:
	static void _bind_methods();

public:
	void set_constant_linear_velocity(const Vector3 &p_velocity) { _constant_linear_velocity = p_velocity; }
	Vector3 get_constant_linear_velocity() const { return _constant_linear_velocity; }
	void set_constant_angular_velocity(const Vector3 &p_velocity) { _constant_angular_velocity = p_velocity; }
	Vector3 get_constant_angular_velocity() const { return _constant_angular_velocity; }
};

} // namespace godot
