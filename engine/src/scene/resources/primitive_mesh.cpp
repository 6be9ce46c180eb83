/*
 * Turns the arrays a derived class generates into a mesh with one surface, built on demand. A
 * change to the geometry goes through request_update, which sets a flag and signals the change;
 * the next query for arrays, counts, format or bounds runs _update_if_pending, and _update then
 * calls _create_mesh_array and caches the result. The material and the custom bounding box sit
 * outside this cycle, so changing them signals but doesn't rebuild.
 */
#include <godot_cpp/classes/material.hpp>
#include <godot_cpp/classes/primitive_mesh.hpp>
#include <godot_cpp/core/class_db.hpp>
#include <godot_cpp/variant/packed_int32_array.hpp>
#include <godot_cpp/variant/packed_vector3_array.hpp>

#include "core/output.hpp"

#include <utility>

namespace godot {

// Fallback for a class that generates nothing: the empty array fails the size check in _update,
// which reports an error and leaves the mesh empty.
Array PrimitiveMesh::_create_mesh_array() const {
	return Array();
}

void PrimitiveMesh::_update() const {
	// The flag and the cache are cleared before anything can fail, so a refused array leaves an
	// empty mesh and isn't generated again on every query, just after the next request_update.
	_pending_update = false;
	_arrays = Array();
	_aabb = AABB();
	_array_len = 0;
	_index_array_len = 0;

	Array arrays = _create_mesh_array();
	ERR_FAIL_COND_MSG(arrays.size() != ARRAY_MAX, "_create_mesh_array must return an array of Mesh.ARRAY_MAX elements.");
	const PackedVector3Array points = arrays[ARRAY_VERTEX];
	ERR_FAIL_COND_MSG(points.is_empty(), "_create_mesh_array must return at least a vertex array.");

	// Starts at the first point and not at the origin, or a mesh away from the origin would get
	// too large a box. Points (2, 0, 0) and (5, 1, 0) give position (2, 0, 0) and size (3, 1, 0).
	AABB aabb(points[0], Vector3());
	for (int64_t i = 1; i < points.size(); i++) {
		aabb.expand_to(points[i]);
	}

	PackedInt32Array indices = arrays[ARRAY_INDEX];
	if (_flip_faces) {
		PackedVector3Array normals = arrays[ARRAY_NORMAL];
		if (!normals.is_empty() && !indices.is_empty()) {
			for (Vector3 &normal : normals) {
				normal = -normal;
			}
			// Swapping two corners of every triangle turns its winding, and so its front, around.
			for (int64_t i = 0; i + 2 < indices.size(); i += 3) {
				std::swap(indices[i], indices[i + 1]);
			}
			// The edits above were made on copies of the packed arrays, so they have to be written
			// back.
			arrays[ARRAY_NORMAL] = normals;
			arrays[ARRAY_INDEX] = indices;
		}
	}
	if (_add_uv2) {
		STANDIN_NOT_IMPLEMENTED("PrimitiveMesh UV2 generation (add_uv2)");
	}

	_arrays = arrays;
	_aabb = aabb;
	_array_len = int32_t(points.size());
	_index_array_len = int32_t(indices.size());
}

void PrimitiveMesh::_update_if_pending() const {
	if (_pending_update) {
		_update();
	}
}

int32_t PrimitiveMesh::_get_surface_count() const {
	return 1;
}

int32_t PrimitiveMesh::_surface_get_array_len(int32_t p_index) const {
	ERR_FAIL_INDEX_V(p_index, 1, 0);
	_update_if_pending();
	return _array_len;
}

int32_t PrimitiveMesh::_surface_get_array_index_len(int32_t p_index) const {
	ERR_FAIL_INDEX_V(p_index, 1, 0);
	_update_if_pending();
	return _index_array_len;
}

Array PrimitiveMesh::_surface_get_arrays(int32_t p_index) const {
	ERR_FAIL_INDEX_V(p_index, 1, Array());
	_update_if_pending();
	// A copy: the caller may change the array without touching the mesh.
	return _arrays.duplicate();
}

uint32_t PrimitiveMesh::_surface_get_format(int32_t p_index) const {
	ERR_FAIL_INDEX_V(p_index, 1, 0);
	_update_if_pending();
	// Bit i is set when entry i holds something other than nil; an empty packed array still
	// counts. With vertex, normal, tangent, UV and index present, bits 0, 1, 2, 4 and 12 give
	// 4119.
	uint32_t format = 0;
	for (int64_t i = 0; i < _arrays.size(); i++) {
		if (_arrays[i].get_type() != Variant::NIL) {
			format |= 1u << uint32_t(i);
		}
	}
	return format;
}

uint32_t PrimitiveMesh::_surface_get_primitive_type(int32_t) const {
	return PRIMITIVE_TRIANGLES;
}

void PrimitiveMesh::_surface_set_material(int32_t p_index, const Ref<Material> &p_material) {
	ERR_FAIL_INDEX(p_index, 1);
	set_material(p_material);
}

Ref<Material> PrimitiveMesh::_surface_get_material(int32_t p_index) const {
	ERR_FAIL_INDEX_V(p_index, 1, Ref<Material>());
	return _material;
}

AABB PrimitiveMesh::_get_aabb() const {
	_update_if_pending();
	// A custom box equal to the zero AABB() means none was set, so the computed one is used.
	if (_custom_aabb != AABB()) {
		return _custom_aabb;
	}
	return _aabb;
}

void PrimitiveMesh::set_material(const Ref<Material> &p_material) {
	if (_material == p_material) {
		return;
	}
	_material = p_material;
	emit_changed();
}

Array PrimitiveMesh::get_mesh_arrays() const {
	return surface_get_arrays(0);
}

void PrimitiveMesh::set_custom_aabb(const AABB &p_aabb) {
	if (_custom_aabb == p_aabb) {
		return;
	}
	_custom_aabb = p_aabb;
	emit_changed();
}

void PrimitiveMesh::set_flip_faces(bool p_enable) {
	if (_flip_faces == p_enable) {
		return;
	}
	_flip_faces = p_enable;
	request_update();
}

void PrimitiveMesh::set_add_uv2(bool p_enable) {
	if (_add_uv2 == p_enable) {
		return;
	}
	_add_uv2 = p_enable;
	request_update();
}

void PrimitiveMesh::set_uv2_padding(double p_padding) {
	// Negative padding becomes 0, and the value is narrowed to float before the comparison, so
	// setting the same double twice doesn't count as a change.
	const float padding = float(p_padding) < 0.0f ? 0.0f : float(p_padding);
	if (_uv2_padding == padding) {
		return;
	}
	_uv2_padding = padding;
	request_update();
}

void PrimitiveMesh::request_update() {
	// Set before the signal, so a listener that reads the mesh at once gets the new geometry.
	_pending_update = true;
	emit_changed();
}

void PrimitiveMesh::_standin_copy_from(const Resource &p_source, bool p_subresources) {
	Mesh::_standin_copy_from(p_source, p_subresources);
	const PrimitiveMesh &source = static_cast<const PrimitiveMesh &>(p_source);
	// With p_subresources the copy gets its own material; otherwise both meshes share one. The
	// generated arrays aren't copied but rebuilt on the next query, which is why the flag is set
	// at the end.
	if (p_subresources && source._material.is_valid()) {
		_material = source._material->duplicate(true);
	} else {
		_material = source._material;
	}
	_custom_aabb = source._custom_aabb;
	_flip_faces = source._flip_faces;
	_add_uv2 = source._add_uv2;
	_uv2_padding = source._uv2_padding;
	_pending_update = true;
}

void PrimitiveMesh::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_material", "material"), &PrimitiveMesh::set_material);
	ClassDB::bind_method(D_METHOD("get_material"), &PrimitiveMesh::get_material);
	ClassDB::bind_method(D_METHOD("get_mesh_arrays"), &PrimitiveMesh::get_mesh_arrays);
	ClassDB::bind_method(D_METHOD("set_custom_aabb", "aabb"), &PrimitiveMesh::set_custom_aabb);
	ClassDB::bind_method(D_METHOD("get_custom_aabb"), &PrimitiveMesh::get_custom_aabb);
	ClassDB::bind_method(D_METHOD("set_flip_faces", "flip_faces"), &PrimitiveMesh::set_flip_faces);
	ClassDB::bind_method(D_METHOD("get_flip_faces"), &PrimitiveMesh::get_flip_faces);
	ClassDB::bind_method(D_METHOD("set_add_uv2", "add_uv2"), &PrimitiveMesh::set_add_uv2);
	ClassDB::bind_method(D_METHOD("get_add_uv2"), &PrimitiveMesh::get_add_uv2);
	ClassDB::bind_method(D_METHOD("set_uv2_padding", "uv2_padding"), &PrimitiveMesh::set_uv2_padding);
	ClassDB::bind_method(D_METHOD("get_uv2_padding"), &PrimitiveMesh::get_uv2_padding);
	ClassDB::bind_method(D_METHOD("request_update"), &PrimitiveMesh::request_update);

	ADD_PROPERTY(PropertyInfo(Variant::OBJECT, "material", PROPERTY_HINT_RESOURCE_TYPE, "BaseMaterial3D,ShaderMaterial"), "set_material", "get_material");
	ADD_PROPERTY(PropertyInfo(Variant::AABB, "custom_aabb", PROPERTY_HINT_NONE, "suffix:m"), "set_custom_aabb", "get_custom_aabb");
	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "flip_faces"), "set_flip_faces", "get_flip_faces");
	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "add_uv2"), "set_add_uv2", "get_add_uv2");
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "uv2_padding", PROPERTY_HINT_RANGE, "0,10,0.01,or_greater"), "set_uv2_padding", "get_uv2_padding");
}

PrimitiveMesh::PrimitiveMesh() = default;

PrimitiveMesh::~PrimitiveMesh() = default;

// Defined here, where Material's header is included, because returning a Ref by value needs the
// full type.
Ref<Material> PrimitiveMesh::get_material() const {
	return _material;
}

} // namespace godot
