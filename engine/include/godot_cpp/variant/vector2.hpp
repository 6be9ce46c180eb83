/*
 * Implements floating-point 2D vector arithmetic for points, directions and sizes. Most named
 * operations are const and return a new vector, while normalize() and the compound operators
 * change the object in place. Per-component work goes to the Math helpers; the geometric methods
 * are built from lengths, dot(), cross() and atan2. Both normalized() and direction_to() run
 * normalize() on a local vector, so the rule for zero length lives in one place.
 */
#pragma once

#include <godot_cpp/core/math.hpp>

namespace godot {

struct Vector2i;

struct _NO_DISCARD_ Vector2 {
	static const int AXIS_COUNT = 2;

	enum Axis {
		AXIS_X,
		AXIS_Y,
	};

	// x, width and coord[0] share one slot, as do y, height and coord[1], so a write through one
	// name shows through the others. The initializer on coord zeroes the pair, which is why the
	// empty default constructor yields (0, 0). Member order must match Axis, because operator[]
	// indexes coord.
	union {
		struct {
			union {
				real_t x;
				real_t width;
			};
			union {
				real_t y;
				real_t height;
			};
		};
		real_t coord[2] = { 0 };
	};

	_FORCE_INLINE_ real_t &operator[](int p_axis) { return coord[p_axis]; }
	_FORCE_INLINE_ const real_t &operator[](int p_axis) const { return coord[p_axis]; }

	// On a tie this gives AXIS_Y while max_axis_index() gives AXIS_X, so for (2, 2) the two still
	// name different axes.
	_FORCE_INLINE_ Vector2::Axis min_axis_index() const { return x < y ? Vector2::AXIS_X : Vector2::AXIS_Y; }
	_FORCE_INLINE_ Vector2::Axis max_axis_index() const { return x < y ? Vector2::AXIS_Y : Vector2::AXIS_X; }

	// The variable l holds the squared length for the zero test and the true length only
	// afterwards: (3, 4) gives 25, then 5, then (0.6, 0.8). A zero vector skips the division and
	// stays zero instead of becoming NaN.
	void normalize() {
		real_t l = x * x + y * y;
		if (l != 0) {
			l = Math::sqrt(l);
			x /= l;
			y /= l;
		}
	}
	Vector2 normalized() const {
		Vector2 v = *this;
		v.normalize();
		return v;
	}
	bool is_normalized() const { return Math::is_equal_approx(length_squared(), (real_t)1, (real_t)UNIT_EPSILON); }

	real_t length() const { return Math::sqrt(x * x + y * y); }
	real_t length_squared() const { return x * x + y * y; }
	// Shortens but does not lengthen: (6, 8) limited to 5 is divided by 10 and multiplied by 5,
	// giving (3, 4), while a vector already within p_len comes back unchanged. The l > 0 test
	// matters for a negative p_len, where a zero vector would otherwise be divided by zero.
	Vector2 limit_length(real_t p_len = 1.0) const {
		const real_t l = length();
		Vector2 v = *this;
		if (l > 0 && p_len < l) {
			v /= l;
			v *= p_len;
		}
		return v;
	}

	Vector2 min(const Vector2 &p_v) const { return Vector2(x < p_v.x ? x : p_v.x, y < p_v.y ? y : p_v.y); }
	Vector2 max(const Vector2 &p_v) const { return Vector2(x > p_v.x ? x : p_v.x, y > p_v.y ? y : p_v.y); }
	Vector2 minf(real_t p_s) const { return min(Vector2(p_s, p_s)); }
	Vector2 maxf(real_t p_s) const { return max(Vector2(p_s, p_s)); }

	real_t distance_to(const Vector2 &p_to) const { return Math::sqrt((x - p_to.x) * (x - p_to.x) + (y - p_to.y) * (y - p_to.y)); }
	real_t distance_squared_to(const Vector2 &p_to) const { return (x - p_to.x) * (x - p_to.x) + (y - p_to.y) * (y - p_to.y); }
	// Cross and dot both scale with the two lengths, so neither vector has to be normalised. The
	// result is signed: from (1, 0) to (0, 1) cross is 1 and dot is 0, giving +pi/2, and the
	// reverse gives -pi/2.
	real_t angle_to(const Vector2 &p_to) const { return Math::atan2(cross(p_to), dot(p_to)); }
	real_t angle_to_point(const Vector2 &p_to) const { return (p_to - *this).angle(); }
	Vector2 direction_to(const Vector2 &p_to) const {
		Vector2 ret(p_to.x - x, p_to.y - y);
		ret.normalize();
		return ret;
	}

	real_t dot(const Vector2 &p_other) const { return x * p_other.x + y * p_other.y; }
	real_t cross(const Vector2 &p_other) const { return x * p_other.y - y * p_other.x; }

	Vector2 posmod(real_t p_mod) const { return Vector2(Math::fposmod(x, p_mod), Math::fposmod(y, p_mod)); }
	Vector2 posmodv(const Vector2 &p_modv) const { return Vector2(Math::fposmod(x, p_modv.x), Math::fposmod(y, p_modv.y)); }
	// Dividing by the squared length lets p_to have any non-zero length: (3, 4) onto (2, 0) gives
	// the factor 6 / 4 = 1.5 and so (3, 0). A zero p_to makes the factor 0 / 0, which is NaN.
	Vector2 project(const Vector2 &p_to) const { return p_to * (dot(p_to) / p_to.length_squared()); }
	// This vector serves as the normal and must have unit length; p_d is the offset along it. With
	// normal (0, 1), p_d 2 and p_vec (5, 7), the excess is 7 - 2 = 5 and the result is (5, 2).
	Vector2 plane_project(real_t p_d, const Vector2 &p_vec) const { return p_vec - *this * (dot(p_vec) - p_d); }

	Vector2 lerp(const Vector2 &p_to, real_t p_weight) const {
		return Vector2(Math::lerp(x, p_to.x, p_weight), Math::lerp(y, p_to.y, p_weight));
	}
	Vector2 slerp(const Vector2 &p_to, real_t p_weight) const;
	Vector2 cubic_interpolate(const Vector2 &p_b, const Vector2 &p_pre_a, const Vector2 &p_post_b, real_t p_weight) const {
		return Vector2(Math::cubic_interpolate(x, p_b.x, p_pre_a.x, p_post_b.x, p_weight), Math::cubic_interpolate(y, p_b.y, p_pre_a.y, p_post_b.y, p_weight));
	}
	Vector2 bezier_interpolate(const Vector2 &p_control_1, const Vector2 &p_control_2, const Vector2 &p_end, real_t p_t) const {
		return Vector2(Math::bezier_interpolate(x, p_control_1.x, p_control_2.x, p_end.x, p_t), Math::bezier_interpolate(y, p_control_1.y, p_control_2.y, p_end.y, p_t));
	}
	Vector2 move_toward(const Vector2 &p_to, real_t p_delta) const {
		Vector2 vd = p_to - *this;
		real_t len = vd.length();
		// Returning p_to itself within p_delta prevents overshoot and lands exactly on the target.
		// The CMP_EPSILON test keeps a near-zero len from becoming the divisor when p_delta is
		// zero or negative.
		return len <= p_delta || len < (real_t)CMP_EPSILON ? p_to : *this + vd / len * p_delta;
	}

	// The normal must be normalised; otherwise an error and a zero vector.
	Vector2 slide(const Vector2 &p_normal) const;
	Vector2 bounce(const Vector2 &p_normal) const;
	Vector2 reflect(const Vector2 &p_normal) const;

	bool is_equal_approx(const Vector2 &p_v) const { return Math::is_equal_approx(x, p_v.x) && Math::is_equal_approx(y, p_v.y); }
	bool is_zero_approx() const { return Math::is_zero_approx(x) && Math::is_zero_approx(y); }
	bool is_finite() const { return Math::is_finite(x) && Math::is_finite(y); }

	Vector2 operator+(const Vector2 &p_v) const { return Vector2(x + p_v.x, y + p_v.y); }
	void operator+=(const Vector2 &p_v) {
		x += p_v.x;
		y += p_v.y;
	}
	Vector2 operator-(const Vector2 &p_v) const { return Vector2(x - p_v.x, y - p_v.y); }
	void operator-=(const Vector2 &p_v) {
		x -= p_v.x;
		y -= p_v.y;
	}
	Vector2 operator*(const Vector2 &p_v) const { return Vector2(x * p_v.x, y * p_v.y); }
	void operator*=(const Vector2 &p_v) {
		x *= p_v.x;
		y *= p_v.y;
	}
	Vector2 operator*(real_t p_s) const { return Vector2(x * p_s, y * p_s); }
	void operator*=(real_t p_s) {
		x *= p_s;
		y *= p_s;
	}
	Vector2 operator/(const Vector2 &p_v) const { return Vector2(x / p_v.x, y / p_v.y); }
	void operator/=(const Vector2 &p_v) {
		x /= p_v.x;
		y /= p_v.y;
	}
	Vector2 operator/(real_t p_s) const { return Vector2(x / p_s, y / p_s); }
	void operator/=(real_t p_s) {
		x /= p_s;
		y /= p_s;
	}
	Vector2 operator-() const { return Vector2(-x, -y); }

	bool operator==(const Vector2 &p_v) const { return x == p_v.x && y == p_v.y; }
	bool operator!=(const Vector2 &p_v) const { return x != p_v.x || y != p_v.y; }
	// Orders by x and lets y break ties, so (1, 9) sorts before (2, 0). This is a sort order, not
	// a comparison of lengths.
	bool operator<(const Vector2 &p_v) const { return x == p_v.x ? (y < p_v.y) : (x < p_v.x); }
	bool operator>(const Vector2 &p_v) const { return x == p_v.x ? (y > p_v.y) : (x > p_v.x); }
	bool operator<=(const Vector2 &p_v) const { return x == p_v.x ? (y <= p_v.y) : (x < p_v.x); }
	bool operator>=(const Vector2 &p_v) const { return x == p_v.x ? (y >= p_v.y) : (x > p_v.x); }

	real_t angle() const { return Math::atan2(y, x); }
	static Vector2 from_angle(real_t p_angle) { return Vector2(Math::cos(p_angle), Math::sin(p_angle)); }

	Vector2 abs() const { return Vector2(Math::abs(x), Math::abs(y)); }
	// Counter-clockwise in a y-up frame: (x cos a - y sin a, x sin a + y cos a).
	Vector2 rotated(real_t p_by) const {
		real_t sine = Math::sin(p_by);
		real_t cosi = Math::cos(p_by);
		return Vector2(x * cosi - y * sine, x * sine + y * cosi);
	}
	// A quarter turn that keeps the length: (1, 0) becomes (0, -1).
	Vector2 orthogonal() const { return Vector2(y, -x); }
	Vector2 sign() const { return Vector2(Math::sign(x), Math::sign(y)); }
	Vector2 floor() const { return Vector2(Math::floor(x), Math::floor(y)); }
	Vector2 ceil() const { return Vector2(Math::ceil(x), Math::ceil(y)); }
	Vector2 round() const { return Vector2(Math::round(x), Math::round(y)); }
	Vector2 snapped(const Vector2 &p_step) const { return Vector2(Math::snapped(x, p_step.x), Math::snapped(y, p_step.y)); }
	Vector2 snappedf(real_t p_step) const { return Vector2(Math::snapped(x, p_step), Math::snapped(y, p_step)); }
	Vector2 clamp(const Vector2 &p_min, const Vector2 &p_max) const {
		return Vector2(Math::clamp(x, p_min.x, p_max.x), Math::clamp(y, p_min.y, p_max.y));
	}
	Vector2 clampf(real_t p_min, real_t p_max) const { return Vector2(Math::clamp(x, p_min, p_max), Math::clamp(y, p_min, p_max)); }
	real_t aspect() const { return width / height; }

	operator Vector2i() const;

	Vector2() {}
	Vector2(real_t p_x, real_t p_y) {
		x = p_x;
		y = p_y;
	}
};

_FORCE_INLINE_ Vector2 operator*(float p_scalar, const Vector2 &p_vec) {
	return p_vec * p_scalar;
}
_FORCE_INLINE_ Vector2 operator*(double p_scalar, const Vector2 &p_vec) {
	return p_vec * (real_t)p_scalar;
}
_FORCE_INLINE_ Vector2 operator*(int32_t p_scalar, const Vector2 &p_vec) {
	return p_vec * (real_t)p_scalar;
}
_FORCE_INLINE_ Vector2 operator*(int64_t p_scalar, const Vector2 &p_vec) {
	return p_vec * (real_t)p_scalar;
}

// These are aliases, not distinct types, so functions cannot be overloaded on them.
typedef Vector2 Size2;
typedef Vector2 Point2;

} // namespace godot
