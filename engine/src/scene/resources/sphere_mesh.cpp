/*
 * Generates the vertex and index arrays of a sphere, ellipsoid or capped hemisphere from five
 * stored parameters. The setters normalize or reject their input, drop values that change nothing,
 * and otherwise store the value and call request_update(). The generator works from the stored
 * fields alone, so the limits enforced in the setters are what it relies on.
 */
#include <godot_cpp/classes/sphere_mesh.hpp>
#include <godot_cpp/core/class_db.hpp>
#include <godot_cpp/core/math.hpp>

#include "scene/resources/primitive_arrays.hpp"

#include <cmath>

namespace godot {

// Rings of latitude from the top pole (row 0) to the bottom one (row rings + 1), each with
// radial_segments + 1 vertices so the seam gets its own UVs; the pole rows are single points repeated,
// which leaves one degenerate triangle per segment there. Angles are taken in double precision and
// stored in floats, as in the engine's generator.
Array SphereMesh::_create_mesh_array() const {
	const float radius = _radius;
	const int radial_segments = _radial_segments;
	const int rings = _rings;
	const bool is_hemisphere = _is_hemisphere;
	// Pole height above the origin. A height of 2 gives 1 for a full sphere, spanning y from 1 to
	// -1, but 2 for a hemisphere, whose base stays at y = 0.
	const float scale = _height * (is_hemisphere ? 1.0 : 0.5);

	standin::PrimitiveArrays a;
	int point = 0;
	int thisrow = 0;
	int prevrow = 0;

	for (int j = 0; j <= (rings + 1); j++) {
		float v = j;
		v /= (rings + 1);
		const float w = std::sin(Math_PI * v);
		const float y = scale * std::cos(Math_PI * v);

		for (int i = 0; i <= radial_segments; i++) {
			float u = i;
			u /= radial_segments;

			const float x = std::sin(u * Math_TAU);
			const float z = std::cos(u * Math_TAU);

			// Derivative of (sin, cos) around the circle, so it points along increasing u and
			// stays unit length even at the poles, where w is 0.
			const Vector3 tangent(z, 0.0, -x);
			// Rows below the equator are flattened onto y = 0 with a downward normal. Their radius
			// still shrinks with w, so they form the disc that closes the base.
			if (is_hemisphere && y < 0.0) {
				a.add(Vector3(x * radius * w, 0.0, z * radius * w), Vector3(0.0, -1.0, 0.0), tangent, Vector2(u, v));
			} else {
				// Scaled so that a sphere squashed or stretched by height still gets its surface normals.
				const Vector3 normal = Vector3(x * w * scale, radius * (y / scale), z * w * scale);
				// Here y / scale recovers the cosine. With radius 1 and height 4, a vertex at v =
				// 0.25 has radial part 1.41 and vertical part 0.71 before normalizing, so the
				// normal leans outwards as a tall shape needs.
				a.add(Vector3(x * radius * w, y, z * radius * w), normal.normalized(), tangent, Vector2(u, v));
			}
			point++;

			// A quad needs a left neighbour and a row above, so the first column and first row
			// only add vertices. With 4 segments, row 1 starts at 5 and its first quad gives
			// triangles (0, 1, 5) and (1, 6, 5).
			if (i > 0 && j > 0) {
				a.triangle(prevrow + i - 1, prevrow + i, thisrow + i - 1);
				a.triangle(prevrow + i, thisrow + i, thisrow + i - 1);
			}
		}

		// The old row start must be saved before it is overwritten; point already holds the index
		// of the next row's first vertex.
		prevrow = thisrow;
		thisrow = point;
	}

	return a.to_mesh_arrays();
}

void SphereMesh::set_radius(double p_radius) {
	// Compared after narrowing to float: a double such as 0.1 differs from its float copy, so a
	// direct comparison would request a rebuild on each identical assignment.
	if (_radius == float(p_radius)) {
		return;
	}
	_radius = p_radius;
	request_update();
}

void SphereMesh::set_height(double p_height) {
	if (_height == float(p_height)) {
		return;
	}
	_height = p_height;
	request_update();
}

void SphereMesh::set_radial_segments(int32_t p_radial_segments) {
	// Clamped before the comparison, so passing 2 while 4 is stored counts as no change.
	const int32_t segments = p_radial_segments > 4 ? p_radial_segments : 4;
	if (_radial_segments == segments) {
		return;
	}
	_radial_segments = segments;
	request_update();
}

void SphereMesh::set_rings(int32_t p_rings) {
	// Rejected rather than clamped: 0 reports an error and keeps the previous count. The minimum
	// of 1 gives three rows, at v = 0, 0.5 and 1.
	ERR_FAIL_COND(p_rings < 1);
	if (_rings == p_rings) {
		return;
	}
	_rings = p_rings;
	request_update();
}

void SphereMesh::set_is_hemisphere(bool p_is_hemisphere) {
	if (_is_hemisphere == p_is_hemisphere) {
		return;
	}
	_is_hemisphere = p_is_hemisphere;
	request_update();
}

// The base part is copied first, then the shape fields directly, without going through the
// setters. The cast is unchecked, so p_source has to be a SphereMesh. A new shape field must be
// added here or copies will lose it.
void SphereMesh::_standin_copy_from(const Resource &p_source, bool p_subresources) {
	PrimitiveMesh::_standin_copy_from(p_source, p_subresources);
	const SphereMesh &source = static_cast<const SphereMesh &>(p_source);
	_radius = source._radius;
	_height = source._height;
	_radial_segments = source._radial_segments;
	_rings = source._rings;
	_is_hemisphere = source._is_hemisphere;
}

void SphereMesh::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_radius", "radius"), &SphereMesh::set_radius);
	ClassDB::bind_method(D_METHOD("get_radius"), &SphereMesh::get_radius);
	ClassDB::bind_method(D_METHOD("set_height", "height"), &SphereMesh::set_height);
	ClassDB::bind_method(D_METHOD("get_height"), &SphereMesh::get_height);
	ClassDB::bind_method(D_METHOD("set_radial_segments", "radial_segments"), &SphereMesh::set_radial_segments);
	ClassDB::bind_method(D_METHOD("get_radial_segments"), &SphereMesh::get_radial_segments);
	ClassDB::bind_method(D_METHOD("set_rings", "rings"), &SphereMesh::set_rings);
	ClassDB::bind_method(D_METHOD("get_rings"), &SphereMesh::get_rings);
	ClassDB::bind_method(D_METHOD("set_is_hemisphere", "is_hemisphere"), &SphereMesh::set_is_hemisphere);
	ClassDB::bind_method(D_METHOD("get_is_hemisphere"), &SphereMesh::get_is_hemisphere);

	// Accessors are named by string, so these names must match the methods bound above. The
	// or_greater hint lets the inspector go past the slider's upper end.
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "radius", PROPERTY_HINT_RANGE, "0.001,100.0,0.001,or_greater,suffix:m"), "set_radius", "get_radius");
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "height", PROPERTY_HINT_RANGE, "0.001,100.0,0.001,or_greater,suffix:m"), "set_height", "get_height");
	ADD_PROPERTY(PropertyInfo(Variant::INT, "radial_segments", PROPERTY_HINT_RANGE, "1,100,1,or_greater"), "set_radial_segments", "get_radial_segments");
	ADD_PROPERTY(PropertyInfo(Variant::INT, "rings", PROPERTY_HINT_RANGE, "1,100,1,or_greater"), "set_rings", "get_rings");
	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "is_hemisphere"), "set_is_hemisphere", "get_is_hemisphere");
}

} // namespace godot
