#pragma once

#include <godot_cpp/classes/mesh.hpp>
#include <godot_cpp/classes/ref.hpp>
#include <godot_cpp/core/class_db.hpp>
#include <godot_cpp/variant/aabb.hpp>
#include <godot_cpp/variant/array.hpp>
#include <godot_cpp/variant/dictionary.hpp>
#include <godot_cpp/variant/typed_array.hpp>

#include <vector>

namespace godot {

class Material;

class ArrayMesh : public Mesh {
	GDCLASS(ArrayMesh, Mesh)

	struct Surface {
		PrimitiveType primitive = PRIMITIVE_TRIANGLES;
		Array arrays;
		Ref<Material> material;
		int32_t array_len = 0;
		int32_t index_len = 0;
		uint32_t format = 0;
		AABB aabb;
	};
	std::vector<Surface> _surfaces;
	AABB _aabb;
	AABB _custom_aabb;
	BlendShapeMode _blend_shape_mode = BLEND_SHAPE_MODE_RELATIVE;

	void _recompute_aabb();

protected:
	static void _bind_methods();

	STANDIN_INTERNAL()
	void _standin_copy_from(const Resource &p_source, bool p_subresources) override;

public:
	// Out of line, so that the header only names what the generated one names.
	ArrayMesh();
	~ArrayMesh() override;

	int32_t _get_surface_count() const override;
	int32_t _surface_get_array_len(int32_t p_index) const override;
	int32_t _surface_get_array_index_len(int32_t p_index) const override;
	Array _surface_get_arrays(int32_t p_index) const override;
	uint32_t _surface_get_format(int32_t p_index) const override;
	uint32_t _surface_get_primitive_type(int32_t p_index) const override;
	void _surface_set_material(int32_t p_index, const Ref<Material> &p_material) override;
	Ref<Material> _surface_get_material(int32_t p_index) const override;
	AABB _get_aabb() const override;

	// The arrays are checked (ARRAY_MAX entries, a vertex array, every other array as long as it, indices
	// in range); a refused surface leaves the mesh as it was. Blend shapes and LODs are not kept.
	void add_surface_from_arrays(PrimitiveType p_primitive, const Array &p_arrays, const TypedArray<Array> &p_blend_shapes = TypedArray<Array>(), const Dictionary &p_lods = Dictionary(), BitField<Mesh::ArrayFormat> p_flags = 0);
	void clear_surfaces();
	int32_t surface_get_array_len(int32_t p_surf_idx) const;
	int32_t surface_get_array_index_len(int32_t p_surf_idx) const;
	BitField<Mesh::ArrayFormat> surface_get_format(int32_t p_surf_idx) const;
	PrimitiveType surface_get_primitive_type(int32_t p_surf_idx) const;
	void set_blend_shape_mode(BlendShapeMode p_mode) { _blend_shape_mode = p_mode; }
	BlendShapeMode get_blend_shape_mode() const { return _blend_shape_mode; }
	void set_custom_aabb(const AABB &p_aabb) { _custom_aabb = p_aabb; }
	AABB get_custom_aabb() const { return _custom_aabb; }

	STANDIN_INTERNAL()
	void surface_remove(int32_t p_surf_idx);
};

} // namespace godot
