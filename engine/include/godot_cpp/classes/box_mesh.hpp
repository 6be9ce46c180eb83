/*
 * Describes a box by its size and three subdivision counts, and turns them into mesh arrays when
 * the primitive mesh base asks for them. Getters read the fields inline; the setters are out of
 * line.
 */
#pragma once

#include <godot_cpp/classes/primitive_mesh.hpp>
#include <godot_cpp/core/class_db.hpp>
#include <godot_cpp/variant/vector3.hpp>

namespace godot {

class BoxMesh : public PrimitiveMesh {
	GDCLASS(BoxMesh, PrimitiveMesh)

	Vector3 _size = Vector3(1, 1, 1);
	// In Godot these count extra edge loops, not segments: 0 leaves a side as one span, 2 splits
	// it into three.
	int32_t _subdivide_w = 0;
	int32_t _subdivide_h = 0;
	int32_t _subdivide_d = 0;

protected:
	static void _bind_methods();

	STANDIN_INTERNAL()
	void _standin_copy_from(const Resource &p_source, bool p_subresources) override;

public:
	Array _create_mesh_array() const override;

	void set_size(const Vector3 &p_size);
	Vector3 get_size() const { return _size; }
	void set_subdivide_width(int32_t p_subdivide);
	int32_t get_subdivide_width() const { return _subdivide_w; }
	void set_subdivide_height(int32_t p_divisions);
	int32_t get_subdivide_height() const { return _subdivide_h; }
	void set_subdivide_depth(int32_t p_divisions);
	int32_t get_subdivide_depth() const { return _subdivide_d; }
};

} // namespace godot
