#pragma once

#include <godot_cpp/classes/mesh.hpp>
#include <godot_cpp/classes/ref.hpp>
#include <godot_cpp/core/class_db.hpp>
#include <godot_cpp/variant/aabb.hpp>
#include <godot_cpp/variant/array.hpp>

namespace godot {

class Material;

class PrimitiveMesh : public Mesh {
	GDCLASS(PrimitiveMesh, Mesh)

	Ref<Material> _material;
	AABB _custom_aabb;
	bool _flip_faces = false;
	bool _add_uv2 = false;
	float _uv2_padding = 2.0f;

	// The one surface, built on first use after a parameter changed.
	mutable bool _pending_update = true;
	mutable Array _arrays;
	mutable AABB _aabb;
	mutable int32_t _array_len = 0;
	mutable int32_t _index_array_len = 0;

	void _update() const;
	void _update_if_pending() const;

protected:
	static void _bind_methods();

	STANDIN_INTERNAL()
	void _standin_copy_from(const Resource &p_source, bool p_subresources) override;

public:
	// Out of line, so that the header only names what the generated one names.
	PrimitiveMesh();
	~PrimitiveMesh() override;

	// The surface arrays of the shape (Mesh::ARRAY_MAX entries); each primitive overrides it.
	virtual Array _create_mesh_array() const;

	int32_t _get_surface_count() const override;
	int32_t _surface_get_array_len(int32_t p_index) const override;
	int32_t _surface_get_array_index_len(int32_t p_index) const override;
	Array _surface_get_arrays(int32_t p_index) const override;
	uint32_t _surface_get_format(int32_t p_index) const override;
	uint32_t _surface_get_primitive_type(int32_t p_index) const override;
	void _surface_set_material(int32_t p_index, const Ref<Material> &p_material) override;
	Ref<Material> _surface_get_material(int32_t p_index) const override;
	AABB _get_aabb() const override;

	void set_material(const Ref<Material> &p_material);
	Ref<Material> get_material() const;
	Array get_mesh_arrays() const;
	void set_custom_aabb(const AABB &p_aabb);
	AABB get_custom_aabb() const { return _custom_aabb; }
	void set_flip_faces(bool p_enable);
	bool get_flip_faces() const { return _flip_faces; }
	void set_add_uv2(bool p_enable);
	bool get_add_uv2() const { return _add_uv2; }
	void set_uv2_padding(double p_padding);
	double get_uv2_padding() const { return _uv2_padding; }
	// Marks the arrays out of date; they are rebuilt when next read.
	void request_update();
};

} // namespace godot
