/*
 * Builds the vertex and index arrays of a torus and registers its four settings with the engine. A
 * setter stores a changed value and calls request_update(). _create_mesh_array() reads the stored
 * values, sweeps the tube's circle around the Y axis row by row and joins neighbouring rows with
 * triangles. The segment setters refuse counts below 3, and the divisions in the sweep rely on
 * that.
 */
#include <godot_cpp/classes/torus_mesh.hpp>
#include <godot_cpp/core/class_db.hpp>
#include <godot_cpp/core/math.hpp>

#include "core/output.hpp"
#include "scene/resources/primitive_arrays.hpp"

#include <cmath>
#include <utility>

namespace godot {

// A ring about the Y axis: rings + 1 cross-sections around the axis, each a circle of ring_segments + 1
// vertices through the tube (first and last repeated for the UV seams). The tube's centre runs at the
// mean of the two radii, so its vertices reach exactly from the inner to the outer radius.
Array TorusMesh::_create_mesh_array() const {
	float min_radius = _inner_radius;
	float max_radius = _outer_radius;
	// Equal radii are reported but do not stop the build: radius becomes 0 and each cross-section
	// shrinks to a single point.
	if (min_radius == max_radius) {
		ERR_PRINT("Inner and outer radius cannot be the same.");
	}
	// Only the local copies are swapped, so the getters still return the radii as they were set.
	if (min_radius > max_radius) {
		std::swap(min_radius, max_radius);
	}
	const float radius = (max_radius - min_radius) * 0.5f;
	const int rings = _rings;
	const int ring_segments = _ring_segments;

	standin::PrimitiveArrays a;

	for (int i = 0; i <= rings; i++) {
		// Index of the first vertex of the previous row. It is negative for i = 0, where no
		// triangle uses it.
		const int prevrow = (i - 1) * (ring_segments + 1);
		const int thisrow = i * (ring_segments + 1);
		const float inci = float(i) / float(rings);
		const float angi = inci * Math_TAU;
		// Where this cross-section lies around the axis, in the XZ plane.
		const Vector2 normali(-std::sin(angi), -std::cos(angi));

		for (int j = 0; j <= ring_segments; j++) {
			const float incj = float(j) / float(ring_segments);
			const float angj = incj * Math_TAU;
			const Vector2 normalj(-std::cos(angj), std::sin(angj));
			// The profile point: x is the distance from the axis, y the height. With radii 0.5 and
			// 1, radius is 0.25 and the centre lies at 0.75, so j = 0 gives x = 0.5 and half way
			// round gives x = 1.
			const Vector2 normalk = normalj * radius + Vector2(min_radius + radius, 0.0f);

			a.add(Vector3(normali.x * normalk.x, normalk.y, normali.y * normalk.x), Vector3(normali.x * normalj.x, normalj.y, normali.y * normalj.x),
					Vector3(-std::cos(angi), 0.0f, std::sin(angi)), Vector2(inci, incj));

			// The first row and column only add vertices, having no neighbour behind them. With
			// ring_segments = 3, i = 1 and j = 1 give the triangles (4, 1, 0) and (4, 5, 1), which
			// share the edge 4–1.
			if (i > 0 && j > 0) {
				a.triangle(thisrow + j - 1, prevrow + j, prevrow + j - 1);
				a.triangle(thisrow + j - 1, thisrow + j, prevrow + j);
			}
		}
	}

	return a.to_mesh_arrays();
}

void TorusMesh::set_inner_radius(double p_radius) {
	// Compared after rounding to float: the double 0.1 differs from the float 0.1, so without the
	// cast setting the same value again would request another update.
	if (_inner_radius == float(p_radius)) {
		return;
	}
	_inner_radius = p_radius;
	request_update();
}

void TorusMesh::set_outer_radius(double p_radius) {
	if (_outer_radius == float(p_radius)) {
		return;
	}
	_outer_radius = p_radius;
	request_update();
}

void TorusMesh::set_rings(int32_t p_rings) {
	ERR_FAIL_COND(p_rings < 3);
	if (_rings == p_rings) {
		return;
	}
	_rings = p_rings;
	request_update();
}

void TorusMesh::set_ring_segments(int32_t p_segments) {
	ERR_FAIL_COND(p_segments < 3);
	if (_ring_segments == p_segments) {
		return;
	}
	_ring_segments = p_segments;
	request_update();
}

// The cast is unchecked, so p_source must be a TorusMesh. The fields are copied directly, without
// the setters and their request_update().
void TorusMesh::_standin_copy_from(const Resource &p_source, bool p_subresources) {
	PrimitiveMesh::_standin_copy_from(p_source, p_subresources);
	const TorusMesh &source = static_cast<const TorusMesh &>(p_source);
	_inner_radius = source._inner_radius;
	_outer_radius = source._outer_radius;
	_rings = source._rings;
	_ring_segments = source._ring_segments;
}

void TorusMesh::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_inner_radius", "radius"), &TorusMesh::set_inner_radius);
	ClassDB::bind_method(D_METHOD("get_inner_radius"), &TorusMesh::get_inner_radius);
	ClassDB::bind_method(D_METHOD("set_outer_radius", "radius"), &TorusMesh::set_outer_radius);
	ClassDB::bind_method(D_METHOD("get_outer_radius"), &TorusMesh::get_outer_radius);
	ClassDB::bind_method(D_METHOD("set_rings", "rings"), &TorusMesh::set_rings);
	ClassDB::bind_method(D_METHOD("get_rings"), &TorusMesh::get_rings);
	ClassDB::bind_method(D_METHOD("set_ring_segments", "rings"), &TorusMesh::set_ring_segments);
	ClassDB::bind_method(D_METHOD("get_ring_segments"), &TorusMesh::get_ring_segments);

	// The range is a hint for the editor and does not clamp values set from code.
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "inner_radius", PROPERTY_HINT_RANGE, "0.001,1000,0.001,or_greater,exp"), "set_inner_radius", "get_inner_radius");
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "outer_radius", PROPERTY_HINT_RANGE, "0.001,1000,0.001,or_greater,exp"), "set_outer_radius", "get_outer_radius");
	ADD_PROPERTY(PropertyInfo(Variant::INT, "rings", PROPERTY_HINT_RANGE, "3,128,1,or_greater"), "set_rings", "get_rings");
	ADD_PROPERTY(PropertyInfo(Variant::INT, "ring_segments", PROPERTY_HINT_RANGE, "3,64,1,or_greater"), "set_ring_segments", "get_ring_segments");
}

} // namespace godot
