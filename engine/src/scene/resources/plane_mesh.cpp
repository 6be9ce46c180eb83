/*
 * Generates a flat rectangular grid of triangles that faces along one of three axes. The setters
 * store a changed value and call request_update, and the base class calls _create_mesh_array
 * later, when something asks for the geometry, so several changes in a row can cost one rebuild.
 * QuadMesh reuses all of it and just starts from other values.
 */
#include <godot_cpp/classes/plane_mesh.hpp>
#include <godot_cpp/classes/quad_mesh.hpp>

#include "scene/resources/primitive_arrays.hpp"

namespace godot {

// A grid of (subdivide_w + 2) × (subdivide_d + 2) vertices, row by row along the depth; two triangles per
// cell, clockwise seen from the side the normal points to.
Array PlaneMesh::_create_mesh_array() const {
	// Cells per side, one more than the subdivisions. Without subdivisions both are 1, which gives
	// 4 vertices and 2 triangles. The setters keep subdivisions at 0 or above, so the divisors
	// below stay at 1 or more.
	const int columns = _subdivide_w + 1;
	const int rows = _subdivide_d + 1;
	Vector3 normal(0, 1, 0);
	Vector3 tangent(1, 0, 0);
	if (_orientation == FACE_X) {
		normal = Vector3(1, 0, 0);
		// The tangent follows rising u, which on this face runs towards -Z because the points
		// below take -x as their z.
		tangent = Vector3(0, 0, -1);
	} else if (_orientation == FACE_Z) {
		normal = Vector3(0, 0, 1);
	}
	standin::PrimitiveArrays a;
	const float start_x = _size.x * -0.5f;
	const float start_z = _size.y * -0.5f;
	for (int j = 0; j <= rows; j++) {
		float v = float(j) / float(rows);
		float z = start_z + _size.y * v;
		for (int i = 0; i <= columns; i++) {
			float u = float(i) / float(columns);
			float x = start_x + _size.x * u;
			Vector3 point;
			if (_orientation == FACE_X) {
				// Negating z puts v = 0 at the top edge of an upright plane: with a height of 2,
				// the first row has z = -1 and lands at y = 1.
				point = Vector3(0, -z, -x);
			} else if (_orientation == FACE_Y) {
				point = Vector3(x, 0, z);
			} else {
				point = Vector3(x, -z, 0);
			}
			a.add(point + _center_offset, normal, tangent, Vector2(u, v));
			// A vertex past the first row and column closes a cell whose other three corners are
			// already added. With one cell, i = j = 1 gives prev_row 0 and this_row 2, so the
			// triangles are 0, 1, 2 and 1, 3, 2.
			if (i > 0 && j > 0) {
				int this_row = j * (columns + 1);
				int prev_row = (j - 1) * (columns + 1);
				a.triangle(prev_row + i - 1, prev_row + i, this_row + i - 1);
				a.triangle(prev_row + i, this_row + i, this_row + i - 1);
			}
		}
	}
	return a.to_mesh_arrays();
}

void PlaneMesh::set_size(const Vector2 &p_size) {
	if (_size == p_size) {
		return;
	}
	_size = p_size;
	request_update();
}

void PlaneMesh::set_subdivide_width(int32_t p_subdivide) {
	// Negative counts become 0 before the comparison, so setting -3 on a plane that has 0 causes
	// no rebuild.
	const int32_t divisions = p_subdivide > 0 ? p_subdivide : 0;
	if (_subdivide_w == divisions) {
		return;
	}
	_subdivide_w = divisions;
	request_update();
}

void PlaneMesh::set_subdivide_depth(int32_t p_subdivide) {
	const int32_t divisions = p_subdivide > 0 ? p_subdivide : 0;
	if (_subdivide_d == divisions) {
		return;
	}
	_subdivide_d = divisions;
	request_update();
}

void PlaneMesh::set_center_offset(const Vector3 &p_offset) {
	if (_center_offset == p_offset) {
		return;
	}
	_center_offset = p_offset;
	request_update();
}

void PlaneMesh::set_orientation(Orientation p_orientation) {
	if (_orientation == p_orientation) {
		return;
	}
	_orientation = p_orientation;
	request_update();
}

void PlaneMesh::_standin_copy_from(const Resource &p_source, bool p_subresources) {
	PrimitiveMesh::_standin_copy_from(p_source, p_subresources);
	const PlaneMesh &source = static_cast<const PlaneMesh &>(p_source);
	// Assigned without the setters, as the base copy has already marked the geometry as out of
	// date.
	_size = source._size;
	_subdivide_w = source._subdivide_w;
	_subdivide_d = source._subdivide_d;
	_center_offset = source._center_offset;
	_orientation = source._orientation;
}

void PlaneMesh::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_size", "size"), &PlaneMesh::set_size);
	ClassDB::bind_method(D_METHOD("get_size"), &PlaneMesh::get_size);
	ClassDB::bind_method(D_METHOD("set_subdivide_width", "subdivide"), &PlaneMesh::set_subdivide_width);
	ClassDB::bind_method(D_METHOD("get_subdivide_width"), &PlaneMesh::get_subdivide_width);
	ClassDB::bind_method(D_METHOD("set_subdivide_depth", "subdivide"), &PlaneMesh::set_subdivide_depth);
	ClassDB::bind_method(D_METHOD("get_subdivide_depth"), &PlaneMesh::get_subdivide_depth);
	ClassDB::bind_method(D_METHOD("set_center_offset", "offset"), &PlaneMesh::set_center_offset);
	ClassDB::bind_method(D_METHOD("get_center_offset"), &PlaneMesh::get_center_offset);
	ClassDB::bind_method(D_METHOD("set_orientation", "orientation"), &PlaneMesh::set_orientation);
	ClassDB::bind_method(D_METHOD("get_orientation"), &PlaneMesh::get_orientation);
	ADD_PROPERTY(PropertyInfo(Variant::VECTOR2, "size"), "set_size", "get_size");
	ADD_PROPERTY(PropertyInfo(Variant::INT, "subdivide_width"), "set_subdivide_width", "get_subdivide_width");
	ADD_PROPERTY(PropertyInfo(Variant::INT, "subdivide_depth"), "set_subdivide_depth", "get_subdivide_depth");
	ADD_PROPERTY(PropertyInfo(Variant::VECTOR3, "center_offset"), "set_center_offset", "get_center_offset");
	ADD_PROPERTY(PropertyInfo(Variant::INT, "orientation"), "set_orientation", "get_orientation");
	BIND_ENUM_CONSTANT(FACE_X);
	BIND_ENUM_CONSTANT(FACE_Y);
	BIND_ENUM_CONSTANT(FACE_Z);
}

// Starts as an upright plane facing +Z, its corners at -0.5 and 0.5 on X and Y.
QuadMesh::QuadMesh() {
	set_size(Vector2(1, 1));
	set_orientation(FACE_Z);
}

} // namespace godot
