/*
 * Builds mesh surfaces one vertex at a time. surface_begin() opens a surface, the surface_set_
 * calls choose the attributes that following vertices receive, and surface_end() packs the
 * collected lists into a Surface and appends it. Only one surface can be open at a time, and the
 * setters and vertex calls fail while none is. The remaining methods answer queries about finished
 * surfaces, so an open surface is not visible through them until surface_end() succeeds.
 */
#include <godot_cpp/classes/immediate_mesh.hpp>
#include <godot_cpp/core/class_db.hpp>
#include <godot_cpp/variant/packed_color_array.hpp>
#include <godot_cpp/variant/packed_float32_array.hpp>
#include <godot_cpp/variant/packed_vector2_array.hpp>
#include <godot_cpp/variant/packed_vector3_array.hpp>

namespace godot {

namespace {

constexpr const char *NOT_ACTIVE = "Not creating any surface. Use surface_begin() to do it.";

// An attribute first set after some vertices were added fills them with its value.
template <class T>
void start_attribute(std::vector<T> &r_values, bool &r_used, size_t p_count, const T &p_value) {
	// This keeps each used attribute list as long as the vertex list. If three vertices exist when
	// the first normal is set, _normals starts with three copies of it, and the next vertex adds a
	// fourth entry. Later calls change nothing here, so earlier vertices keep their values.
	if (!r_used) {
		r_values.assign(p_count, p_value);
		r_used = true;
	}
}

} // namespace

void ImmediateMesh::surface_begin(PrimitiveType p_primitive, const Ref<Material> &p_material) {
	ERR_FAIL_COND_MSG(_active, "Already creating a new surface.");
	// The limit is one past the last primitive, because the macro accepts indices from 0 up to but
	// not including it.
	ERR_FAIL_INDEX_MSG(int(p_primitive), int(PRIMITIVE_TRIANGLE_STRIP) + 1, "Invalid primitive type.");
	_active = true;
	_primitive = p_primitive;
	_material = p_material;
	_vertices.clear();
	_normals.clear();
	_colors.clear();
	_tangents.clear();
	_uvs.clear();
	_uv2s.clear();
	// The current values such as _color are not reset. They cannot leak into the new surface,
	// since a value is pushed only once its flag is on, and the setter that turns the flag on also
	// replaces the value.
	_uses_normals = _uses_colors = _uses_tangents = _uses_uvs = _uses_uv2s = _uses_2d = false;
}

void ImmediateMesh::surface_set_color(const Color &p_color) {
	ERR_FAIL_COND_MSG(!_active, NOT_ACTIVE);
	start_attribute(_colors, _uses_colors, _vertices.size(), p_color);
	_color = p_color;
}

void ImmediateMesh::surface_set_normal(const Vector3 &p_normal) {
	ERR_FAIL_COND_MSG(!_active, NOT_ACTIVE);
	start_attribute(_normals, _uses_normals, _vertices.size(), p_normal);
	_normal = p_normal;
}

void ImmediateMesh::surface_set_tangent(const Plane &p_tangent) {
	ERR_FAIL_COND_MSG(!_active, NOT_ACTIVE);
	start_attribute(_tangents, _uses_tangents, _vertices.size(), p_tangent);
	_tangent = p_tangent;
}

void ImmediateMesh::surface_set_uv(const Vector2 &p_uv) {
	ERR_FAIL_COND_MSG(!_active, NOT_ACTIVE);
	start_attribute(_uvs, _uses_uvs, _vertices.size(), p_uv);
	_uv = p_uv;
}

void ImmediateMesh::surface_set_uv2(const Vector2 &p_uv2) {
	ERR_FAIL_COND_MSG(!_active, NOT_ACTIVE);
	start_attribute(_uv2s, _uses_uv2s, _vertices.size(), p_uv2);
	_uv2 = p_uv2;
}

// Must run once per added vertex, or the attribute lists would fall out of step with _vertices.
// Attributes never set on this surface are skipped and end up absent from its arrays.
void ImmediateMesh::_push_attributes() {
	if (_uses_normals) {
		_normals.push_back(_normal);
	}
	if (_uses_colors) {
		_colors.push_back(_color);
	}
	if (_uses_tangents) {
		_tangents.push_back(_tangent);
	}
	if (_uses_uvs) {
		_uvs.push_back(_uv);
	}
	if (_uses_uv2s) {
		_uv2s.push_back(_uv2);
	}
}

void ImmediateMesh::surface_add_vertex(const Vector3 &p_vertex) {
	ERR_FAIL_COND_MSG(!_active, NOT_ACTIVE);
	ERR_FAIL_COND_MSG(_uses_2d, "Mixing 2D and 3D vertices is not allowed.");
	_vertices.push_back(p_vertex);
	_push_attributes();
}

void ImmediateMesh::surface_add_vertex_2d(const Vector2 &p_vertex) {
	ERR_FAIL_COND_MSG(!_active, NOT_ACTIVE);
	// The first vertex decides between 2D and 3D. A 2D vertex is refused only if 3D ones are
	// already present, and _uses_2d then blocks 3D vertices for the rest of the surface.
	ERR_FAIL_COND_MSG(!_uses_2d && !_vertices.empty(), "Mixing 3D and 2D vertices is not allowed.");
	_uses_2d = true;
	// Stored with z at 0 so that both kinds share one list and one bounding box calculation;
	// surface_end() drops the z again.
	_vertices.push_back(Vector3(p_vertex.x, p_vertex.y, 0.0f));
	_push_attributes();
}

void ImmediateMesh::surface_end() {
	ERR_FAIL_COND_MSG(!_active, NOT_ACTIVE);
	// The surface stays open after this failure, so the caller can still add vertices and end it,
	// or drop it with clear_surfaces().
	ERR_FAIL_COND_MSG(_vertices.empty(), "No vertices were added, surface can't be created.");

	Surface surface;
	surface.primitive = _primitive;
	surface.material = _material;
	surface.array_len = int32_t(_vertices.size());
	// Slots for unused attributes stay null. ARRAY_INDEX is never filled, which makes
	// Mesh::get_faces() read the vertices in order.
	surface.arrays.resize(ARRAY_MAX);
	if (_uses_2d) {
		PackedVector2Array points;
		points.resize(int64_t(_vertices.size()));
		for (size_t i = 0; i < _vertices.size(); i++) {
			points.set(int64_t(i), Vector2(_vertices[i].x, _vertices[i].y));
		}
		surface.arrays[ARRAY_VERTEX] = points;
		surface.format |= ARRAY_FLAG_USE_2D_VERTICES;
	} else {
		PackedVector3Array points;
		points.resize(int64_t(_vertices.size()));
		for (size_t i = 0; i < _vertices.size(); i++) {
			points.set(int64_t(i), _vertices[i]);
		}
		surface.arrays[ARRAY_VERTEX] = points;
	}
	surface.format |= ARRAY_FORMAT_VERTEX;
	// Starting from the first vertex, not from a default box, keeps the origin out of the bounds.
	// Vertices (2, 0, 0) and (5, 1, 0) give position (2, 0, 0) and size (3, 1, 0).
	AABB box(_vertices[0], Vector3());
	for (size_t i = 1; i < _vertices.size(); i++) {
		box.expand_to(_vertices[i]);
	}
	surface.aabb = box;

	if (_uses_normals) {
		PackedVector3Array normals;
		for (const Vector3 &n : _normals) {
			normals.push_back(n);
		}
		surface.arrays[ARRAY_NORMAL] = normals;
		surface.format |= ARRAY_FORMAT_NORMAL;
	}
	if (_uses_tangents) {
		PackedFloat32Array tangents;
		for (const Plane &t : _tangents) {
			// Tangents are flattened to four floats per vertex, with the plane's d as the fourth,
			// so three vertices yield 12 floats.
			tangents.push_back(t.normal.x);
			tangents.push_back(t.normal.y);
			tangents.push_back(t.normal.z);
			tangents.push_back(t.d);
		}
		surface.arrays[ARRAY_TANGENT] = tangents;
		surface.format |= ARRAY_FORMAT_TANGENT;
	}
	if (_uses_colors) {
		PackedColorArray colors;
		for (const Color &c : _colors) {
			colors.push_back(c);
		}
		surface.arrays[ARRAY_COLOR] = colors;
		surface.format |= ARRAY_FORMAT_COLOR;
	}
	if (_uses_uvs) {
		PackedVector2Array uvs;
		for (const Vector2 &uv : _uvs) {
			uvs.push_back(uv);
		}
		surface.arrays[ARRAY_TEX_UV] = uvs;
		surface.format |= ARRAY_FORMAT_TEX_UV;
	}
	if (_uses_uv2s) {
		PackedVector2Array uv2s;
		for (const Vector2 &uv : _uv2s) {
			uv2s.push_back(uv);
		}
		surface.arrays[ARRAY_TEX_UV2] = uv2s;
		surface.format |= ARRAY_FORMAT_TEX_UV2;
	}

	_surfaces.push_back(surface);
	// Closing comes after the surface is stored. The builder gives up its material reference here;
	// the finished surface holds its own.
	_active = false;
	_material.unref();
	emit_changed();
}

void ImmediateMesh::clear_surfaces() {
	_surfaces.clear();
	// An open surface is abandoned too, without an error. The leftover attribute lists do no harm
	// because surface_begin() clears them.
	_active = false;
	_material.unref();
	_vertices.clear();
	emit_changed();
}

int32_t ImmediateMesh::_get_surface_count() const {
	return int32_t(_surfaces.size());
}

int32_t ImmediateMesh::_surface_get_array_len(int32_t p_index) const {
	ERR_FAIL_INDEX_V(p_index, int32_t(_surfaces.size()), -1);
	return _surfaces[size_t(p_index)].array_len;
}

int32_t ImmediateMesh::_surface_get_array_index_len(int32_t p_index) const {
	ERR_FAIL_INDEX_V(p_index, int32_t(_surfaces.size()), -1);
	// Surfaces built here have no index array, so a valid surface reports 0 and a bad index
	// reports -1.
	return 0;
}

Array ImmediateMesh::_surface_get_arrays(int32_t p_index) const {
	ERR_FAIL_INDEX_V(p_index, int32_t(_surfaces.size()), Array());
	// An Array is a shared reference. The shallow copy stops a caller who replaces a slot from
	// changing the stored surface.
	return _surfaces[size_t(p_index)].arrays.duplicate(false);
}

uint32_t ImmediateMesh::_surface_get_format(int32_t p_index) const {
	ERR_FAIL_INDEX_V(p_index, int32_t(_surfaces.size()), 0);
	return _surfaces[size_t(p_index)].format;
}

uint32_t ImmediateMesh::_surface_get_primitive_type(int32_t p_index) const {
	ERR_FAIL_INDEX_V(p_index, int32_t(_surfaces.size()), 0);
	return uint32_t(_surfaces[size_t(p_index)].primitive);
}

void ImmediateMesh::_surface_set_material(int32_t p_index, const Ref<Material> &p_material) {
	ERR_FAIL_INDEX(p_index, int32_t(_surfaces.size()));
	_surfaces[size_t(p_index)].material = p_material;
	emit_changed();
}

Ref<Material> ImmediateMesh::_surface_get_material(int32_t p_index) const {
	ERR_FAIL_INDEX_V(p_index, int32_t(_surfaces.size()), Ref<Material>());
	return _surfaces[size_t(p_index)].material;
}

AABB ImmediateMesh::_get_aabb() const {
	AABB box;
	for (size_t i = 0; i < _surfaces.size(); i++) {
		// The first surface's box replaces the default one, since merging with an empty box at the
		// origin would stretch the result to include it. A mesh without surfaces returns the
		// default box.
		box = i == 0 ? _surfaces[i].aabb : box.merge(_surfaces[i].aabb);
	}
	return box;
}

void ImmediateMesh::_standin_copy_from(const Resource &p_source, bool p_subresources) {
	Mesh::_standin_copy_from(p_source, p_subresources);
	const ImmediateMesh &source = static_cast<const ImmediateMesh &>(p_source);
	// Only finished surfaces are copied; a surface still being built in the source is left behind.
	_surfaces = source._surfaces;
	for (Surface &surface : _surfaces) {
		// Copying the vector copies just the references to the arrays, so each surface needs its
		// own Array to be independent of the source.
		surface.arrays = surface.arrays.duplicate(false);
		if (p_subresources && surface.material.is_valid()) {
			surface.material = surface.material->duplicate(true);
		}
	}
}

void ImmediateMesh::_bind_methods() {
	ClassDB::bind_method(D_METHOD("surface_begin", "primitive", "material"), &ImmediateMesh::surface_begin, DEFVAL(Ref<Material>()));
	ClassDB::bind_method(D_METHOD("surface_set_color", "color"), &ImmediateMesh::surface_set_color);
	ClassDB::bind_method(D_METHOD("surface_set_normal", "normal"), &ImmediateMesh::surface_set_normal);
	ClassDB::bind_method(D_METHOD("surface_set_tangent", "tangent"), &ImmediateMesh::surface_set_tangent);
	ClassDB::bind_method(D_METHOD("surface_set_uv", "uv"), &ImmediateMesh::surface_set_uv);
	ClassDB::bind_method(D_METHOD("surface_set_uv2", "uv2"), &ImmediateMesh::surface_set_uv2);
	ClassDB::bind_method(D_METHOD("surface_add_vertex", "vertex"), &ImmediateMesh::surface_add_vertex);
	ClassDB::bind_method(D_METHOD("surface_add_vertex_2d", "vertex"), &ImmediateMesh::surface_add_vertex_2d);
	ClassDB::bind_method(D_METHOD("surface_end"), &ImmediateMesh::surface_end);
	ClassDB::bind_method(D_METHOD("clear_surfaces"), &ImmediateMesh::clear_surfaces);
}

} // namespace godot
