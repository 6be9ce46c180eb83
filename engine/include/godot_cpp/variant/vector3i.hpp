/*
 * Implements 3D vector arithmetic on 32-bit integers, where equality is exact and results stay
 * whole numbers apart from lengths and distances. Squared lengths are summed in int64_t and then
 * passed to a double square root. Division and remainder run component by component through
 * private helpers that decide what happens for 0 and -1. Mutating operators return a reference to
 * the object, and those for division and remainder are defined by the plain operators.
 */
#pragma once

#include <godot_cpp/core/math.hpp>

namespace godot {

struct Vector3;

struct _NO_DISCARD_ Vector3i {
	static const int AXIS_COUNT = 3;

	enum Axis {
		AXIS_X,
		AXIS_Y,
		AXIS_Z,
	};

	// The array and the named members are two views of the same three integers. Axis values double
	// as indices into coord, so the order of the enum, the struct and the array must agree.
	union {
		struct {
			int32_t x;
			int32_t y;
			int32_t z;
		};
		int32_t coord[3] = { 0 };
	};

	_FORCE_INLINE_ int32_t &operator[](int p_axis) { return coord[p_axis]; }
	_FORCE_INLINE_ const int32_t &operator[](int p_axis) const { return coord[p_axis]; }

	// The comparisons are strict, so a tie falls through to the later axis: (1, 1, 5) gives
	// AXIS_Y. In max_axis_index() ties go to the earlier axis, so (5, 5, 1) gives AXIS_X.
	_FORCE_INLINE_ Vector3i::Axis min_axis_index() const { return x < y ? (x < z ? Vector3i::AXIS_X : Vector3i::AXIS_Z) : (y < z ? Vector3i::AXIS_Y : Vector3i::AXIS_Z); }
	_FORCE_INLINE_ Vector3i::Axis max_axis_index() const { return x < y ? (y < z ? Vector3i::AXIS_Z : Vector3i::AXIS_Y) : (x < z ? Vector3i::AXIS_Z : Vector3i::AXIS_X); }

	Vector3i min(const Vector3i &p_v) const { return Vector3i(x < p_v.x ? x : p_v.x, y < p_v.y ? y : p_v.y, z < p_v.z ? z : p_v.z); }
	Vector3i max(const Vector3i &p_v) const { return Vector3i(x > p_v.x ? x : p_v.x, y > p_v.y ? y : p_v.y, z > p_v.z ? z : p_v.z); }
	Vector3i mini(int32_t p_s) const { return min(Vector3i(p_s, p_s, p_s)); }
	Vector3i maxi(int32_t p_s) const { return max(Vector3i(p_s, p_s, p_s)); }

	// The cast sits on a factor, not on the product, because widening a finished 32-bit product
	// would come too late. For (1, 2, 2) the sum is 9 and length() returns 3.0.
	int64_t length_squared() const { return (int64_t)x * x + (int64_t)y * y + (int64_t)z * z; }
	double length() const { return Math::sqrt((double)length_squared()); }
	// The difference is formed in int32_t components first, so the two points must be close enough
	// on each axis for it to fit.
	int64_t distance_squared_to(const Vector3i &p_to) const { return (p_to - *this).length_squared(); }
	double distance_to(const Vector3i &p_to) const { return (p_to - *this).length(); }

	void zero() { x = y = z = 0; }

	Vector3i abs() const { return Vector3i(Math::abs(x), Math::abs(y), Math::abs(z)); }
	Vector3i sign() const { return Vector3i(Math::sign(x), Math::sign(y), Math::sign(z)); }
	Vector3i clamp(const Vector3i &p_min, const Vector3i &p_max) const {
		return Vector3i(Math::clamp(x, p_min.x, p_max.x), Math::clamp(y, p_min.y, p_max.y), Math::clamp(z, p_min.z, p_max.z));
	}
	Vector3i clampi(int32_t p_min, int32_t p_max) const {
		return Vector3i(Math::clamp(x, p_min, p_max), Math::clamp(y, p_min, p_max), Math::clamp(z, p_min, p_max));
	}
	// Math::snapped is called with doubles, which represent each int32_t exactly, and the result
	// is cast back to an integer.
	Vector3i snapped(const Vector3i &p_step) const {
		return Vector3i((int32_t)Math::snapped((double)x, (double)p_step.x), (int32_t)Math::snapped((double)y, (double)p_step.y),
				(int32_t)Math::snapped((double)z, (double)p_step.z));
	}
	Vector3i snappedi(int32_t p_step) const { return snapped(Vector3i(p_step, p_step, p_step)); }

	Vector3i &operator+=(const Vector3i &p_v) {
		x += p_v.x;
		y += p_v.y;
		z += p_v.z;
		return *this;
	}
	Vector3i operator+(const Vector3i &p_v) const { return Vector3i(x + p_v.x, y + p_v.y, z + p_v.z); }
	Vector3i &operator-=(const Vector3i &p_v) {
		x -= p_v.x;
		y -= p_v.y;
		z -= p_v.z;
		return *this;
	}
	Vector3i operator-(const Vector3i &p_v) const { return Vector3i(x - p_v.x, y - p_v.y, z - p_v.z); }
	Vector3i &operator*=(const Vector3i &p_v) {
		x *= p_v.x;
		y *= p_v.y;
		z *= p_v.z;
		return *this;
	}
	Vector3i operator*(const Vector3i &p_v) const { return Vector3i(x * p_v.x, y * p_v.y, z * p_v.z); }
	Vector3i &operator*=(int32_t p_s) {
		x *= p_s;
		y *= p_s;
		z *= p_s;
		return *this;
	}
	Vector3i operator*(int32_t p_s) const { return Vector3i(x * p_s, y * p_s, z * p_s); }
	// Integer division and remainder truncate toward zero; a zero divisor gives 0 instead of a crash.
	Vector3i operator/(const Vector3i &p_v) const { return Vector3i(_div(x, p_v.x), _div(y, p_v.y), _div(z, p_v.z)); }
	// The whole quotient is computed before the assignment, so dividing a vector by itself reads
	// unchanged values.
	Vector3i &operator/=(const Vector3i &p_v) { return *this = *this / p_v; }
	Vector3i operator/(int32_t p_s) const { return Vector3i(_div(x, p_s), _div(y, p_s), _div(z, p_s)); }
	Vector3i &operator/=(int32_t p_s) { return *this = *this / p_s; }
	Vector3i operator%(const Vector3i &p_v) const { return Vector3i(_mod(x, p_v.x), _mod(y, p_v.y), _mod(z, p_v.z)); }
	Vector3i &operator%=(const Vector3i &p_v) { return *this = *this % p_v; }
	Vector3i operator%(int32_t p_s) const { return Vector3i(_mod(x, p_s), _mod(y, p_s), _mod(z, p_s)); }
	Vector3i &operator%=(int32_t p_s) { return *this = *this % p_s; }
	Vector3i operator-() const { return Vector3i(-x, -y, -z); }

	bool operator==(const Vector3i &p_v) const { return x == p_v.x && y == p_v.y && z == p_v.z; }
	bool operator!=(const Vector3i &p_v) const { return x != p_v.x || y != p_v.y || z != p_v.z; }
	bool operator<(const Vector3i &p_v) const {
		if (x == p_v.x) {
			return y == p_v.y ? z < p_v.z : y < p_v.y;
		}
		return x < p_v.x;
	}
	bool operator>(const Vector3i &p_v) const {
		if (x == p_v.x) {
			return y == p_v.y ? z > p_v.z : y > p_v.y;
		}
		return x > p_v.x;
	}
	// Negating the opposite strict comparison is exact here, because integers have a total order
	// and no NaN.
	bool operator<=(const Vector3i &p_v) const { return !(*this > p_v); }
	bool operator>=(const Vector3i &p_v) const { return !(*this < p_v); }

	operator Vector3() const;

	Vector3i() {}
	Vector3i(int32_t p_x, int32_t p_y, int32_t p_z) {
		x = p_x;
		y = p_y;
		z = p_z;
	}

private:
	// A zero divisor and INT32_MIN / -1 both give 0; the second is screened because its true
	// quotient is one above INT32_MAX. Other quotients drop the fraction, so -9 / 4 gives -2.
	static int32_t _div(int32_t p_a, int32_t p_b) { return (p_b == 0 || (p_b == -1 && p_a == INT32_MIN)) ? 0 : p_a / p_b; }
	// For a divisor of -1 the true remainder is 0, so the shortcut changes no result while
	// avoiding the overflow of INT32_MIN % -1. Elsewhere -9 % 4 gives -1, which matches -2 * 4 -
	// 1.
	static int32_t _mod(int32_t p_a, int32_t p_b) { return (p_b == 0 || p_b == -1) ? 0 : p_a % p_b; }
};

_FORCE_INLINE_ Vector3i operator*(int32_t p_scalar, const Vector3i &p_vector) {
	return p_vector * p_scalar;
}
// The product is formed in 32 bits, so a scalar outside the int32_t range does not keep its value.
_FORCE_INLINE_ Vector3i operator*(int64_t p_scalar, const Vector3i &p_vector) {
	return p_vector * (int32_t)p_scalar;
}

} // namespace godot
