/*
 * Base of the meshes, with the enums that describe surface data. Public calls go through the
 * underscore virtuals, which a concrete mesh overrides to supply its surfaces, materials, blend
 * shapes and bounds. A surface's data travels as an Array indexed by ArrayType, and its format
 * value tells which entries are present and how the custom ones are encoded.
 */
#pragma once

#include <godot_cpp/classes/ref.hpp>
#include <godot_cpp/classes/resource.hpp>
#include <godot_cpp/core/class_db.hpp>
#include <godot_cpp/variant/aabb.hpp>
#include <godot_cpp/variant/array.hpp>
#include <godot_cpp/variant/dictionary.hpp>
#include <godot_cpp/variant/packed_vector3_array.hpp>
#include <godot_cpp/variant/string_name.hpp>
#include <godot_cpp/variant/typed_array.hpp>
#include <godot_cpp/variant/vector2i.hpp>

namespace godot {

class ConcavePolygonShape3D;
class Material;

class Mesh : public Resource {
	GDCLASS(Mesh, Resource)

public:
	enum ArrayType {
		// Slots in a surface's Array, which has ARRAY_MAX = 13 entries; a slot that is not used
		// holds null.
		ARRAY_VERTEX = 0,
		ARRAY_NORMAL = 1,
		ARRAY_TANGENT = 2,
		ARRAY_COLOR = 3,
		ARRAY_TEX_UV = 4,
		ARRAY_TEX_UV2 = 5,
		ARRAY_CUSTOM0 = 6,
		ARRAY_CUSTOM1 = 7,
		ARRAY_CUSTOM2 = 8,
		ARRAY_CUSTOM3 = 9,
		ARRAY_BONES = 10,
		ARRAY_WEIGHTS = 11,
		ARRAY_INDEX = 12,
		ARRAY_MAX = 13,
	};
	enum ArrayCustomFormat {
		ARRAY_CUSTOM_RGBA8_UNORM = 0,
		ARRAY_CUSTOM_RGBA8_SNORM = 1,
		ARRAY_CUSTOM_RG_HALF = 2,
		ARRAY_CUSTOM_RGBA_HALF = 3,
		ARRAY_CUSTOM_R_FLOAT = 4,
		ARRAY_CUSTOM_RG_FLOAT = 5,
		ARRAY_CUSTOM_RGB_FLOAT = 6,
		ARRAY_CUSTOM_RGBA_FLOAT = 7,
		// Eight encodings, 0 to 7, just fill the 3 bits that the format value keeps for each
		// custom channel.
		ARRAY_CUSTOM_MAX = 8,
	};
	enum ArrayFormat : uint64_t {
		// Up to ARRAY_FORMAT_INDEX each bit is 1 shifted by the matching ArrayType: ARRAY_TEX_UV
		// is 4, so its bit is 1 << 4 = 16, and ARRAY_INDEX is 12, giving 4096.
		ARRAY_FORMAT_VERTEX = 1,
		ARRAY_FORMAT_NORMAL = 2,
		ARRAY_FORMAT_TANGENT = 4,
		ARRAY_FORMAT_COLOR = 8,
		ARRAY_FORMAT_TEX_UV = 16,
		ARRAY_FORMAT_TEX_UV2 = 32,
		ARRAY_FORMAT_CUSTOM0 = 64,
		ARRAY_FORMAT_CUSTOM1 = 128,
		ARRAY_FORMAT_CUSTOM2 = 256,
		ARRAY_FORMAT_CUSTOM3 = 512,
		ARRAY_FORMAT_BONES = 1024,
		ARRAY_FORMAT_WEIGHTS = 2048,
		ARRAY_FORMAT_INDEX = 4096,
		// Vertex, normal and tangent together: 1 | 2 | 4 = 7, the arrays that a blend shape can
		// change.
		ARRAY_FORMAT_BLEND_SHAPE_MASK = 7,
		// From here to ARRAY_COMPRESS_FLAGS_BASE the entries are shifts, widths and masks, not
		// flags to be combined. Custom encodings start at bit 13, the first above the index bit.
		ARRAY_FORMAT_CUSTOM_BASE = 13,
		ARRAY_FORMAT_CUSTOM_BITS = 3,
		ARRAY_FORMAT_CUSTOM0_SHIFT = 13,
		// Each shift is 3 above the last. ARRAY_CUSTOM_RG_HALF (2) in channel 1 is stored as 2 <<
		// 16 = 131072 and read back as (format >> 16) & 7 = 2.
		ARRAY_FORMAT_CUSTOM1_SHIFT = 16,
		ARRAY_FORMAT_CUSTOM2_SHIFT = 19,
		ARRAY_FORMAT_CUSTOM3_SHIFT = 22,
		ARRAY_FORMAT_CUSTOM_MASK = 7,
		// First bit after the four custom fields: 13 + 4 * 3 = 25. The flags below are 1 << 25 up
		// to 1 << 29, so a format still fits the uint32_t that _surface_get_format() returns.
		ARRAY_COMPRESS_FLAGS_BASE = 25,
		ARRAY_FLAG_USE_2D_VERTICES = 33554432,
		ARRAY_FLAG_USE_DYNAMIC_UPDATE = 67108864,
		ARRAY_FLAG_USE_8_BONE_WEIGHTS = 134217728,
		ARRAY_FLAG_USES_EMPTY_VERTEX_ARRAY = 268435456,
		ARRAY_FLAG_COMPRESS_ATTRIBUTES = 536870912,
	};
	enum PrimitiveType {
		PRIMITIVE_POINTS = 0,
		PRIMITIVE_LINES = 1,
		PRIMITIVE_LINE_STRIP = 2,
		PRIMITIVE_TRIANGLES = 3,
		PRIMITIVE_TRIANGLE_STRIP = 4,
	};
	enum BlendShapeMode {
		BLEND_SHAPE_MODE_NORMALIZED = 0,
		BLEND_SHAPE_MODE_RELATIVE = 1,
	};

private:
	Vector2i _lightmap_size_hint;

protected:
	static void _bind_methods();

	STANDIN_INTERNAL()
	void _standin_copy_from(const Resource &p_source, bool p_subresources) override;

public:
	// What a concrete mesh provides. The engine's mesh classes override these, as an extension's mesh
	// would; the public calls below go through them. The base is a mesh without surfaces.
	virtual int32_t _get_surface_count() const;
	virtual int32_t _surface_get_array_len(int32_t p_index) const;
	virtual int32_t _surface_get_array_index_len(int32_t p_index) const;
	virtual Array _surface_get_arrays(int32_t p_index) const;
	virtual TypedArray<Array> _surface_get_blend_shape_arrays(int32_t p_index) const;
	virtual Dictionary _surface_get_lods(int32_t p_index) const;
	virtual uint32_t _surface_get_format(int32_t p_index) const;
	virtual uint32_t _surface_get_primitive_type(int32_t p_index) const;
	// Overrides must keep this signature, since surface_set_material() reaches the concrete mesh
	// through it.
	virtual void _surface_set_material(int32_t p_index, const Ref<Material> &p_material);
	virtual Ref<Material> _surface_get_material(int32_t p_index) const;
	virtual int32_t _get_blend_shape_count() const;
	virtual StringName _get_blend_shape_name(int32_t p_index) const;
	virtual void _set_blend_shape_name(int32_t p_index, const StringName &p_name);
	virtual AABB _get_aabb() const;

	void set_lightmap_size_hint(const Vector2i &p_size);
	Vector2i get_lightmap_size_hint() const { return _lightmap_size_hint; }
	AABB get_aabb() const;
	// Every triangle of the triangle surfaces, three vertices each, indices resolved.
	PackedVector3Array get_faces() const;
	// Every surface's triangles as one trimesh shape; null when there are none.
	Ref<ConcavePolygonShape3D> create_trimesh_shape() const;
	// Valid surface indices for the calls below run from 0 to this count minus 1; the base has no
	// surfaces, so no index is valid there.
	int32_t get_surface_count() const;
	Array surface_get_arrays(int32_t p_surf_idx) const;
	TypedArray<Array> surface_get_blend_shape_arrays(int32_t p_surf_idx) const;
	void surface_set_material(int32_t p_surf_idx, const Ref<Material> &p_material);
	Ref<Material> surface_get_material(int32_t p_surf_idx) const;
};

} // namespace godot

VARIANT_ENUM_CAST(godot::Mesh::ArrayType);
VARIANT_ENUM_CAST(godot::Mesh::ArrayCustomFormat);
// Registered as a bit field because its values are combined: vertex with normal is 3, which is no
// enumerator of its own.
VARIANT_BITFIELD_CAST(godot::Mesh::ArrayFormat);
VARIANT_ENUM_CAST(godot::Mesh::PrimitiveType);
VARIANT_ENUM_CAST(godot::Mesh::BlendShapeMode);
