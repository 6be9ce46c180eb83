/*
 * Collects vertices and optional indices, then turns them into surface arrays or an ArrayMesh.
 * Work starts with begin, which sets the primitive type; attributes such as colour and normal are
 * set before the add_vertex call they apply to. Indexing and the generation of normals and
 * tangents work on what has been collected, so they belong between the last vertex and the commit.
 */
#pragma once

#include <godot_cpp/classes/array_mesh.hpp>
#include <godot_cpp/classes/mesh.hpp>
#include <godot_cpp/classes/ref_counted.hpp>
#include <godot_cpp/variant/color.hpp>
#include <godot_cpp/variant/packed_color_array.hpp>
#include <godot_cpp/variant/packed_vector2_array.hpp>
#include <godot_cpp/variant/packed_vector3_array.hpp>
#include <godot_cpp/variant/transform3d.hpp>

#include <vector>

namespace godot {

class Material;

// Builds one mesh surface vertex by vertex.
class SurfaceTool : public RefCounted {
	GDCLASS(SurfaceTool, RefCounted)

public:
	enum CustomFormat {
		CUSTOM_RGBA8_UNORM,
		CUSTOM_RGBA8_SNORM,
		CUSTOM_RG_HALF,
		CUSTOM_RGBA_HALF,
		CUSTOM_R_FLOAT,
		CUSTOM_RG_FLOAT,
		CUSTOM_RGB_FLOAT,
		CUSTOM_RGBA_FLOAT,
		CUSTOM_MAX,
	};
	enum SkinWeightCount {
		SKIN_4_WEIGHTS,
		SKIN_8_WEIGHTS,
	};

private:
	struct Vertex {
		Vector3 position;
		Vector3 normal;
		Color color;
		Vector2 uv;
		Vector2 uv2;
		// A Plane serves as four numbers: its normal is the tangent direction and d the sign of
		// the binormal.
		Plane tangent;
		uint32_t smooth_group = 0;
	};

	bool _begun = false;
	Mesh::PrimitiveType _primitive = Mesh::PRIMITIVE_TRIANGLES;
	uint64_t _format = 0;
	std::vector<Vertex> _vertices;
	// Empty for an unindexed surface, whose vertices are then taken in order.
	std::vector<int32_t> _indices;
	Ref<Material> _material;
	// Holds current attribute values between calls, apart from the finished vertices.
	Vertex _last;

	void _add(const Vertex &p_vertex);

protected:
	static void _bind_methods();

public:
	// Out of line, so that the header only names what the generated one names.
	SurfaceTool();
	~SurfaceTool() override;

	void begin(Mesh::PrimitiveType p_primitive);
	void set_color(const Color &p_color);
	void set_normal(const Vector3 &p_normal);
	void set_tangent(const Plane &p_tangent);
	void set_uv(const Vector2 &p_uv);
	void set_uv2(const Vector2 &p_uv2);
	void set_smooth_group(uint32_t p_index);
	void add_vertex(const Vector3 &p_vertex);
	void add_index(int32_t p_index);
	// A fan of n points makes n - 2 triangles around the first one, so 5 points give 3.
	void add_triangle_fan(const PackedVector3Array &p_vertices, const PackedVector2Array &p_uvs = PackedVector2Array(), const PackedColorArray &p_colors = PackedColorArray(), const PackedVector2Array &p_uv2s = PackedVector2Array(), const PackedVector3Array &p_normals = PackedVector3Array(), const TypedArray<Plane> &p_tangents = TypedArray<Plane>());
	void set_material(const Ref<Material> &p_material);
	Mesh::PrimitiveType get_primitive_type() const { return _primitive; }
	// Equal vertices are merged: a quad of two triangles goes from 6 vertices to 4, with 6
	// indices.
	void index();
	void deindex();
	void generate_normals(bool p_flip = false);
	// Tangents follow the direction of the UVs across the surface, so normals and UVs have to be
	// there first.
	void generate_tangents();
	void clear();
	void append_from(const Ref<Mesh> &p_existing, int32_t p_surface, const Transform3D &p_transform);
	Array commit_to_arrays();
	Ref<ArrayMesh> commit(const Ref<ArrayMesh> &p_existing = Ref<ArrayMesh>(), uint64_t p_flags = 0);
};

} // namespace godot

VARIANT_ENUM_CAST(godot::SurfaceTool::CustomFormat);
VARIANT_ENUM_CAST(godot::SurfaceTool::SkinWeightCount);
