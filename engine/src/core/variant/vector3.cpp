/*
 * Rotates, mirrors and converts 3D vectors. Rotation goes through a Basis built from axis and
 * angle, and slerp uses the same path after working out its own axis. slide and reflect need a
 * unit normal and otherwise report an error and return zero, which bounce passes on.
 */
#include <godot_cpp/variant/basis.hpp>
#include <godot_cpp/variant/vector3.hpp>
#include <godot_cpp/variant/vector3i.hpp>

#include <godot_cpp/core/error_macros.hpp>

#include "float_to_int.h"

namespace godot {

void Vector3::rotate(const Vector3 &p_axis, real_t p_angle) {
	*this = Basis(p_axis, p_angle).xform(*this);
}

Vector3 Vector3::rotated(const Vector3 &p_axis, real_t p_angle) const {
	Vector3 r = *this;
	r.rotate(p_axis, p_angle);
	return r;
}

// Turns about the common normal by the weighted angle and interpolates the length. Without an
// angle (a zero vector, or parallel vectors) it falls back to lerp.
Vector3 Vector3::slerp(const Vector3 &p_to, real_t p_weight) const {
	real_t start_length_sq = length_squared();
	real_t end_length_sq = p_to.length_squared();
	if (unlikely(start_length_sq == 0.0f || end_length_sq == 0.0f)) {
		return lerp(p_to, p_weight);
	}
	Vector3 axis = cross(p_to);
	real_t axis_length_sq = axis.length_squared();
	if (unlikely(axis_length_sq == 0.0f)) {
		return lerp(p_to, p_weight);
	}
	// The cross product is perpendicular to both vectors but not of unit length, and a Basis built
	// from axis and angle needs a normalized axis.
	axis /= Math::sqrt(axis_length_sq);
	real_t start_length = Math::sqrt(start_length_sq);
	real_t result_length = Math::lerp(start_length, Math::sqrt(end_length_sq), p_weight);
	real_t angle = angle_to(p_to);
	return rotated(axis, angle * p_weight) * (result_length / start_length);
}

// Crossed with whichever of +X and +Y is further from parallel.
Vector3 Vector3::get_any_perpendicular() const {
	ERR_FAIL_COND_V_MSG(is_zero_approx(), Vector3(0, 0, 0), "The Vector3 must not be zero.");
	// A vector along Y has x = 0 and so takes +X, which keeps the cross product from being zero.
	// For (0, 0, 5) the result is (0, 1, 0).
	bool x_smallest = Math::abs(x) <= Math::abs(y) && Math::abs(x) <= Math::abs(z);
	return cross(x_smallest ? Vector3(1, 0, 0) : Vector3(0, 1, 0)).normalized();
}

// Each row is p_with scaled by one component of this vector: x for the first, y for the second, z
// for the third.
Basis Vector3::outer(const Vector3 &p_with) const {
	return Basis(
			x * p_with.x, x * p_with.y, x * p_with.z,
			y * p_with.x, y * p_with.y, y * p_with.z,
			z * p_with.x, z * p_with.y, z * p_with.z);
}

Vector3 Vector3::slide(const Vector3 &p_normal) const {
	ERR_FAIL_COND_V_MSG(!p_normal.is_normalized(), Vector3(), "The normal Vector3 must be normalized.");
	return *this - p_normal * dot(p_normal);
}

Vector3 Vector3::bounce(const Vector3 &p_normal) const {
	return -reflect(p_normal);
}

Vector3 Vector3::reflect(const Vector3 &p_normal) const {
	ERR_FAIL_COND_V_MSG(!p_normal.is_normalized(), Vector3(), "The normal Vector3 must be normalized.");
	return 2.0f * p_normal * dot(p_normal) - *this;
}

Vector3::operator Vector3i() const {
	return Vector3i(float_to_int32(x), float_to_int32(y), float_to_int32(z));
}

Vector3i::operator Vector3() const {
	return Vector3((real_t)x, (real_t)y, (real_t)z);
}

} // namespace godot
