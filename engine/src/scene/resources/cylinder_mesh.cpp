/*
 * Builds the vertex and index arrays of a cylinder or cone from a handful of shape settings. The
 * setters store a value and call request_update() only when it really changes, and
 * _create_mesh_array() reads the settings to produce the geometry. Side and caps share one running
 * vertex counter, from which all triangle indices are computed.
 */
#include <godot_cpp/classes/cylinder_mesh.hpp>
#include <godot_cpp/core/class_db.hpp>
#include <godot_cpp/core/math.hpp>

#include "scene/resources/primitive_arrays.hpp"

#include <cmath>

namespace godot {

// The side first: rings + 2 loops of radial_segments + 1 vertices from the top (y = height / 2) to the
// bottom, the radius blended linearly between the two; the seam repeats its first vertex for the UVs.
// Then each cap as a centre vertex and a fan over its own loop, left out when that radius is 0 (a cone
// has no degenerate cap). The side takes the upper half of the UV square, the caps the two lower
// quarters.
Array CylinderMesh::_create_mesh_array() const {
	const int radial_segments = _radial_segments;
	const int rings = _rings;
	const float height = _height;
	const float top_radius = _top_radius;
	const float bottom_radius = _bottom_radius;
	// The side's slope tilts its normals up for a cone that narrows upwards.
	const float side_normal_y = (bottom_radius - top_radius) / height;

	// point counts the vertices added so far and must step with every a.add, as the row starts and
	// cap centres below are taken from it.
	standin::PrimitiveArrays a;
	int point = 0;
	int thisrow = 0;
	int prevrow = 0;
	// With 4 radial segments and no rings this makes 2 loops of 5 vertices, 10 in all, joined by 8
	// triangles.
	for (int j = 0; j <= rings + 1; j++) {
		// Runs from 0 at the top to 1 at the bottom. The divisor is at least 1 because set_rings()
		// refuses negative counts.
		const float v = float(j) / float(rings + 1);
		// A top radius of 1, a bottom radius of 3 and one ring give loop radii 1, 2 and 3.
		const float radius = top_radius + (bottom_radius - top_radius) * v;
		const float y = height * 0.5f - height * v;
		for (int i = 0; i <= radial_segments; i++) {
			const float u = float(i) / float(radial_segments);
			// The angle starts at +Z and reaches +X after a quarter turn. The tangent (z, 0, -x)
			// used below is the direction in which x and z move as u grows.
			const float x = std::sin(u * Math_TAU);
			const float z = std::cos(u * Math_TAU);
			// The slope is added to a unit radial direction, so the sum needs normalizing: a cone
			// of height 1 with radii 0 and 1 has slope 1 and normals tilted by 45 degrees.
			a.add(Vector3(x * radius, y, z * radius), Vector3(x, side_normal_y, z).normalized(), Vector3(z, 0.0f, -x), Vector2(u, v * 0.5f));
			point++;
			// A quad needs a previous column and a previous row, so the first of each only adds
			// vertices. With 4 segments, the first quad is (0, 1, 5) and (1, 6, 5).
			if (i > 0 && j > 0) {
				a.triangle(prevrow + i - 1, prevrow + i, thisrow + i - 1);
				a.triangle(prevrow + i, thisrow + i, thisrow + i - 1);
			}
		}
		// The order matters: the finished row becomes the previous one before thisrow moves on to
		// the next free index.
		prevrow = thisrow;
		thisrow = point;
	}

	if (_cap_top && top_radius > 0.0f) {
		const float y = height * 0.5f;
		// From here thisrow is the index of the cap's centre, and rim vertex i sits at thisrow + 1
		// + i. The rim repeats the side's positions because its normals point straight up.
		thisrow = point;
		a.add(Vector3(0.0f, y, 0.0f), Vector3(0, 1, 0), Vector3(1, 0, 0), Vector2(0.25f, 0.75f));
		point++;
		for (int i = 0; i <= radial_segments; i++) {
			const float r = float(i) / float(radial_segments);
			const float x = std::sin(r * Math_TAU);
			const float z = std::cos(r * Math_TAU);
			// Maps x and z from -1..1 to u in 0..0.5 and v in 0.5..1, around the centre's (0.25,
			// 0.75). The first rim vertex, x = 0 and z = 1, lands on (0.25, 1).
			const Vector2 uv((x + 1.0f) * 0.25f, 0.5f + (z + 1.0f) * 0.25f);
			a.add(Vector3(x * top_radius, y, z * top_radius), Vector3(0, 1, 0), Vector3(1, 0, 0), uv);
			point++;
			if (i > 0) {
				a.triangle(thisrow, thisrow + i + 1, thisrow + i);
			}
		}
	}

	if (_cap_bottom && bottom_radius > 0.0f) {
		const float y = height * -0.5f;
		thisrow = point;
		a.add(Vector3(0.0f, y, 0.0f), Vector3(0, -1, 0), Vector3(1, 0, 0), Vector2(0.75f, 0.75f));
		point++;
		for (int i = 0; i <= radial_segments; i++) {
			const float r = float(i) / float(radial_segments);
			const float x = std::sin(r * Math_TAU);
			const float z = std::cos(r * Math_TAU);
			// Occupies u from 0.5 to 1, with v running against z, so the first rim vertex lands on
			// (0.75, 0.5).
			const Vector2 uv(0.5f + (x + 1.0f) * 0.25f, 1.0f - (z + 1.0f) * 0.25f);
			a.add(Vector3(x * bottom_radius, y, z * bottom_radius), Vector3(0, -1, 0), Vector3(1, 0, 0), uv);
			point++;
			if (i > 0) {
				// The rim order is reversed against the top cap, which keeps this fan facing
				// outwards, now downwards.
				a.triangle(thisrow, thisrow + i, thisrow + i + 1);
			}
		}
	}

	return a.to_mesh_arrays();
}

// The comparison is made after narrowing to float, so passing the same double again does not
// trigger another rebuild. The other floating-point setters follow the same pattern.
void CylinderMesh::set_top_radius(double p_radius) {
	if (_top_radius == float(p_radius)) {
		return;
	}
	_top_radius = p_radius;
	request_update();
}

void CylinderMesh::set_bottom_radius(double p_radius) {
	if (_bottom_radius == float(p_radius)) {
		return;
	}
	_bottom_radius = p_radius;
	request_update();
}

// Height affects more than the vertical extent: it also divides the radius difference, so radii 0
// and 1 give slope 1 at height 1 but 0.5 at height 2.
void CylinderMesh::set_height(double p_height) {
	if (_height == float(p_height)) {
		return;
	}
	_height = p_height;
	request_update();
}

// Counts below 4 are raised to 4 before the comparison, so asking for 2 when the mesh already has
// 4 requests no update.
void CylinderMesh::set_radial_segments(int32_t p_segments) {
	const int32_t segments = p_segments > 4 ? p_segments : 4;
	if (_radial_segments == segments) {
		return;
	}
	_radial_segments = segments;
	request_update();
}

// Counts only the loops between top and bottom: 0 is valid, and 4 gives 6 loops. A negative count
// is refused and the old value stays.
void CylinderMesh::set_rings(int32_t p_rings) {
	ERR_FAIL_COND(p_rings < 0);
	if (_rings == p_rings) {
		return;
	}
	_rings = p_rings;
	request_update();
}

// Turning the cap on has no visible result while the top radius is 0, since the builder then
// leaves it out.
void CylinderMesh::set_cap_top(bool p_cap_top) {
	if (_cap_top == p_cap_top) {
		return;
	}
	_cap_top = p_cap_top;
	request_update();
}

void CylinderMesh::set_cap_bottom(bool p_cap_bottom) {
	if (_cap_bottom == p_cap_bottom) {
		return;
	}
	_cap_bottom = p_cap_bottom;
	request_update();
}

// Assigns the fields directly, without the setters and their update requests. A new shape setting
// has to be added here too, or copies lose it. p_source must be a CylinderMesh, as the cast is
// unchecked.
void CylinderMesh::_standin_copy_from(const Resource &p_source, bool p_subresources) {
	PrimitiveMesh::_standin_copy_from(p_source, p_subresources);
	const CylinderMesh &source = static_cast<const CylinderMesh &>(p_source);
	_top_radius = source._top_radius;
	_bottom_radius = source._bottom_radius;
	_height = source._height;
	_radial_segments = source._radial_segments;
	_rings = source._rings;
	_cap_top = source._cap_top;
	_cap_bottom = source._cap_bottom;
}

void CylinderMesh::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_top_radius", "radius"), &CylinderMesh::set_top_radius);
	ClassDB::bind_method(D_METHOD("get_top_radius"), &CylinderMesh::get_top_radius);
	ClassDB::bind_method(D_METHOD("set_bottom_radius", "radius"), &CylinderMesh::set_bottom_radius);
	ClassDB::bind_method(D_METHOD("get_bottom_radius"), &CylinderMesh::get_bottom_radius);
	ClassDB::bind_method(D_METHOD("set_height", "height"), &CylinderMesh::set_height);
	ClassDB::bind_method(D_METHOD("get_height"), &CylinderMesh::get_height);
	ClassDB::bind_method(D_METHOD("set_radial_segments", "segments"), &CylinderMesh::set_radial_segments);
	ClassDB::bind_method(D_METHOD("get_radial_segments"), &CylinderMesh::get_radial_segments);
	ClassDB::bind_method(D_METHOD("set_rings", "rings"), &CylinderMesh::set_rings);
	ClassDB::bind_method(D_METHOD("get_rings"), &CylinderMesh::get_rings);
	ClassDB::bind_method(D_METHOD("set_cap_top", "cap_top"), &CylinderMesh::set_cap_top);
	ClassDB::bind_method(D_METHOD("is_cap_top"), &CylinderMesh::is_cap_top);
	ClassDB::bind_method(D_METHOD("set_cap_bottom", "cap_bottom"), &CylinderMesh::set_cap_bottom);
	ClassDB::bind_method(D_METHOD("is_cap_bottom"), &CylinderMesh::is_cap_bottom);

	// The range hints steer the inspector only; calls from code reach the setters without them, so
	// limits that must hold belong in the setters.
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "top_radius", PROPERTY_HINT_RANGE, "0,100,0.001,or_greater,suffix:m"), "set_top_radius", "get_top_radius");
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "bottom_radius", PROPERTY_HINT_RANGE, "0,100,0.001,or_greater,suffix:m"), "set_bottom_radius", "get_bottom_radius");
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "height", PROPERTY_HINT_RANGE, "0.001,100,0.001,or_greater,suffix:m"), "set_height", "get_height");
	ADD_PROPERTY(PropertyInfo(Variant::INT, "radial_segments", PROPERTY_HINT_RANGE, "1,100,1,or_greater"), "set_radial_segments", "get_radial_segments");
	ADD_PROPERTY(PropertyInfo(Variant::INT, "rings", PROPERTY_HINT_RANGE, "0,100,1,or_greater"), "set_rings", "get_rings");
	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "cap_top"), "set_cap_top", "is_cap_top");
	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "cap_bottom"), "set_cap_bottom", "is_cap_bottom");
}

} // namespace godot
