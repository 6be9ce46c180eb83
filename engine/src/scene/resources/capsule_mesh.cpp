#include <godot_cpp/classes/capsule_mesh.hpp>
#include <godot_cpp/core/class_db.hpp>
#include <godot_cpp/core/math.hpp>

#include "scene/resources/primitive_arrays.hpp"

#include <algorithm>
#include <cmath>

namespace godot {

// Rows from the top pole down: the top cap's rings, then the bottom cap's, the straight part between the
// two equators. The height is the whole length, caps included, so the straight part is
// height - 2 · radius. Every row has radial_segments + 1 vertices for the UV seam.
Array CapsuleMesh::_create_mesh_array() const {
	const float radius = _radius;
	const float half_straight = std::max(_height * 0.5f - radius, 0.0f);
	const int segments = _radial_segments;
	const int cap_rows = _rings + 1;

	standin::PrimitiveArrays a;
	int row = 0;
	auto add_row = [&](float p_y, float p_ring, const Vector3 &p_normal_axis, float p_v) {
		for (int i = 0; i <= segments; i++) {
			const float u = float(i) / float(segments);
			const float x = std::sin(u * float(Math_TAU));
			const float z = std::cos(u * float(Math_TAU));
			const Vector3 normal(x * p_ring, p_normal_axis.y, z * p_ring);
			a.add(Vector3(x * p_ring * radius, p_y, z * p_ring * radius), normal.normalized(), Vector3(z, 0.0f, -x), Vector2(u, p_v));
			if (row > 0 && i > 0) {
				const int prev = (row - 1) * (segments + 1);
				const int cur = row * (segments + 1);
				a.triangle(prev + i - 1, prev + i, cur + i - 1);
				a.triangle(prev + i, cur + i, cur + i - 1);
			}
		}
		row++;
	};

	// The equator rows get exact values, so a capsule without a straight part has a flat band there
	// rather than a sliver turned by rounding.
	auto cap_cos = [&](int p_j) { return p_j == cap_rows ? 0.0f : float(std::cos(Math_PI * 0.5 * double(p_j) / double(cap_rows))); };
	auto cap_sin = [&](int p_j) { return p_j == cap_rows ? 1.0f : float(std::sin(Math_PI * 0.5 * double(p_j) / double(cap_rows))); };
	const int total_rows = 2 * cap_rows + 1;
	for (int j = 0; j <= cap_rows; j++) {
		add_row(half_straight + radius * cap_cos(j), cap_sin(j), Vector3(0.0f, cap_cos(j), 0.0f), float(row) / float(total_rows));
	}
	for (int j = cap_rows; j >= 0; j--) {
		add_row(-half_straight - radius * cap_cos(j), cap_sin(j), Vector3(0.0f, -cap_cos(j), 0.0f), float(row) / float(total_rows));
	}
	return a.to_mesh_arrays();
}

// The two stay consistent as in the engine: the height never drops below the diameter, each setter
// moving the other value when it would.
void CapsuleMesh::set_radius(double p_radius) {
	if (_radius == float(p_radius)) {
		return;
	}
	_radius = p_radius;
	if (_height < 2.0f * _radius) {
		_height = 2.0f * _radius;
	}
	request_update();
}

void CapsuleMesh::set_height(double p_height) {
	if (_height == float(p_height)) {
		return;
	}
	_height = p_height;
	if (_radius > 0.5f * _height) {
		_radius = 0.5f * _height;
	}
	request_update();
}

void CapsuleMesh::set_radial_segments(int32_t p_segments) {
	const int32_t segments = p_segments > 4 ? p_segments : 4;
	if (_radial_segments == segments) {
		return;
	}
	_radial_segments = segments;
	request_update();
}

void CapsuleMesh::set_rings(int32_t p_rings) {
	ERR_FAIL_COND(p_rings < 0);
	if (_rings == p_rings) {
		return;
	}
	_rings = p_rings;
	request_update();
}

void CapsuleMesh::_standin_copy_from(const Resource &p_source, bool p_subresources) {
	PrimitiveMesh::_standin_copy_from(p_source, p_subresources);
	const CapsuleMesh &source = static_cast<const CapsuleMesh &>(p_source);
	_radius = source._radius;
	_height = source._height;
	_radial_segments = source._radial_segments;
	_rings = source._rings;
}

void CapsuleMesh::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_radius", "radius"), &CapsuleMesh::set_radius);
	ClassDB::bind_method(D_METHOD("get_radius"), &CapsuleMesh::get_radius);
	ClassDB::bind_method(D_METHOD("set_height", "height"), &CapsuleMesh::set_height);
	ClassDB::bind_method(D_METHOD("get_height"), &CapsuleMesh::get_height);
	ClassDB::bind_method(D_METHOD("set_radial_segments", "segments"), &CapsuleMesh::set_radial_segments);
	ClassDB::bind_method(D_METHOD("get_radial_segments"), &CapsuleMesh::get_radial_segments);
	ClassDB::bind_method(D_METHOD("set_rings", "rings"), &CapsuleMesh::set_rings);
	ClassDB::bind_method(D_METHOD("get_rings"), &CapsuleMesh::get_rings);

	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "radius", PROPERTY_HINT_RANGE, "0.001,100.0,0.001,or_greater,suffix:m"), "set_radius", "get_radius");
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "height", PROPERTY_HINT_RANGE, "0.001,100.0,0.001,or_greater,suffix:m"), "set_height", "get_height");
	ADD_PROPERTY(PropertyInfo(Variant::INT, "radial_segments", PROPERTY_HINT_RANGE, "1,100,1,or_greater"), "set_radial_segments", "get_radial_segments");
	ADD_PROPERTY(PropertyInfo(Variant::INT, "rings", PROPERTY_HINT_RANGE, "0,100,1,or_greater"), "set_rings", "get_rings");
}

} // namespace godot
