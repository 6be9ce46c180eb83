/*
 * A sphere collision shape whose radius feeds both the physics library's shape and the segment
 * test.
 */
#pragma once

#include <godot_cpp/classes/shape3d.hpp>

namespace godot {

class SphereShape3D : public Shape3D {
	GDCLASS(SphereShape3D, Shape3D)

	real_t _radius = real_t(0.5);

protected:
	static void _bind_methods();

	// This class does not override _standin_free, so the base version frees what this returns.
	STANDIN_INTERNAL()
	btCollisionShape *_standin_build() const override;

public:
	void set_radius(double p_radius);
	double get_radius() const { return _radius; }

	STANDIN_INTERNAL()
	bool _standin_intersect_segment(const Vector3 &p_from, const Vector3 &p_to, bool p_hit_from_inside, Vector3 &r_point, Vector3 &r_normal, int32_t &r_face) const override;
};

} // namespace godot
