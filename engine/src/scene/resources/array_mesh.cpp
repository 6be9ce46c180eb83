/*
 * Stores mesh surfaces as the Variant arrays they were built from, together with counts, format
 * bits and a bounding box worked out once when a surface is added. add_surface_from_arrays checks
 * the input against ARRAY_SPECS, builds a Surface and appends it to _surfaces; the getters then
 * read that record by index. _aabb is the union of the surface boxes, so code that adds or removes
 * a surface has to refresh it before emit_changed tells listeners. The underscored methods answer
 * the virtual calls of Mesh, and several of them forward to the public getters.
 */
#include <godot_cpp/classes/array_mesh.hpp>
#include <godot_cpp/classes/material.hpp>
#include <godot_cpp/core/class_db.hpp>
#include <godot_cpp/variant/packed_color_array.hpp>
#include <godot_cpp/variant/packed_float32_array.hpp>
#include <godot_cpp/variant/packed_int32_array.hpp>
#include <godot_cpp/variant/packed_vector2_array.hpp>
#include <godot_cpp/variant/packed_vector3_array.hpp>

namespace godot {

namespace {

// Elements per vertex of an array, with the types the engine accepts for it; 0 elements means any
// length (the custom channels, whose width depends on the format flags).
struct ArraySpec {
	// The first of up to two Variant types accepted for the array.
	Variant::Type type;
	// NIL means there is no second type. It can't match by accident, since null slots are skipped
	// before the types are compared.
	Variant::Type alternative;
	int64_t per_vertex;
	// Added to the surface format when the slot is filled, so the format tells which arrays are
	// present.
	uint32_t format_bit;
};

// Looked up by array slot, so the rows must stay in the order of the Mesh::ARRAY_* constants. The
// table stops before ARRAY_INDEX, whose length does not depend on the vertex count and which is
// checked separately.
const ArraySpec ARRAY_SPECS[Mesh::ARRAY_INDEX] = {
	{ Variant::PACKED_VECTOR3_ARRAY, Variant::PACKED_VECTOR2_ARRAY, 1, Mesh::ARRAY_FORMAT_VERTEX },
	{ Variant::PACKED_VECTOR3_ARRAY, Variant::NIL, 1, Mesh::ARRAY_FORMAT_NORMAL },
	{ Variant::PACKED_FLOAT32_ARRAY, Variant::PACKED_FLOAT64_ARRAY, 4, Mesh::ARRAY_FORMAT_TANGENT },
	{ Variant::PACKED_COLOR_ARRAY, Variant::NIL, 1, Mesh::ARRAY_FORMAT_COLOR },
	{ Variant::PACKED_VECTOR2_ARRAY, Variant::NIL, 1, Mesh::ARRAY_FORMAT_TEX_UV },
	{ Variant::PACKED_VECTOR2_ARRAY, Variant::NIL, 1, Mesh::ARRAY_FORMAT_TEX_UV2 },
	{ Variant::PACKED_BYTE_ARRAY, Variant::PACKED_FLOAT32_ARRAY, 0, Mesh::ARRAY_FORMAT_CUSTOM0 },
	{ Variant::PACKED_BYTE_ARRAY, Variant::PACKED_FLOAT32_ARRAY, 0, Mesh::ARRAY_FORMAT_CUSTOM1 },
	{ Variant::PACKED_BYTE_ARRAY, Variant::PACKED_FLOAT32_ARRAY, 0, Mesh::ARRAY_FORMAT_CUSTOM2 },
	{ Variant::PACKED_BYTE_ARRAY, Variant::PACKED_FLOAT32_ARRAY, 0, Mesh::ARRAY_FORMAT_CUSTOM3 },
	{ Variant::PACKED_INT32_ARRAY, Variant::NIL, 4, Mesh::ARRAY_FORMAT_BONES },
	{ Variant::PACKED_FLOAT32_ARRAY, Variant::PACKED_FLOAT64_ARRAY, 4, Mesh::ARRAY_FORMAT_WEIGHTS },
};

// Counts elements of the array's own type, not floats: 10 Vector3 positions give 10, while
// tangents for the same 10 vertices give 40. A type without a case gives -1, which can't be
// mistaken for an empty array.
int64_t packed_size(const Variant &p_value) {
	switch (p_value.get_type()) {
		case Variant::PACKED_BYTE_ARRAY:
			return PackedByteArray(p_value).size();
		case Variant::PACKED_INT32_ARRAY:
			return PackedInt32Array(p_value).size();
		case Variant::PACKED_FLOAT32_ARRAY:
			return PackedFloat32Array(p_value).size();
		case Variant::PACKED_FLOAT64_ARRAY:
			return PackedFloat64Array(p_value).size();
		case Variant::PACKED_VECTOR2_ARRAY:
			return PackedVector2Array(p_value).size();
		case Variant::PACKED_VECTOR3_ARRAY:
			return PackedVector3Array(p_value).size();
		case Variant::PACKED_COLOR_ARRAY:
			return PackedColorArray(p_value).size();
		default:
			return -1;
	}
}

} // namespace

// Runs all its checks before it touches _surfaces. Each failed check reports an error and returns,
// so a rejected call leaves the mesh as it was and sends no changed signal.
void ArrayMesh::add_surface_from_arrays(PrimitiveType p_primitive, const Array &p_arrays, const TypedArray<Array> &p_blend_shapes, const Dictionary &p_lods, BitField<ArrayFormat> p_flags) {
	(void)p_blend_shapes;
	(void)p_lods;
	// The macro's upper bound is exclusive, so the + 1 lets PRIMITIVE_TRIANGLE_STRIP itself
	// through; negative values are refused too.
	ERR_FAIL_INDEX_MSG(int(p_primitive), int(PRIMITIVE_TRIANGLE_STRIP) + 1, "Invalid primitive type.");
	// The slots are read by fixed position, so even a mesh with positions alone must pass the full
	// array with nulls in the unused places.
	ERR_FAIL_COND_MSG(p_arrays.size() != ARRAY_MAX, "Arrays must have a size of ARRAY_MAX (" + itos(ARRAY_MAX) + "), got " + itos(p_arrays.size()) + ".");
	const Variant vertices = p_arrays[ARRAY_VERTEX];
	ERR_FAIL_COND_MSG(vertices.get_type() != Variant::PACKED_VECTOR3_ARRAY && vertices.get_type() != Variant::PACKED_VECTOR2_ARRAY, "The vertex array (ARRAY_VERTEX) is required and must be a PackedVector3Array or PackedVector2Array.");
	// The type was checked just above, so this is a real count here and not -1. It is the
	// yardstick for the other arrays.
	const int64_t len = packed_size(vertices);
	ERR_FAIL_COND_MSG(len <= 0, "The vertex array (ARRAY_VERTEX) is empty.");
	// The count is kept in an int32_t, so a larger one would not survive the cast.
	ERR_FAIL_COND_MSG(len > INT32_MAX, "Too many vertices.");

	uint32_t format = 0;
	for (int i = 0; i < ARRAY_INDEX; i++) {
		const Variant value = p_arrays[i];
		// A null slot means that the array is absent, which is allowed for every slot in this loop
		// except the vertices, checked earlier.
		if (value.get_type() == Variant::NIL) {
			continue;
		}
		const ArraySpec &spec = ARRAY_SPECS[i];
		ERR_FAIL_COND_MSG(value.get_type() != spec.type && value.get_type() != spec.alternative, "Array " + itos(i) + " has the wrong type.");
		const int64_t size = packed_size(value);
		// With 10 vertices, bones need 10 * 4 = 40 integers and normals 10 * 1 = 10 vectors; one
		// element more or less is refused.
		if (spec.per_vertex > 0) {
			ERR_FAIL_COND_MSG(size != len * spec.per_vertex, "Array " + itos(i) + " has " + itos(size) + " elements; " + itos(len * spec.per_vertex) + " expected for " + itos(len) + " vertices.");
		} else {
			// The width of a custom channel is not known here, so even divisibility is the test:
			// 24 floats for 8 vertices pass as 3 each, 25 fail.
			ERR_FAIL_COND_MSG(size % len != 0, "Array " + itos(i) + " is not a whole number of elements per vertex.");
		}
		format |= spec.format_bit;
	}

	int64_t index_len = 0;
	const Variant indices_value = p_arrays[ARRAY_INDEX];
	if (indices_value.get_type() != Variant::NIL) {
		ERR_FAIL_COND_MSG(indices_value.get_type() != Variant::PACKED_INT32_ARRAY, "The index array (ARRAY_INDEX) must be a PackedInt32Array.");
		const PackedInt32Array indices = indices_value;
		index_len = indices.size();
		// An empty array is refused so that index_len 0 has one meaning, a surface without
		// indices.
		ERR_FAIL_COND_MSG(index_len == 0, "The index array (ARRAY_INDEX) is empty; pass null for no indices.");
		// Strips and points have no group size to check; separate triangles use three indices each
		// and separate lines two.
		if (p_primitive == PRIMITIVE_TRIANGLES) {
			ERR_FAIL_COND_MSG(index_len % 3 != 0, "The index count of a triangle surface must be a multiple of 3.");
		} else if (p_primitive == PRIMITIVE_LINES) {
			ERR_FAIL_COND_MSG(index_len % 2 != 0, "The index count of a line surface must be a multiple of 2.");
		}
		const int32_t *r = indices.ptr();
		for (int64_t i = 0; i < index_len; i++) {
			// Valid indices run from 0 to len - 1. One bad index rejects the whole surface, so
			// readers of a stored surface can index its vertices directly.
			ERR_FAIL_COND_MSG(r[i] < 0 || r[i] >= len, "Index " + itos(r[i]) + " is out of range for " + itos(len) + " vertices.");
		}
		format |= ARRAY_FORMAT_INDEX;
	} else if (p_primitive == PRIMITIVE_TRIANGLES) {
		// Without indices the vertices themselves are taken in threes, so 7 vertices would leave
		// an unfinished triangle.
		ERR_FAIL_COND_MSG(len % 3 != 0, "The vertex count of a triangle surface without indices must be a multiple of 3.");
	}

	Surface surface;
	surface.primitive = p_primitive;
	// A shallow copy gives the surface its own list of slots; replacing a slot in the caller's
	// Array later does not reach the mesh.
	surface.arrays = p_arrays.duplicate(false);
	surface.array_len = int32_t(len);
	surface.index_len = int32_t(index_len);
	// Presence bits found above are joined with the caller's flags, of which the low 32 bits are
	// kept.
	surface.format = format | uint32_t(p_flags & 0xFFFFFFFFu);
	if (vertices.get_type() == Variant::PACKED_VECTOR3_ARRAY) {
		const PackedVector3Array points = vertices;
		// The box starts at the first point with no size, since a default box would pull in the
		// origin. Points (2,0,0) and (5,1,0) give position (2,0,0) and size (3,1,0).
		AABB box(points[0], Vector3());
		for (int64_t i = 1; i < len; i++) {
			box.expand_to(points[i]);
		}
		surface.aabb = box;
	} else {
		// Records that the positions are Vector2. Their box is built the same way, with z fixed at
		// 0, so it is flat.
		surface.format |= ARRAY_FLAG_USE_2D_VERTICES;
		const PackedVector2Array points = vertices;
		AABB box(Vector3(points[0].x, points[0].y, 0), Vector3());
		for (int64_t i = 1; i < len; i++) {
			box.expand_to(Vector3(points[i].x, points[i].y, 0));
		}
		surface.aabb = box;
	}
	// The surface goes in first because _recompute_aabb reads _surfaces, and the signal comes last
	// so that listeners see the new box.
	_surfaces.push_back(surface);
	_recompute_aabb();
	emit_changed();
}

// Rebuilds the union from the stored boxes without reading vertices again. With no surfaces the
// result is the default box.
void ArrayMesh::_recompute_aabb() {
	_aabb = AABB();
	for (size_t i = 0; i < _surfaces.size(); i++) {
		// The first box is taken as it is. Merging it with the default box would stretch the
		// result to the origin: a surface spanning x 5 to 6 would come out as 0 to 6.
		_aabb = i == 0 ? _surfaces[i].aabb : _aabb.merge(_surfaces[i].aabb);
	}
}

// Sets the box directly to what _recompute_aabb would give for an empty list.
void ArrayMesh::clear_surfaces() {
	_surfaces.clear();
	_aabb = AABB();
	emit_changed();
}

// Later surfaces move down by one, so after removing surface 1 of three, the former surface 2
// answers to index 1. The union can shrink, so it is rebuilt in full.
void ArrayMesh::surface_remove(int32_t p_surf_idx) {
	ERR_FAIL_INDEX(p_surf_idx, int32_t(_surfaces.size()));
	_surfaces.erase(_surfaces.begin() + p_surf_idx);
	_recompute_aabb();
	emit_changed();
}

// A bad index gives -1, which no stored surface can have as its length.
int32_t ArrayMesh::surface_get_array_len(int32_t p_surf_idx) const {
	ERR_FAIL_INDEX_V(p_surf_idx, int32_t(_surfaces.size()), -1);
	return _surfaces[size_t(p_surf_idx)].array_len;
}

// 0 means the surface has no index array, and -1 that the surface does not exist.
int32_t ArrayMesh::surface_get_array_index_len(int32_t p_surf_idx) const {
	ERR_FAIL_INDEX_V(p_surf_idx, int32_t(_surfaces.size()), -1);
	return _surfaces[size_t(p_surf_idx)].index_len;
}

BitField<Mesh::ArrayFormat> ArrayMesh::surface_get_format(int32_t p_surf_idx) const {
	ERR_FAIL_INDEX_V(p_surf_idx, int32_t(_surfaces.size()), 0);
	return _surfaces[size_t(p_surf_idx)].format;
}

Mesh::PrimitiveType ArrayMesh::surface_get_primitive_type(int32_t p_surf_idx) const {
	ERR_FAIL_INDEX_V(p_surf_idx, int32_t(_surfaces.size()), PRIMITIVE_TRIANGLES);
	return _surfaces[size_t(p_surf_idx)].primitive;
}

int32_t ArrayMesh::_get_surface_count() const {
	return int32_t(_surfaces.size());
}

int32_t ArrayMesh::_surface_get_array_len(int32_t p_index) const {
	return surface_get_array_len(p_index);
}

int32_t ArrayMesh::_surface_get_array_index_len(int32_t p_index) const {
	return surface_get_array_index_len(p_index);
}

// Hands out a shallow copy, so a caller that swaps a slot in the result does not change the stored
// surface.
Array ArrayMesh::_surface_get_arrays(int32_t p_index) const {
	ERR_FAIL_INDEX_V(p_index, int32_t(_surfaces.size()), Array());
	return _surfaces[size_t(p_index)].arrays.duplicate(false);
}

uint32_t ArrayMesh::_surface_get_format(int32_t p_index) const {
	return uint32_t(surface_get_format(p_index));
}

// Checks the index itself and falls back to 0, while the public getter falls back to
// PRIMITIVE_TRIANGLES.
uint32_t ArrayMesh::_surface_get_primitive_type(int32_t p_index) const {
	ERR_FAIL_INDEX_V(p_index, int32_t(_surfaces.size()), 0);
	return uint32_t(_surfaces[size_t(p_index)].primitive);
}

// The material belongs to the surface record, so it moves along when surfaces before it are
// removed. A null reference is stored like any other.
void ArrayMesh::_surface_set_material(int32_t p_index, const Ref<Material> &p_material) {
	ERR_FAIL_INDEX(p_index, int32_t(_surfaces.size()));
	_surfaces[size_t(p_index)].material = p_material;
	emit_changed();
}

Ref<Material> ArrayMesh::_surface_get_material(int32_t p_index) const {
	ERR_FAIL_INDEX_V(p_index, int32_t(_surfaces.size()), Ref<Material>());
	return _surfaces[size_t(p_index)].material;
}

// The custom box wins when it has volume, that is, when all three sides are above zero. A flat one
// of size (4,0,4) falls back to the computed box.
AABB ArrayMesh::_get_aabb() const {
	return _custom_aabb.has_volume() ? _custom_aabb : _aabb;
}

// Replaces this mesh's state with the source's, which must be an ArrayMesh because the cast is
// unchecked. A new field has to be added here or duplicates will lose it.
void ArrayMesh::_standin_copy_from(const Resource &p_source, bool p_subresources) {
	Mesh::_standin_copy_from(p_source, p_subresources);
	const ArrayMesh &source = static_cast<const ArrayMesh &>(p_source);
	_surfaces = source._surfaces;
	for (Surface &surface : _surfaces) {
		// Copying the vector leaves both meshes holding the same Array, as Godot arrays are shared
		// by reference; this gives the copy its own slot list.
		surface.arrays = surface.arrays.duplicate(false);
		// Materials stay shared unless subresources were asked for, and surfaces without one are
		// passed over.
		if (p_subresources && surface.material.is_valid()) {
			surface.material = surface.material->duplicate(true);
		}
	}
	_aabb = source._aabb;
	_custom_aabb = source._custom_aabb;
	_blend_shape_mode = source._blend_shape_mode;
}

void ArrayMesh::_bind_methods() {
	// The defaults cover the last three parameters, so a script can pass just the primitive and
	// the arrays.
	ClassDB::bind_method(D_METHOD("add_surface_from_arrays", "primitive", "arrays", "blend_shapes", "lods", "flags"), &ArrayMesh::add_surface_from_arrays, DEFVAL(TypedArray<Array>()), DEFVAL(Dictionary()), DEFVAL(0));
	ClassDB::bind_method(D_METHOD("clear_surfaces"), &ArrayMesh::clear_surfaces);
	ClassDB::bind_method(D_METHOD("surface_remove", "surf_idx"), &ArrayMesh::surface_remove);
	ClassDB::bind_method(D_METHOD("surface_get_array_len", "surf_idx"), &ArrayMesh::surface_get_array_len);
	ClassDB::bind_method(D_METHOD("surface_get_array_index_len", "surf_idx"), &ArrayMesh::surface_get_array_index_len);
	ClassDB::bind_method(D_METHOD("surface_get_format", "surf_idx"), &ArrayMesh::surface_get_format);
	ClassDB::bind_method(D_METHOD("surface_get_primitive_type", "surf_idx"), &ArrayMesh::surface_get_primitive_type);
	ClassDB::bind_method(D_METHOD("set_blend_shape_mode", "mode"), &ArrayMesh::set_blend_shape_mode);
	ClassDB::bind_method(D_METHOD("get_blend_shape_mode"), &ArrayMesh::get_blend_shape_mode);
	ClassDB::bind_method(D_METHOD("set_custom_aabb", "aabb"), &ArrayMesh::set_custom_aabb);
	ClassDB::bind_method(D_METHOD("get_custom_aabb"), &ArrayMesh::get_custom_aabb);
	// The accessors must be bound before the property that names them, because registration looks
	// them up by name.
	ADD_PROPERTY(PropertyInfo(Variant::INT, "blend_shape_mode"), "set_blend_shape_mode", "get_blend_shape_mode");
	ADD_PROPERTY(PropertyInfo(Variant::AABB, "custom_aabb"), "set_custom_aabb", "get_custom_aabb");
}

ArrayMesh::ArrayMesh() = default;

ArrayMesh::~ArrayMesh() = default;

} // namespace godot
