/*
 * Builds a Bullet shape and answers segment queries from one stored size. The size is full edge
 * lengths: the default of 1 per axis matches half extents of 0.5 in Bullet's own box.
 */
#pragma once

#include <godot_cpp/classes/shape3d.hpp>

namespace godot {

class BoxShape3D : public Shape3D {
	GDCLASS(BoxShape3D, Shape3D)

	Vector3 _size = Vector3(1, 1, 1);

protected:
	static void _bind_methods();

	STANDIN_INTERNAL()
	btCollisionShape *_standin_build() const override;

public:
	void set_size(const Vector3 &p_size);
	Vector3 get_size() const { return _size; }

	STANDIN_INTERNAL()
	bool _standin_intersect_segment(const Vector3 &p_from, const Vector3 &p_to, bool p_hit_from_inside, Vector3 &r_point, Vector3 &r_normal, int32_t &r_face) const override;
};

} // namespace godot
