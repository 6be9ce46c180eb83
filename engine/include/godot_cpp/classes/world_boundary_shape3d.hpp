/*
 * A collision shape made of a single plane. By default the normal is (0, 1, 0) at distance 0, so
 * all points with y below 0 are solid. One override builds the Bullet shape, and another tests a
 * segment directly.
 */
#pragma once

#include <godot_cpp/classes/shape3d.hpp>
#include <godot_cpp/variant/plane.hpp>

namespace godot {

// Everything behind the plane is solid.
class WorldBoundaryShape3D : public Shape3D {
	GDCLASS(WorldBoundaryShape3D, Shape3D)

	Plane _plane = Plane(Vector3(0, 1, 0), 0);

protected:
	static void _bind_methods();

	STANDIN_INTERNAL()
	btCollisionShape *_standin_build() const override;

public:
	void set_plane(const Plane &p_plane);
	Plane get_plane() const { return _plane; }

	STANDIN_INTERNAL()
	bool _standin_intersect_segment(const Vector3 &p_from, const Vector3 &p_to, bool p_hit_from_inside, Vector3 &r_point, Vector3 &r_normal, int32_t &r_face) const override;
};

} // namespace godot
