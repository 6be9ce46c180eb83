/*
 * Describes a flat rectangular mesh by size, subdivision, offset and facing. PrimitiveMesh keeps
 * the surface arrays and rebuilds them on demand through the override of _create_mesh_array().
 */
#pragma once

#include <godot_cpp/classes/primitive_mesh.hpp>
#include <godot_cpp/core/class_db.hpp>
#include <godot_cpp/variant/vector2.hpp>
#include <godot_cpp/variant/vector3.hpp>

namespace godot {

class PlaneMesh : public PrimitiveMesh {
	GDCLASS(PlaneMesh, PrimitiveMesh)

public:
	enum Orientation {
		FACE_X,
		FACE_Y,
		FACE_Z,
	};

private:
	// Full extents, not half: the default spans -1 to 1 on both axes around the centre offset.
	Vector2 _size = Vector2(2, 2);
	int32_t _subdivide_w = 0;
	int32_t _subdivide_d = 0;
	Vector3 _center_offset;
	Orientation _orientation = FACE_Y;

protected:
	static void _bind_methods();

	STANDIN_INTERNAL()
	void _standin_copy_from(const Resource &p_source, bool p_subresources) override;

public:
	Array _create_mesh_array() const override;

	// The base class caches the arrays, so a changed shape setting has to mark them out of date,
	// or readers keep getting the old surface.
	void set_size(const Vector2 &p_size);
	Vector2 get_size() const { return _size; }
	void set_subdivide_width(int32_t p_subdivide);
	int32_t get_subdivide_width() const { return _subdivide_w; }
	void set_subdivide_depth(int32_t p_subdivide);
	int32_t get_subdivide_depth() const { return _subdivide_d; }
	void set_center_offset(const Vector3 &p_offset);
	Vector3 get_center_offset() const { return _center_offset; }
	void set_orientation(Orientation p_orientation);
	Orientation get_orientation() const { return _orientation; }
};

} // namespace godot

VARIANT_ENUM_CAST(godot::PlaneMesh::Orientation);
