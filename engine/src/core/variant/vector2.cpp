/*
 * Turns, mirrors and converts 2D vectors. slide and reflect need a unit normal and otherwise
 * report an error and return zero; bounce builds on reflect and inherits this.
 */
#include <godot_cpp/variant/vector2.hpp>
#include <godot_cpp/variant/vector2i.hpp>

#include <godot_cpp/core/error_macros.hpp>

#include "float_to_int.h"

namespace godot {

// Turns by the weighted angle and interpolates the length; with a zero vector there is no
// angle, so it falls back to lerp.
Vector2 Vector2::slerp(const Vector2 &p_to, real_t p_weight) const {
	real_t start_length_sq = length_squared();
	real_t end_length_sq = p_to.length_squared();
	if (unlikely(start_length_sq == 0.0f || end_length_sq == 0.0f)) {
		return lerp(p_to, p_weight);
	}
	real_t start_length = Math::sqrt(start_length_sq);
	real_t result_length = Math::lerp(start_length, Math::sqrt(end_length_sq), p_weight);
	real_t angle = angle_to(p_to);
	// rotated() keeps the length, so the factor replaces the old length with the new one. From (1,
	// 0) to (0, 4) at 0.5 this turns by 45 degrees and scales by 2.5.
	return rotated(angle * p_weight) * (result_length / start_length);
}

Vector2 Vector2::slide(const Vector2 &p_normal) const {
	ERR_FAIL_COND_V_MSG(!p_normal.is_normalized(), Vector2(), "The normal Vector2 must be normalized.");
	return *this - p_normal * dot(p_normal);
}

// With normal (0, 1), (3, -4) reflects to (-3, -4), and the negation makes the bounce (3, 4).
Vector2 Vector2::bounce(const Vector2 &p_normal) const {
	return -reflect(p_normal);
}

Vector2 Vector2::reflect(const Vector2 &p_normal) const {
	ERR_FAIL_COND_V_MSG(!p_normal.is_normalized(), Vector2(), "The normal Vector2 must be normalized.");
	return 2.0f * p_normal * dot(p_normal) - *this;
}

Vector2::operator Vector2i() const {
	return Vector2i(float_to_int32(x), float_to_int32(y));
}

Vector2i::operator Vector2() const {
	return Vector2((real_t)x, (real_t)y);
}

} // namespace godot
