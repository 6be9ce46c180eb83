/*
 * Builds a Bullet shape and answers segment queries from a radius and a total height.
 */
#pragma once

#include <godot_cpp/classes/shape3d.hpp>

namespace godot {

// Along Y; the height includes both caps.
class CapsuleShape3D : public Shape3D {
	GDCLASS(CapsuleShape3D, Shape3D)

	real_t _radius = real_t(0.5);
	// Must be at least twice the radius. The defaults leave a straight middle of 2.0 - 2 * 0.5 =
	// 1.0, the length Bullet's own capsule calls its height.
	real_t _height = real_t(2.0);

protected:
	static void _bind_methods();

	STANDIN_INTERNAL()
	btCollisionShape *_standin_build() const override;

public:
	void set_radius(double p_radius);
	double get_radius() const { return _radius; }
	void set_height(double p_height);
	double get_height() const { return _height; }

	STANDIN_INTERNAL()
	bool _standin_intersect_segment(const Vector3 &p_from, const Vector3 &p_to, bool p_hit_from_inside, Vector3 &r_point, Vector3 &r_normal, int32_t &r_face) const override;
};

} // namespace godot
