/*
 * Implements floating-point arithmetic on four components, treating w exactly like x, y and z: it
 * counts in lengths and comparisons, and nothing divides by it. Lengths, distances and
 * normalisation all rest on dot(), and the copying forms of normalising and snapping run the
 * in-place ones on a copy. The ordering operators are all derived from operator<, so a change
 * there alters the other three as well.
 */
#pragma once

#include <godot_cpp/core/math.hpp>

namespace godot {

struct Vector4i;

struct _NO_DISCARD_ Vector4 {
	static const int AXIS_COUNT = 4;

	enum Axis {
		AXIS_X,
		AXIS_Y,
		AXIS_Z,
		AXIS_W,
	};

	// Each named member aliases the coord element at the same position. The axis searches and
	// operator< rely on this when they walk coord by index instead of naming the members.
	union {
		struct {
			real_t x;
			real_t y;
			real_t z;
			real_t w;
		};
		real_t coord[4] = { 0, 0, 0, 0 };
	};

	_FORCE_INLINE_ real_t &operator[](int p_axis) { return coord[p_axis]; }
	_FORCE_INLINE_ const real_t &operator[](int p_axis) const { return coord[p_axis]; }

	Vector4::Axis min_axis_index() const {
		int axis = 0;
		for (int i = 1; i < 4; i++) {
			// Using <= moves the result to the last of several equal minima, so (1, 1, 1, 1) gives
			// AXIS_W. In max_axis_index() the strict test keeps the first, giving AXIS_X for the
			// same vector.
			if (coord[i] <= coord[axis]) {
				axis = i;
			}
		}
		// The cast is valid because the enumerators count from 0 in the order of coord.
		return Vector4::Axis(axis);
	}
	Vector4::Axis max_axis_index() const {
		int axis = 0;
		for (int i = 1; i < 4; i++) {
			if (coord[i] > coord[axis]) {
				axis = i;
			}
		}
		return Vector4::Axis(axis);
	}

	Vector4 min(const Vector4 &p_v) const {
		return Vector4(x < p_v.x ? x : p_v.x, y < p_v.y ? y : p_v.y, z < p_v.z ? z : p_v.z, w < p_v.w ? w : p_v.w);
	}
	Vector4 max(const Vector4 &p_v) const {
		return Vector4(x > p_v.x ? x : p_v.x, y > p_v.y ? y : p_v.y, z > p_v.z ? z : p_v.z, w > p_v.w ? w : p_v.w);
	}
	Vector4 minf(real_t p_s) const { return min(Vector4(p_s, p_s, p_s, p_s)); }
	Vector4 maxf(real_t p_s) const { return max(Vector4(p_s, p_s, p_s, p_s)); }

	// The dot product of a vector with itself is the sum of its squared components, so for (1, 2,
	// 2, 4) this is 25 and length() is 5.
	real_t length_squared() const { return dot(*this); }
	real_t length() const { return Math::sqrt(length_squared()); }
	void normalize() {
		real_t lengthsq = length_squared();
		// Without this test a zero vector would be divided by zero and become NaN. Otherwise (1,
		// 1, 1, 1) has squared length 4, is divided by 2 and becomes (0.5, 0.5, 0.5, 0.5).
		if (lengthsq == 0) {
			x = y = z = w = 0;
		} else {
			real_t len = Math::sqrt(lengthsq);
			x /= len;
			y /= len;
			z /= len;
			w /= len;
		}
	}
	Vector4 normalized() const {
		Vector4 v = *this;
		v.normalize();
		return v;
	}
	// The squared length is 1 exactly when the length is, so the square root can be left out.
	// UNIT_EPSILON is the tolerance on the squared value, not on the length.
	bool is_normalized() const { return Math::is_equal_approx(length_squared(), (real_t)1, (real_t)UNIT_EPSILON); }

	// Compares component by component, so one component outside the tolerance is enough to fail,
	// however close the others are.
	bool is_equal_approx(const Vector4 &p_v) const {
		return Math::is_equal_approx(x, p_v.x) && Math::is_equal_approx(y, p_v.y) && Math::is_equal_approx(z, p_v.z) && Math::is_equal_approx(w, p_v.w);
	}
	bool is_zero_approx() const { return Math::is_zero_approx(x) && Math::is_zero_approx(y) && Math::is_zero_approx(z) && Math::is_zero_approx(w); }
	bool is_finite() const { return Math::is_finite(x) && Math::is_finite(y) && Math::is_finite(z) && Math::is_finite(w); }

	real_t distance_to(const Vector4 &p_to) const { return (p_to - *this).length(); }
	real_t distance_squared_to(const Vector4 &p_to) const { return (p_to - *this).length_squared(); }
	// Gives a unit vector, or zero when both points are equal, since normalize() handles the zero
	// difference.
	Vector4 direction_to(const Vector4 &p_to) const {
		Vector4 ret(p_to.x - x, p_to.y - y, p_to.z - z, p_to.w - w);
		ret.normalize();
		return ret;
	}

	Vector4 abs() const { return Vector4(Math::abs(x), Math::abs(y), Math::abs(z), Math::abs(w)); }
	Vector4 sign() const { return Vector4(Math::sign(x), Math::sign(y), Math::sign(z), Math::sign(w)); }
	Vector4 floor() const { return Vector4(Math::floor(x), Math::floor(y), Math::floor(z), Math::floor(w)); }
	Vector4 ceil() const { return Vector4(Math::ceil(x), Math::ceil(y), Math::ceil(z), Math::ceil(w)); }
	Vector4 round() const { return Vector4(Math::round(x), Math::round(y), Math::round(z), Math::round(w)); }
	Vector4 lerp(const Vector4 &p_to, real_t p_weight) const {
		return Vector4(Math::lerp(x, p_to.x, p_weight), Math::lerp(y, p_to.y, p_weight), Math::lerp(z, p_to.z, p_weight), Math::lerp(w, p_to.w, p_weight));
	}
	Vector4 cubic_interpolate(const Vector4 &p_b, const Vector4 &p_pre_a, const Vector4 &p_post_b, real_t p_weight) const {
		return Vector4(Math::cubic_interpolate(x, p_b.x, p_pre_a.x, p_post_b.x, p_weight),
				Math::cubic_interpolate(y, p_b.y, p_pre_a.y, p_post_b.y, p_weight),
				Math::cubic_interpolate(z, p_b.z, p_pre_a.z, p_post_b.z, p_weight),
				Math::cubic_interpolate(w, p_b.w, p_pre_a.w, p_post_b.w, p_weight));
	}

	Vector4 posmod(real_t p_mod) const {
		return Vector4(Math::fposmod(x, p_mod), Math::fposmod(y, p_mod), Math::fposmod(z, p_mod), Math::fposmod(w, p_mod));
	}
	Vector4 posmodv(const Vector4 &p_modv) const {
		return Vector4(Math::fposmod(x, p_modv.x), Math::fposmod(y, p_modv.y), Math::fposmod(z, p_modv.z), Math::fposmod(w, p_modv.w));
	}
	// Each component has its own step here, while snapf() fills all four steps with one value and
	// calls this method.
	void snap(const Vector4 &p_step) {
		x = Math::snapped(x, p_step.x);
		y = Math::snapped(y, p_step.y);
		z = Math::snapped(z, p_step.z);
		w = Math::snapped(w, p_step.w);
	}
	void snapf(real_t p_step) { snap(Vector4(p_step, p_step, p_step, p_step)); }
	Vector4 snapped(const Vector4 &p_step) const {
		Vector4 v = *this;
		v.snap(p_step);
		return v;
	}
	Vector4 snappedf(real_t p_step) const { return snapped(Vector4(p_step, p_step, p_step, p_step)); }
	Vector4 clamp(const Vector4 &p_min, const Vector4 &p_max) const {
		return Vector4(Math::clamp(x, p_min.x, p_max.x), Math::clamp(y, p_min.y, p_max.y), Math::clamp(z, p_min.z, p_max.z), Math::clamp(w, p_min.w, p_max.w));
	}
	Vector4 clampf(real_t p_min, real_t p_max) const {
		return Vector4(Math::clamp(x, p_min, p_max), Math::clamp(y, p_min, p_max), Math::clamp(z, p_min, p_max), Math::clamp(w, p_min, p_max));
	}

	// These are per-component reciprocals, so multiplying the result by the original gives about 1
	// in each finite non-zero component. A zero component gives an infinity.
	Vector4 inverse() const { return Vector4(1 / x, 1 / y, 1 / z, 1 / w); }
	real_t dot(const Vector4 &p_v) const { return x * p_v.x + y * p_v.y + z * p_v.z + w * p_v.w; }

	// The compound operators return void, so unlike those of Vector3 they cannot be chained or
	// used inside an expression.
	void operator+=(const Vector4 &p_v) {
		x += p_v.x;
		y += p_v.y;
		z += p_v.z;
		w += p_v.w;
	}
	void operator-=(const Vector4 &p_v) {
		x -= p_v.x;
		y -= p_v.y;
		z -= p_v.z;
		w -= p_v.w;
	}
	void operator*=(const Vector4 &p_v) {
		x *= p_v.x;
		y *= p_v.y;
		z *= p_v.z;
		w *= p_v.w;
	}
	void operator/=(const Vector4 &p_v) {
		x /= p_v.x;
		y /= p_v.y;
		z /= p_v.z;
		w /= p_v.w;
	}
	void operator*=(real_t p_s) {
		x *= p_s;
		y *= p_s;
		z *= p_s;
		w *= p_s;
	}
	// Taking p_s by value matters for calls such as v /= v.w, where a reference would change as w
	// is written.
	void operator/=(real_t p_s) {
		x /= p_s;
		y /= p_s;
		z /= p_s;
		w /= p_s;
	}
	Vector4 operator+(const Vector4 &p_v) const { return Vector4(x + p_v.x, y + p_v.y, z + p_v.z, w + p_v.w); }
	Vector4 operator-(const Vector4 &p_v) const { return Vector4(x - p_v.x, y - p_v.y, z - p_v.z, w - p_v.w); }
	Vector4 operator*(const Vector4 &p_v) const { return Vector4(x * p_v.x, y * p_v.y, z * p_v.z, w * p_v.w); }
	Vector4 operator/(const Vector4 &p_v) const { return Vector4(x / p_v.x, y / p_v.y, z / p_v.z, w / p_v.w); }
	Vector4 operator*(real_t p_s) const { return Vector4(x * p_s, y * p_s, z * p_s, w * p_s); }
	Vector4 operator/(real_t p_s) const { return Vector4(x / p_s, y / p_s, z / p_s, w / p_s); }
	Vector4 operator-() const { return Vector4(-x, -y, -z, -w); }

	bool operator==(const Vector4 &p_v) const { return x == p_v.x && y == p_v.y && z == p_v.z && w == p_v.w; }
	bool operator!=(const Vector4 &p_v) const { return !(*this == p_v); }
	// The first differing component decides: (1, 2, 3, 9) against (1, 2, 5, 0) stops at index 2
	// with 3 < 5 and does not reach w. The loop ends after z because w is the last tie-breaker,
	// and equal vectors return false there.
	bool operator<(const Vector4 &p_v) const {
		for (int i = 0; i < 3; i++) {
			if (coord[i] != p_v.coord[i]) {
				return coord[i] < p_v.coord[i];
			}
		}
		return w < p_v.w;
	}
	bool operator>(const Vector4 &p_v) const { return p_v < *this; }
	// Being neither less nor greater counts as equal here, so when a NaN decides the comparison,
	// both this operator and operator>= return true. Vector3 writes its comparisons out and
	// returns false in that case.
	bool operator<=(const Vector4 &p_v) const { return !(p_v < *this); }
	bool operator>=(const Vector4 &p_v) const { return !(*this < p_v); }

	Vector4() {}
	Vector4(real_t p_x, real_t p_y, real_t p_z, real_t p_w) {
		x = p_x;
		y = p_y;
		z = p_z;
		w = p_w;
	}

	STANDIN_INTERNAL()
	operator Vector4i() const;
};

_FORCE_INLINE_ Vector4 operator*(float p_scalar, const Vector4 &p_vec) {
	return p_vec * p_scalar;
}
_FORCE_INLINE_ Vector4 operator*(double p_scalar, const Vector4 &p_vec) {
	return p_vec * (real_t)p_scalar;
}
_FORCE_INLINE_ Vector4 operator*(int32_t p_scalar, const Vector4 &p_vec) {
	return p_vec * (real_t)p_scalar;
}
// The scalar becomes real_t before multiplying, so a large integer is rounded to the nearest value
// that type can hold.
_FORCE_INLINE_ Vector4 operator*(int64_t p_scalar, const Vector4 &p_vec) {
	return p_vec * (real_t)p_scalar;
}

} // namespace godot
