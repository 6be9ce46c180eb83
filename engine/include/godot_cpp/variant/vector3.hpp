/*
 * Implements floating-point 3D vector arithmetic, including the products, angles and projections
 * used in spatial geometry. Operations come in two styles: in-place ones such as normalize() and
 * snap(), and const ones that copy the vector, run the in-place version and return the copy.
 * Distances are lengths of a difference vector, and angles combine the cross product's length with
 * the dot product. Free functions at the end add products with the scalar on the left and
 * function-style cross and dot.
 */
#pragma once

#include <godot_cpp/core/math.hpp>

namespace godot {

// Both types appear below only as return types of declarations, for which an incomplete type is
// enough.
struct Basis;
struct Vector3i;

struct _NO_DISCARD_ Vector3 {
	static const int AXIS_COUNT = 3;

	enum Axis {
		AXIS_X,
		AXIS_Y,
		AXIS_Z,
	};

	// The named members overlay coord, so loops and operator[] see the same values as x, y and z.
	// The initializer on coord is what makes a default-constructed vector zero.
	union {
		struct {
			real_t x;
			real_t y;
			real_t z;
		};
		real_t coord[3] = { 0 };
	};

	_FORCE_INLINE_ real_t &operator[](int p_axis) { return coord[p_axis]; }
	_FORCE_INLINE_ const real_t &operator[](int p_axis) const { return coord[p_axis]; }

	// Ties go to the later axis here and to the earlier one in max_axis_index(): for (2, 2, 2)
	// this returns AXIS_Z and the other AXIS_X.
	_FORCE_INLINE_ Vector3::Axis min_axis_index() const { return x < y ? (x < z ? Vector3::AXIS_X : Vector3::AXIS_Z) : (y < z ? Vector3::AXIS_Y : Vector3::AXIS_Z); }
	_FORCE_INLINE_ Vector3::Axis max_axis_index() const { return x < y ? (y < z ? Vector3::AXIS_Z : Vector3::AXIS_Y) : (x < z ? Vector3::AXIS_Z : Vector3::AXIS_X); }

	Vector3 min(const Vector3 &p_v) const { return Vector3(x < p_v.x ? x : p_v.x, y < p_v.y ? y : p_v.y, z < p_v.z ? z : p_v.z); }
	Vector3 max(const Vector3 &p_v) const { return Vector3(x > p_v.x ? x : p_v.x, y > p_v.y ? y : p_v.y, z > p_v.z ? z : p_v.z); }
	Vector3 minf(real_t p_s) const { return min(Vector3(p_s, p_s, p_s)); }
	Vector3 maxf(real_t p_s) const { return max(Vector3(p_s, p_s, p_s)); }

	real_t length() const { return Math::sqrt(x * x + y * y + z * z); }
	real_t length_squared() const { return x * x + y * y + z * z; }

	// A zero vector stays zero; infinite components give NaN, as in the engine.
	void normalize() {
		real_t lengthsq = length_squared();
		if (lengthsq == 0) {
			// The test is on the squared length, so this branch also catches components so small
			// that their squares underflow to zero. The assignment clears those, making the result
			// exactly zero.
			x = y = z = 0;
		} else {
			// The root is taken once and shared by the three divisions: (2, 3, 6) has squared
			// length 49, so each component is divided by 7.
			real_t len = Math::sqrt(lengthsq);
			x /= len;
			y /= len;
			z /= len;
		}
	}
	Vector3 normalized() const {
		Vector3 v = *this;
		v.normalize();
		return v;
	}
	bool is_normalized() const { return Math::is_equal_approx(length_squared(), (real_t)1, (real_t)UNIT_EPSILON); }
	// Takes the reciprocal of each component, so (2, 4, 0.5) becomes (0.5, 0.25, 2). A zero
	// component gives an infinity.
	Vector3 inverse() const { return Vector3(1 / x, 1 / y, 1 / z); }
	Vector3 limit_length(real_t p_len = 1.0) const {
		const real_t l = length();
		Vector3 v = *this;
		// Longer vectors are scaled to unit length and then to p_len: (0, 6, 8) limited to 5
		// becomes (0, 0.6, 0.8) and then (0, 3, 4). A zero vector is left out because it has no
		// direction to scale.
		if (l > 0 && p_len < l) {
			v /= l;
			v *= p_len;
		}
		return v;
	}

	void zero() { x = y = z = 0; }

	void snap(const Vector3 &p_step) {
		x = Math::snapped(x, p_step.x);
		y = Math::snapped(y, p_step.y);
		z = Math::snapped(z, p_step.z);
	}
	void snapf(real_t p_step) { snap(Vector3(p_step, p_step, p_step)); }
	Vector3 snapped(const Vector3 &p_step) const {
		Vector3 v = *this;
		v.snap(p_step);
		return v;
	}
	Vector3 snappedf(real_t p_step) const { return snapped(Vector3(p_step, p_step, p_step)); }

	// The axis must be normalised; otherwise an error and no rotation.
	void rotate(const Vector3 &p_axis, real_t p_angle);
	Vector3 rotated(const Vector3 &p_axis, real_t p_angle) const;

	Vector3 lerp(const Vector3 &p_to, real_t p_weight) const {
		return Vector3(Math::lerp(x, p_to.x, p_weight), Math::lerp(y, p_to.y, p_weight), Math::lerp(z, p_to.z, p_weight));
	}
	Vector3 slerp(const Vector3 &p_to, real_t p_weight) const;
	Vector3 cubic_interpolate(const Vector3 &p_b, const Vector3 &p_pre_a, const Vector3 &p_post_b, real_t p_weight) const {
		return Vector3(Math::cubic_interpolate(x, p_b.x, p_pre_a.x, p_post_b.x, p_weight),
				Math::cubic_interpolate(y, p_b.y, p_pre_a.y, p_post_b.y, p_weight),
				Math::cubic_interpolate(z, p_b.z, p_pre_a.z, p_post_b.z, p_weight));
	}
	Vector3 bezier_interpolate(const Vector3 &p_control_1, const Vector3 &p_control_2, const Vector3 &p_end, real_t p_t) const {
		return Vector3(Math::bezier_interpolate(x, p_control_1.x, p_control_2.x, p_end.x, p_t),
				Math::bezier_interpolate(y, p_control_1.y, p_control_2.y, p_end.y, p_t),
				Math::bezier_interpolate(z, p_control_1.z, p_control_2.z, p_end.z, p_t));
	}
	Vector3 move_toward(const Vector3 &p_to, real_t p_delta) const {
		Vector3 vd = p_to - *this;
		real_t len = vd.length();
		// The vector p_to is returned as is when the remaining distance fits in one step, so
		// repeated calls settle on it exactly. Otherwise vd / len is the unit direction, and a
		// negative p_delta moves away from p_to.
		return len <= p_delta || len < (real_t)CMP_EPSILON ? p_to : *this + vd / len * p_delta;
	}

	// Operand order sets the direction: (1, 0, 0) cross (0, 1, 0) is (0, 0, 1), and swapping the
	// operands negates it. Parallel vectors give zero.
	Vector3 cross(const Vector3 &p_with) const {
		return Vector3((y * p_with.z) - (z * p_with.y), (z * p_with.x) - (x * p_with.z), (x * p_with.y) - (y * p_with.x));
	}
	real_t dot(const Vector3 &p_with) const { return x * p_with.x + y * p_with.y + z * p_with.z; }
	Basis outer(const Vector3 &p_with) const;

	Vector3 abs() const { return Vector3(Math::abs(x), Math::abs(y), Math::abs(z)); }
	Vector3 floor() const { return Vector3(Math::floor(x), Math::floor(y), Math::floor(z)); }
	Vector3 sign() const { return Vector3(Math::sign(x), Math::sign(y), Math::sign(z)); }
	Vector3 ceil() const { return Vector3(Math::ceil(x), Math::ceil(y), Math::ceil(z)); }
	Vector3 round() const { return Vector3(Math::round(x), Math::round(y), Math::round(z)); }
	Vector3 clamp(const Vector3 &p_min, const Vector3 &p_max) const {
		return Vector3(Math::clamp(x, p_min.x, p_max.x), Math::clamp(y, p_min.y, p_max.y), Math::clamp(z, p_min.z, p_max.z));
	}
	Vector3 clampf(real_t p_min, real_t p_max) const {
		return Vector3(Math::clamp(x, p_min, p_max), Math::clamp(y, p_min, p_max), Math::clamp(z, p_min, p_max));
	}

	real_t distance_to(const Vector3 &p_to) const { return (p_to - *this).length(); }
	real_t distance_squared_to(const Vector3 &p_to) const { return (p_to - *this).length_squared(); }

	Vector3 posmod(real_t p_mod) const { return Vector3(Math::fposmod(x, p_mod), Math::fposmod(y, p_mod), Math::fposmod(z, p_mod)); }
	Vector3 posmodv(const Vector3 &p_modv) const {
		return Vector3(Math::fposmod(x, p_modv.x), Math::fposmod(y, p_modv.y), Math::fposmod(z, p_modv.z));
	}
	// The vector p_to may have any non-zero length, since its squared length is divided out: (1,
	// 2, 3) onto (0, 4, 0) gives 8 / 16 = 0.5 and so (0, 2, 0).
	Vector3 project(const Vector3 &p_to) const { return p_to * (dot(p_to) / p_to.length_squared()); }

	// The length of the cross product cannot be negative, so the angle lies between 0 and pi and
	// carries no direction. Both atan2 arguments scale alike, so the inputs need not be
	// normalised, and no rounding can push an argument out of range as it could with an arc
	// cosine.
	real_t angle_to(const Vector3 &p_to) const { return Math::atan2(cross(p_to).length(), dot(p_to)); }
	real_t signed_angle_to(const Vector3 &p_to, const Vector3 &p_axis) const {
		Vector3 cross_to = cross(p_to);
		real_t unsigned_angle = Math::atan2(cross_to.length(), dot(p_to));
		// Only the sign of this dot product counts, so p_axis may have any length. From (1, 0, 0)
		// to (0, 1, 0) the result is +pi/2 about (0, 0, 1) and -pi/2 about (0, 0, -1). A dot
		// product of zero keeps the angle positive.
		return cross_to.dot(p_axis) < 0 ? -unsigned_angle : unsigned_angle;
	}
	// Two equal points give a zero vector, because normalize() leaves a zero difference at zero.
	Vector3 direction_to(const Vector3 &p_to) const {
		Vector3 ret(p_to.x - x, p_to.y - y, p_to.z - z);
		ret.normalize();
		return ret;
	}

	// The normal must be normalised; otherwise an error and a zero vector.
	Vector3 slide(const Vector3 &p_normal) const;
	Vector3 bounce(const Vector3 &p_normal) const;
	Vector3 reflect(const Vector3 &p_normal) const;

	bool is_equal_approx(const Vector3 &p_v) const {
		return Math::is_equal_approx(x, p_v.x) && Math::is_equal_approx(y, p_v.y) && Math::is_equal_approx(z, p_v.z);
	}
	bool is_zero_approx() const { return Math::is_zero_approx(x) && Math::is_zero_approx(y) && Math::is_zero_approx(z); }
	bool is_finite() const { return Math::is_finite(x) && Math::is_finite(y) && Math::is_finite(z); }

	// Returns a reference so that compound assignments can be chained, unlike the void versions in
	// Vector2.
	Vector3 &operator+=(const Vector3 &p_v) {
		x += p_v.x;
		y += p_v.y;
		z += p_v.z;
		return *this;
	}
	Vector3 operator+(const Vector3 &p_v) const { return Vector3(x + p_v.x, y + p_v.y, z + p_v.z); }
	Vector3 &operator-=(const Vector3 &p_v) {
		x -= p_v.x;
		y -= p_v.y;
		z -= p_v.z;
		return *this;
	}
	Vector3 operator-(const Vector3 &p_v) const { return Vector3(x - p_v.x, y - p_v.y, z - p_v.z); }
	Vector3 &operator*=(const Vector3 &p_v) {
		x *= p_v.x;
		y *= p_v.y;
		z *= p_v.z;
		return *this;
	}
	Vector3 operator*(const Vector3 &p_v) const { return Vector3(x * p_v.x, y * p_v.y, z * p_v.z); }
	Vector3 &operator/=(const Vector3 &p_v) {
		x /= p_v.x;
		y /= p_v.y;
		z /= p_v.z;
		return *this;
	}
	Vector3 operator/(const Vector3 &p_v) const { return Vector3(x / p_v.x, y / p_v.y, z / p_v.z); }
	Vector3 &operator*=(real_t p_s) {
		x *= p_s;
		y *= p_s;
		z *= p_s;
		return *this;
	}
	Vector3 operator*(real_t p_s) const { return Vector3(x * p_s, y * p_s, z * p_s); }
	// The divisor is passed by value, so v /= v.x divides y and z by the original x even though x
	// has already changed.
	Vector3 &operator/=(real_t p_s) {
		x /= p_s;
		y /= p_s;
		z /= p_s;
		return *this;
	}
	Vector3 operator/(real_t p_s) const { return Vector3(x / p_s, y / p_s, z / p_s); }
	Vector3 operator-() const { return Vector3(-x, -y, -z); }

	bool operator==(const Vector3 &p_v) const { return x == p_v.x && y == p_v.y && z == p_v.z; }
	bool operator!=(const Vector3 &p_v) const { return x != p_v.x || y != p_v.y || z != p_v.z; }
	// Compares x first, then y, then z, moving on only when the earlier components are equal: (1,
	// 5, 0) sorts before (1, 6, -9).
	bool operator<(const Vector3 &p_v) const {
		if (x == p_v.x) {
			return y == p_v.y ? z < p_v.z : y < p_v.y;
		}
		return x < p_v.x;
	}
	bool operator>(const Vector3 &p_v) const {
		if (x == p_v.x) {
			return y == p_v.y ? z > p_v.z : y > p_v.y;
		}
		return x > p_v.x;
	}
	// Equality is admitted only at z, since a differing x or y has already decided the order.
	// Writing the comparison out instead of negating operator> makes it false when a NaN is in the
	// deciding component.
	bool operator<=(const Vector3 &p_v) const {
		if (x == p_v.x) {
			return y == p_v.y ? z <= p_v.z : y < p_v.y;
		}
		return x < p_v.x;
	}
	bool operator>=(const Vector3 &p_v) const {
		if (x == p_v.x) {
			return y == p_v.y ? z >= p_v.z : y > p_v.y;
		}
		return x > p_v.x;
	}

	operator Vector3i() const;

	Vector3() {}
	Vector3(real_t p_x, real_t p_y, real_t p_z) {
		x = p_x;
		y = p_y;
		z = p_z;
	}

	STANDIN_INTERNAL()
	Vector3 get_any_perpendicular() const;
};

_FORCE_INLINE_ Vector3 operator*(float p_scalar, const Vector3 &p_vec) {
	return p_vec * p_scalar;
}
_FORCE_INLINE_ Vector3 operator*(double p_scalar, const Vector3 &p_vec) {
	return p_vec * (real_t)p_scalar;
}
// This overload lets 2 * v match exactly. With float and double alone, the integer would convert
// equally well to either and the call would be ambiguous.
_FORCE_INLINE_ Vector3 operator*(int32_t p_scalar, const Vector3 &p_vec) {
	return p_vec * (real_t)p_scalar;
}
_FORCE_INLINE_ Vector3 operator*(int64_t p_scalar, const Vector3 &p_vec) {
	return p_vec * (real_t)p_scalar;
}

// Argument order is kept, so swapping p_a and p_b flips the sign of the result.
_FORCE_INLINE_ Vector3 vec3_cross(const Vector3 &p_a, const Vector3 &p_b) {
	return p_a.cross(p_b);
}
_FORCE_INLINE_ real_t vec3_dot(const Vector3 &p_a, const Vector3 &p_b) {
	return p_a.dot(p_b);
}

} // namespace godot
