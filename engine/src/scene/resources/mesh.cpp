/*
 * Defines the common interface of meshes and derives collision geometry from it. The underscore
 * methods describe a mesh with no surfaces, and subclasses such as ImmediateMesh supply their own.
 * The public surface methods check the index against get_surface_count() and then forward to those
 * hooks. get_faces() gathers triangles from the surfaces through the same hooks, and
 * create_trimesh_shape() turns them into a shape.
 */
#include <godot_cpp/classes/concave_polygon_shape3d.hpp>
#include <godot_cpp/classes/material.hpp>
#include <godot_cpp/classes/mesh.hpp>
#include <godot_cpp/core/class_db.hpp>
#include <godot_cpp/variant/packed_int32_array.hpp>

namespace godot {

int32_t Mesh::_get_surface_count() const {
	return 0;
}

int32_t Mesh::_surface_get_array_len(int32_t) const {
	return 0;
}

int32_t Mesh::_surface_get_array_index_len(int32_t) const {
	return 0;
}

Array Mesh::_surface_get_arrays(int32_t) const {
	// An empty Array has no slots at all, unlike one of ARRAY_MAX null entries, so readers have to
	// check its size before indexing.
	return Array();
}

TypedArray<Array> Mesh::_surface_get_blend_shape_arrays(int32_t) const {
	return TypedArray<Array>();
}

Dictionary Mesh::_surface_get_lods(int32_t) const {
	return Dictionary();
}

uint32_t Mesh::_surface_get_format(int32_t) const {
	return 0;
}

uint32_t Mesh::_surface_get_primitive_type(int32_t) const {
	return PRIMITIVE_TRIANGLES;
}

// Does nothing, as there is no surface to hold a material.
void Mesh::_surface_set_material(int32_t, const Ref<Material> &) {
}

Ref<Material> Mesh::_surface_get_material(int32_t) const {
	return Ref<Material>();
}

int32_t Mesh::_get_blend_shape_count() const {
	return 0;
}

StringName Mesh::_get_blend_shape_name(int32_t) const {
	return StringName();
}

void Mesh::_set_blend_shape_name(int32_t, const StringName &) {
}

AABB Mesh::_get_aabb() const {
	return AABB();
}

void Mesh::set_lightmap_size_hint(const Vector2i &p_size) {
	_lightmap_size_hint = p_size;
}

AABB Mesh::get_aabb() const {
	return _get_aabb();
}

PackedVector3Array Mesh::get_faces() const {
	PackedVector3Array faces;
	const int32_t surfaces = get_surface_count();
	for (int32_t s = 0; s < surfaces; s++) {
		// Points, lines and strips are left out. Triangle strips are not converted, so a mesh made
		// only of them yields no faces.
		if (_surface_get_primitive_type(s) != PRIMITIVE_TRIANGLES) {
			continue;
		}
		const Array arrays = _surface_get_arrays(s);
		// ARRAY_INDEX is the highest slot read below, so this one check covers the vertex slot as
		// well.
		if (arrays.size() <= ARRAY_INDEX) {
			continue;
		}
		const PackedVector3Array vertices = arrays[ARRAY_VERTEX];
		const int64_t vertex_count = vertices.size();
		// A null or otherwise typed slot means the surface has no indices, and its vertices are
		// then taken three at a time in stored order.
		if (arrays[ARRAY_INDEX].get_type() == Variant::PACKED_INT32_ARRAY) {
			const PackedInt32Array indices = arrays[ARRAY_INDEX];
			// An incomplete last triangle is dropped: 8 indices give a count of 6. This keeps the
			// result a multiple of three, so the next surface's triangles start on a triangle
			// boundary.
			const int64_t count = indices.size() - indices.size() % 3;
			bool valid = true;
			// All indices are checked before faces grows, so a bad one drops the whole surface and
			// leaves no half-written triangles behind. The loop stops at the first bad index.
			for (int64_t i = 0; i < count && valid; i++) {
				valid = indices[i] >= 0 && indices[i] < vertex_count;
			}
			if (!valid) {
				ERR_PRINT(vformat("Mesh surface %d has an index outside its %d vertices; its faces are left out.", s, vertex_count));
				continue;
			}
			const int64_t first = faces.size();
			faces.resize(first + count);
			// The write pointer is taken after the resize, which may move the data. The offset
			// places this surface behind those already gathered.
			Vector3 *out = faces.ptrw() + first;
			for (int64_t i = 0; i < count; i++) {
				out[i] = vertices[indices[i]];
			}
		} else {
			const int64_t count = vertex_count - vertex_count % 3;
			const int64_t first = faces.size();
			// Sharing works only while nothing has been gathered and no vertices have to be cut
			// off. With 9 vertices in the first surface the array is taken over whole; with 8, six
			// are copied. If a later surface adds faces, the resize detaches the result and the
			// mesh's own vertices stay unchanged.
			if (first == 0 && count == vertex_count) {
				// The vertices are the faces: share them until one side writes.
				faces = vertices;
				continue;
			}
			faces.resize(first + count);
			Vector3 *out = faces.ptrw() + first;
			const Vector3 *in = vertices.ptr();
			for (int64_t i = 0; i < count; i++) {
				out[i] = in[i];
			}
		}
	}
	return faces;
}

Ref<ConcavePolygonShape3D> Mesh::create_trimesh_shape() const {
	const PackedVector3Array faces = get_faces();
	// A mesh without usable triangles gives a null reference instead of an empty shape, so callers
	// need to test the result.
	if (faces.size() == 0) {
		return Ref<ConcavePolygonShape3D>();
	}
	Ref<ConcavePolygonShape3D> shape;
	shape.instantiate();
	shape->set_faces(faces);
	return shape;
}

int32_t Mesh::get_surface_count() const {
	return _get_surface_count();
}

Array Mesh::surface_get_arrays(int32_t p_surf_idx) const {
	// The check sits here so that hooks are reached only with an index from 0 to the surface count
	// minus one. An empty Array is returned after an error.
	ERR_FAIL_INDEX_V(p_surf_idx, get_surface_count(), Array());
	return _surface_get_arrays(p_surf_idx);
}

TypedArray<Array> Mesh::surface_get_blend_shape_arrays(int32_t p_surf_idx) const {
	ERR_FAIL_INDEX_V(p_surf_idx, get_surface_count(), TypedArray<Array>());
	return _surface_get_blend_shape_arrays(p_surf_idx);
}

void Mesh::surface_set_material(int32_t p_surf_idx, const Ref<Material> &p_material) {
	// A bad index reports an error and never reaches the hook. Whether a valid one has an effect
	// depends on the subclass, as the default hook ignores it.
	ERR_FAIL_INDEX(p_surf_idx, get_surface_count());
	_surface_set_material(p_surf_idx, p_material);
}

Ref<Material> Mesh::surface_get_material(int32_t p_surf_idx) const {
	ERR_FAIL_INDEX_V(p_surf_idx, get_surface_count(), Ref<Material>());
	return _surface_get_material(p_surf_idx);
}

void Mesh::_standin_copy_from(const Resource &p_source, bool p_subresources) {
	Resource::_standin_copy_from(p_source, p_subresources);
	// The hint is the only state held at this level; subclasses copy their surfaces after calling
	// this.
	_lightmap_size_hint = static_cast<const Mesh &>(p_source)._lightmap_size_hint;
}

void Mesh::_bind_methods() {
	// Scripts get the checked public methods, and the underscore hooks stay unbound.
	ClassDB::bind_method(D_METHOD("set_lightmap_size_hint", "size"), &Mesh::set_lightmap_size_hint);
	ClassDB::bind_method(D_METHOD("get_lightmap_size_hint"), &Mesh::get_lightmap_size_hint);
	ClassDB::bind_method(D_METHOD("get_aabb"), &Mesh::get_aabb);
	ClassDB::bind_method(D_METHOD("get_faces"), &Mesh::get_faces);
	ClassDB::bind_method(D_METHOD("get_surface_count"), &Mesh::get_surface_count);
	ClassDB::bind_method(D_METHOD("surface_get_arrays", "surf_idx"), &Mesh::surface_get_arrays);
	ClassDB::bind_method(D_METHOD("surface_get_blend_shape_arrays", "surf_idx"), &Mesh::surface_get_blend_shape_arrays);
	ClassDB::bind_method(D_METHOD("surface_set_material", "surf_idx", "material"), &Mesh::surface_set_material);
	ClassDB::bind_method(D_METHOD("surface_get_material", "surf_idx"), &Mesh::surface_get_material);

	ADD_PROPERTY(PropertyInfo(Variant::VECTOR2I, "lightmap_size_hint"), "set_lightmap_size_hint", "get_lightmap_size_hint");

	BIND_ENUM_CONSTANT(PRIMITIVE_POINTS);
	BIND_ENUM_CONSTANT(PRIMITIVE_LINES);
	BIND_ENUM_CONSTANT(PRIMITIVE_LINE_STRIP);
	BIND_ENUM_CONSTANT(PRIMITIVE_TRIANGLES);
	BIND_ENUM_CONSTANT(PRIMITIVE_TRIANGLE_STRIP);

	BIND_ENUM_CONSTANT(ARRAY_VERTEX);
	BIND_ENUM_CONSTANT(ARRAY_NORMAL);
	BIND_ENUM_CONSTANT(ARRAY_TANGENT);
	BIND_ENUM_CONSTANT(ARRAY_COLOR);
	BIND_ENUM_CONSTANT(ARRAY_TEX_UV);
	BIND_ENUM_CONSTANT(ARRAY_TEX_UV2);
	BIND_ENUM_CONSTANT(ARRAY_CUSTOM0);
	BIND_ENUM_CONSTANT(ARRAY_CUSTOM1);
	BIND_ENUM_CONSTANT(ARRAY_CUSTOM2);
	BIND_ENUM_CONSTANT(ARRAY_CUSTOM3);
	BIND_ENUM_CONSTANT(ARRAY_BONES);
	BIND_ENUM_CONSTANT(ARRAY_WEIGHTS);
	BIND_ENUM_CONSTANT(ARRAY_INDEX);
	BIND_ENUM_CONSTANT(ARRAY_MAX);

	BIND_ENUM_CONSTANT(ARRAY_CUSTOM_RGBA8_UNORM);
	BIND_ENUM_CONSTANT(ARRAY_CUSTOM_RGBA8_SNORM);
	BIND_ENUM_CONSTANT(ARRAY_CUSTOM_RG_HALF);
	BIND_ENUM_CONSTANT(ARRAY_CUSTOM_RGBA_HALF);
	BIND_ENUM_CONSTANT(ARRAY_CUSTOM_R_FLOAT);
	BIND_ENUM_CONSTANT(ARRAY_CUSTOM_RG_FLOAT);
	BIND_ENUM_CONSTANT(ARRAY_CUSTOM_RGB_FLOAT);
	BIND_ENUM_CONSTANT(ARRAY_CUSTOM_RGBA_FLOAT);
	BIND_ENUM_CONSTANT(ARRAY_CUSTOM_MAX);

	// Registered as flags because a surface's format combines several of them. A 2D surface with
	// colours from ImmediateMesh carries ARRAY_FORMAT_VERTEX, ARRAY_FORMAT_COLOR and
	// ARRAY_FLAG_USE_2D_VERTICES together.
	BIND_BITFIELD_FLAG(ARRAY_FORMAT_VERTEX);
	BIND_BITFIELD_FLAG(ARRAY_FORMAT_NORMAL);
	BIND_BITFIELD_FLAG(ARRAY_FORMAT_TANGENT);
	BIND_BITFIELD_FLAG(ARRAY_FORMAT_COLOR);
	BIND_BITFIELD_FLAG(ARRAY_FORMAT_TEX_UV);
	BIND_BITFIELD_FLAG(ARRAY_FORMAT_TEX_UV2);
	BIND_BITFIELD_FLAG(ARRAY_FORMAT_CUSTOM0);
	BIND_BITFIELD_FLAG(ARRAY_FORMAT_CUSTOM1);
	BIND_BITFIELD_FLAG(ARRAY_FORMAT_CUSTOM2);
	BIND_BITFIELD_FLAG(ARRAY_FORMAT_CUSTOM3);
	BIND_BITFIELD_FLAG(ARRAY_FORMAT_BONES);
	BIND_BITFIELD_FLAG(ARRAY_FORMAT_WEIGHTS);
	BIND_BITFIELD_FLAG(ARRAY_FORMAT_INDEX);
	BIND_BITFIELD_FLAG(ARRAY_FORMAT_BLEND_SHAPE_MASK);
	BIND_BITFIELD_FLAG(ARRAY_FORMAT_CUSTOM_BASE);
	BIND_BITFIELD_FLAG(ARRAY_FORMAT_CUSTOM_BITS);
	BIND_BITFIELD_FLAG(ARRAY_FORMAT_CUSTOM0_SHIFT);
	BIND_BITFIELD_FLAG(ARRAY_FORMAT_CUSTOM1_SHIFT);
	BIND_BITFIELD_FLAG(ARRAY_FORMAT_CUSTOM2_SHIFT);
	BIND_BITFIELD_FLAG(ARRAY_FORMAT_CUSTOM3_SHIFT);
	BIND_BITFIELD_FLAG(ARRAY_FORMAT_CUSTOM_MASK);
	BIND_BITFIELD_FLAG(ARRAY_COMPRESS_FLAGS_BASE);
	BIND_BITFIELD_FLAG(ARRAY_FLAG_USE_2D_VERTICES);
	BIND_BITFIELD_FLAG(ARRAY_FLAG_USE_DYNAMIC_UPDATE);
	BIND_BITFIELD_FLAG(ARRAY_FLAG_USE_8_BONE_WEIGHTS);
	BIND_BITFIELD_FLAG(ARRAY_FLAG_USES_EMPTY_VERTEX_ARRAY);
	BIND_BITFIELD_FLAG(ARRAY_FLAG_COMPRESS_ATTRIBUTES);

	BIND_ENUM_CONSTANT(BLEND_SHAPE_MODE_NORMALIZED);
	BIND_ENUM_CONSTANT(BLEND_SHAPE_MODE_RELATIVE);
}

} // namespace godot
