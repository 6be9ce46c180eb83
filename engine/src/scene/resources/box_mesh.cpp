/*
 * Turns a size and three subdivision counts into the vertex and triangle arrays of a box, and
 * exposes those four values as properties. The setters store a value and call request_update only
 * when it really changes; _create_mesh_array then reads the stored fields and fills one
 * PrimitiveArrays in three passes, one for each pair of opposite faces. The passes share a running
 * vertex count, from which the row offsets given to add_cell_pair are taken, so that count must
 * advance with every vertex added.
 */
#include <godot_cpp/classes/box_mesh.hpp>
#include <godot_cpp/core/class_db.hpp>

#include "scene/resources/primitive_arrays.hpp"

namespace godot {

namespace {

// Two quads per grid cell, one for each of a pair of opposite faces whose vertices were added
// interleaved; clockwise seen from outside.
void add_cell_pair(standin::PrimitiveArrays &r_arrays, int p_prevrow, int p_thisrow, int p_i2) {
	// Even offsets belong to the first face of the pair and odd ones to the second, so neighbours
	// in a row are 2 apart. Without subdivisions the front and back pass calls this with 0, 4 and
	// 2, giving triangles 0,2,4 and 2,6,4 here, then 1,3,5 and 3,7,5 below.
	r_arrays.triangle(p_prevrow + p_i2 - 2, p_prevrow + p_i2, p_thisrow + p_i2 - 2);
	r_arrays.triangle(p_prevrow + p_i2, p_thisrow + p_i2, p_thisrow + p_i2 - 2);

	r_arrays.triangle(p_prevrow + p_i2 - 1, p_prevrow + p_i2 + 1, p_thisrow + p_i2 - 1);
	r_arrays.triangle(p_prevrow + p_i2 + 1, p_thisrow + p_i2 + 1, p_thisrow + p_i2 - 1);
}

} // namespace

// The engine's layout: front and back, right and left, top and bottom, each pair built row by row with
// its vertices interleaved; UVs on a 3 x 2 atlas. Intermediate steps mix float and double exactly as the
// engine's generator does, so the vertices come out bit for bit the same.
Array BoxMesh::_create_mesh_array() const {
	const int subdivide_w = _subdivide_w;
	const int subdivide_h = _subdivide_h;
	const int subdivide_d = _subdivide_d;
	const Vector3 size = _size;
	const float onethird = 1.0 / 3.0;
	const float twothirds = 2.0 / 3.0;
	// The minimum corner of a box centred on the origin; negating a component gives the opposite
	// side.
	const Vector3 start_pos = size * -0.5;

	standin::PrimitiveArrays a;
	int point = 0;
	int thisrow = 0;
	int prevrow = 0;
	float x;
	float y;
	float z;

	// Front and back.
	y = start_pos.y;
	thisrow = point;
	// A placeholder: the j > 0 test keeps it from being read before the end of the first row
	// replaces it.
	prevrow = 0;
	for (int j = 0; j <= subdivide_h + 1; j++) {
		float v = j;
		// Half the atlas height is spread over the rows, and below a third of its width over the
		// columns. With subdivide_w = 1, u takes the values 0, 1/6 and 1/3.
		v /= (2.0 * (subdivide_h + 1.0));

		x = start_pos.x;
		for (int i = 0; i <= subdivide_w + 1; i++) {
			float u = i;
			u /= (3.0 * (subdivide_w + 1.0));

			a.add(Vector3(x, -y, -start_pos.z), Vector3(0.0, 0.0, 1.0), Vector3(1.0, 0.0, 0.0), Vector2(u, v));
			point++;

			// x is mirrored so that u also runs left to right when the back is seen from behind.
			a.add(Vector3(-x, -y, start_pos.z), Vector3(0.0, 0.0, -1.0), Vector3(-1.0, 0.0, 0.0), Vector2(twothirds + u, v));
			point++;

			// A cell is closed by its last corner, so the first row and column emit nothing. Both
			// vertices of this step must already be added.
			if (i > 0 && j > 0) {
				add_cell_pair(a, prevrow, thisrow, i * 2);
			}

			// The position is a running sum; computing it from i instead could change the last
			// bits.
			x += size.x / (subdivide_w + 1.0);
		}

		y += size.y / (subdivide_h + 1.0);
		// Must come before thisrow moves on to the next row's first vertex.
		prevrow = thisrow;
		thisrow = point;
	}

	// Right and left.
	y = start_pos.y;
	// Indices continue after the previous pair, whose corners are not reused because normals and
	// UVs differ per face.
	thisrow = point;
	prevrow = 0;
	for (int j = 0; j <= (subdivide_h + 1); j++) {
		float v = j;
		v /= (2.0 * (subdivide_h + 1.0));

		z = start_pos.z;
		for (int i = 0; i <= (subdivide_d + 1); i++) {
			float u = i;
			u /= (3.0 * (subdivide_d + 1.0));

			a.add(Vector3(-start_pos.x, -y, -z), Vector3(1.0, 0.0, 0.0), Vector3(0.0, 0.0, -1.0), Vector2(onethird + u, v));
			point++;

			a.add(Vector3(start_pos.x, -y, z), Vector3(-1.0, 0.0, 0.0), Vector3(0.0, 0.0, 1.0), Vector2(u, 0.5 + v));
			point++;

			if (i > 0 && j > 0) {
				add_cell_pair(a, prevrow, thisrow, i * 2);
			}

			z += size.z / (subdivide_d + 1.0);
		}

		y += size.y / (subdivide_h + 1.0);
		prevrow = thisrow;
		thisrow = point;
	}

	// Top and bottom.
	z = start_pos.z;
	thisrow = point;
	prevrow = 0;
	for (int j = 0; j <= (subdivide_d + 1); j++) {
		float v = j;
		v /= (2.0 * (subdivide_d + 1.0));

		x = start_pos.x;
		for (int i = 0; i <= (subdivide_w + 1); i++) {
			float u = i;
			u /= (3.0 * (subdivide_w + 1.0));

			// Top takes the middle column of the atlas's lower row and bottom the right one; left
			// already fills the first.
			a.add(Vector3(-x, -start_pos.y, -z), Vector3(0.0, 1.0, 0.0), Vector3(-1.0, 0.0, 0.0), Vector2(onethird + u, 0.5 + v));
			point++;

			a.add(Vector3(x, start_pos.y, -z), Vector3(0.0, -1.0, 0.0), Vector3(1.0, 0.0, 0.0), Vector2(twothirds + u, 0.5 + v));
			point++;

			if (i > 0 && j > 0) {
				add_cell_pair(a, prevrow, thisrow, i * 2);
			}

			x += size.x / (subdivide_w + 1.0);
		}

		z += size.z / (subdivide_d + 1.0);
		prevrow = thisrow;
		thisrow = point;
	}

	return a.to_mesh_arrays();
}

void BoxMesh::set_size(const Vector3 &p_size) {
	if (_size == p_size) {
		return;
	}
	_size = p_size;
	request_update();
}

// Negative counts become 0 before the comparison, so passing -5 when 0 is stored changes nothing.
// Zero still means one cell, which keeps the subdivide + 1 divisors at 1 or more.
void BoxMesh::set_subdivide_width(int32_t p_subdivide) {
	const int32_t divisions = p_subdivide > 0 ? p_subdivide : 0;
	if (_subdivide_w == divisions) {
		return;
	}
	_subdivide_w = divisions;
	request_update();
}

void BoxMesh::set_subdivide_height(int32_t p_divisions) {
	const int32_t divisions = p_divisions > 0 ? p_divisions : 0;
	if (_subdivide_h == divisions) {
		return;
	}
	_subdivide_h = divisions;
	request_update();
}

void BoxMesh::set_subdivide_depth(int32_t p_divisions) {
	const int32_t divisions = p_divisions > 0 ? p_divisions : 0;
	if (_subdivide_d == divisions) {
		return;
	}
	_subdivide_d = divisions;
	request_update();
}

// The cast is unchecked, so the source must be a BoxMesh. The fields are plain values, hence
// p_subresources matters only to the base call.
void BoxMesh::_standin_copy_from(const Resource &p_source, bool p_subresources) {
	PrimitiveMesh::_standin_copy_from(p_source, p_subresources);
	const BoxMesh &source = static_cast<const BoxMesh &>(p_source);
	_size = source._size;
	_subdivide_w = source._subdivide_w;
	_subdivide_h = source._subdivide_h;
	_subdivide_d = source._subdivide_d;
}

void BoxMesh::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_size", "size"), &BoxMesh::set_size);
	ClassDB::bind_method(D_METHOD("get_size"), &BoxMesh::get_size);
	ClassDB::bind_method(D_METHOD("set_subdivide_width", "subdivide"), &BoxMesh::set_subdivide_width);
	ClassDB::bind_method(D_METHOD("get_subdivide_width"), &BoxMesh::get_subdivide_width);
	ClassDB::bind_method(D_METHOD("set_subdivide_height", "divisions"), &BoxMesh::set_subdivide_height);
	ClassDB::bind_method(D_METHOD("get_subdivide_height"), &BoxMesh::get_subdivide_height);
	ClassDB::bind_method(D_METHOD("set_subdivide_depth", "divisions"), &BoxMesh::set_subdivide_depth);
	ClassDB::bind_method(D_METHOD("get_subdivide_depth"), &BoxMesh::get_subdivide_depth);

	ADD_PROPERTY(PropertyInfo(Variant::VECTOR3, "size", PROPERTY_HINT_NONE, "suffix:m"), "set_size", "get_size");
	// The range only guides the editor, and or_greater lets it pass 100; the lower bound is
	// enforced by the setter.
	ADD_PROPERTY(PropertyInfo(Variant::INT, "subdivide_width", PROPERTY_HINT_RANGE, "0,100,1,or_greater"), "set_subdivide_width", "get_subdivide_width");
	ADD_PROPERTY(PropertyInfo(Variant::INT, "subdivide_height", PROPERTY_HINT_RANGE, "0,100,1,or_greater"), "set_subdivide_height", "get_subdivide_height");
	ADD_PROPERTY(PropertyInfo(Variant::INT, "subdivide_depth", PROPERTY_HINT_RANGE, "0,100,1,or_greater"), "set_subdivide_depth", "get_subdivide_depth");
}

} // namespace godot
