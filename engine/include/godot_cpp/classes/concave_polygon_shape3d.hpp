/*
 * Turns a flat vertex list into a Bullet collision shape and answers segment queries against its
 * triangles. A list of normals is kept beside the vertices, so a change of faces has to keep the
 * two in step.
 */
#pragma once

#include <godot_cpp/classes/shape3d.hpp>
#include <godot_cpp/variant/packed_vector3_array.hpp>

namespace godot {

// A triangle soup, three vertices per triangle, front faces clockwise seen from the front.
class ConcavePolygonShape3D : public Shape3D {
	GDCLASS(ConcavePolygonShape3D, Shape3D)

	PackedVector3Array _faces;
	bool _backface_collision = false;
	std::vector<Vector3> _normals;

protected:
	static void _bind_methods();

	STANDIN_INTERNAL()
	btCollisionShape *_standin_build() const override;
	// Bullet's triangle mesh shapes do not own the mesh data they are given, so deleting the shape
	// alone would leave that data behind.
	void _standin_free(btCollisionShape *p_shape) const override;

public:
	~ConcavePolygonShape3D() override;

	void set_faces(const PackedVector3Array &p_faces);
	PackedVector3Array get_faces() const { return _faces; }
	void set_backface_collision_enabled(bool p_enabled);
	bool is_backface_collision_enabled() const { return _backface_collision; }

	STANDIN_INTERNAL()
	bool _standin_intersect_segment(const Vector3 &p_from, const Vector3 &p_to, bool p_hit_from_inside, Vector3 &r_point, Vector3 &r_normal, int32_t &r_face) const override;
	// The index counts triangles, not vertices: face 2 is made of _faces[6], _faces[7] and
	// _faces[8].
	Vector3 _standin_front_normal(int32_t p_face) const override;
	bool _standin_is_concave() const override { return true; }
};

} // namespace godot
