#include <godot_cpp/variant/plane.hpp>

namespace godot {

Vector3 Plane::get_any_perpendicular_normal() const {
	// +X projected into the plane, or +Y when the normal is nearly along X.
	Vector3 p = Math::abs(normal.x) > 0.99f ? Vector3(0, 1, 0) : Vector3(1, 0, 0);
	p -= normal * normal.dot(p);
	p.normalize();
	return p;
}

bool Plane::intersect_3(const Plane &p_plane1, const Plane &p_plane2, Vector3 *r_result) const {
	const Vector3 &n0 = normal;
	const Vector3 &n1 = p_plane1.normal;
	const Vector3 &n2 = p_plane2.normal;
	real_t denom = n0.cross(n1).dot(n2);
	if (Math::is_zero_approx(denom)) {
		return false;
	}
	if (r_result) {
		*r_result = ((n1.cross(n2) * d) + (n2.cross(n0) * p_plane1.d) + (n0.cross(n1) * p_plane2.d)) / denom;
	}
	return true;
}

bool Plane::intersects_ray(const Vector3 &p_from, const Vector3 &p_dir, Vector3 *p_intersection) const {
	real_t den = normal.dot(p_dir);
	if (Math::is_zero_approx(den)) {
		return false;
	}
	// Signed distance along the ray is -dist; a hit behind the start does not count.
	real_t dist = (normal.dot(p_from) - d) / den;
	if (dist > (real_t)CMP_EPSILON) {
		return false;
	}
	if (p_intersection) {
		*p_intersection = p_from + p_dir * -dist;
	}
	return true;
}

bool Plane::intersects_segment(const Vector3 &p_begin, const Vector3 &p_end, Vector3 *p_intersection) const {
	Vector3 segment = p_begin - p_end;
	real_t den = normal.dot(segment);
	if (Math::is_zero_approx(den)) {
		return false;
	}
	// Fraction of the way from begin to end.
	real_t dist = (normal.dot(p_begin) - d) / den;
	if (dist < (real_t)-CMP_EPSILON || dist > (1.0f + (real_t)CMP_EPSILON)) {
		return false;
	}
	if (p_intersection) {
		*p_intersection = p_begin - segment * dist;
	}
	return true;
}

} // namespace godot
