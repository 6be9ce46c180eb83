#pragma once

#include <godot_cpp/classes/material.hpp>
#include <godot_cpp/classes/mesh.hpp>
#include <godot_cpp/classes/ref.hpp>
#include <godot_cpp/core/class_db.hpp>
#include <godot_cpp/variant/aabb.hpp>
#include <godot_cpp/variant/array.hpp>
#include <godot_cpp/variant/color.hpp>
#include <godot_cpp/variant/plane.hpp>
#include <godot_cpp/variant/vector2.hpp>
#include <godot_cpp/variant/vector3.hpp>

#include <vector>

namespace godot {

// A mesh built vertex by vertex between surface_begin and surface_end, meant to be cleared and rebuilt
// every frame. Each vertex takes the normal, colour, tangent and UVs set last; an attribute set for any
// vertex of a surface is carried by all of them.
class ImmediateMesh : public Mesh {
	GDCLASS(ImmediateMesh, Mesh)

	struct Surface {
		PrimitiveType primitive = PRIMITIVE_TRIANGLES;
		Array arrays;
		Ref<Material> material;
		int32_t array_len = 0;
		uint32_t format = 0;
		AABB aabb;
	};
	std::vector<Surface> _surfaces;

	// The surface being built.
	bool _active = false;
	PrimitiveType _primitive = PRIMITIVE_TRIANGLES;
	Ref<Material> _material;
	std::vector<Vector3> _vertices;
	std::vector<Vector3> _normals;
	std::vector<Color> _colors;
	std::vector<Plane> _tangents;
	std::vector<Vector2> _uvs;
	std::vector<Vector2> _uv2s;
	bool _uses_normals = false;
	bool _uses_colors = false;
	bool _uses_tangents = false;
	bool _uses_uvs = false;
	bool _uses_uv2s = false;
	bool _uses_2d = false;
	Vector3 _normal;
	Color _color;
	Plane _tangent;
	Vector2 _uv;
	Vector2 _uv2;

	// The attributes in use, for the vertex just added.
	void _push_attributes();

protected:
	static void _bind_methods();

	STANDIN_INTERNAL()
	void _standin_copy_from(const Resource &p_source, bool p_subresources) override;

public:
	int32_t _get_surface_count() const override;
	int32_t _surface_get_array_len(int32_t p_index) const override;
	int32_t _surface_get_array_index_len(int32_t p_index) const override;
	Array _surface_get_arrays(int32_t p_index) const override;
	uint32_t _surface_get_format(int32_t p_index) const override;
	uint32_t _surface_get_primitive_type(int32_t p_index) const override;
	void _surface_set_material(int32_t p_index, const Ref<Material> &p_material) override;
	Ref<Material> _surface_get_material(int32_t p_index) const override;
	AABB _get_aabb() const override;

	void surface_begin(PrimitiveType p_primitive, const Ref<Material> &p_material = Ref<Material>());
	void surface_set_color(const Color &p_color);
	void surface_set_normal(const Vector3 &p_normal);
	void surface_set_tangent(const Plane &p_tangent);
	void surface_set_uv(const Vector2 &p_uv);
	void surface_set_uv2(const Vector2 &p_uv2);
	void surface_add_vertex(const Vector3 &p_vertex);
	void surface_add_vertex_2d(const Vector2 &p_vertex);
	void surface_end();
	void clear_surfaces();
};

} // namespace godot
