/*
 * A four-component vector of 32-bit integers, written as an inline value type. The named
 * components and the coord array share storage through a union, so loops and indexed access see
 * the same data as x, y, z and w. Binary operators build a new vector, and the compound forms
 * assign that result back. Division and remainder go through two private helpers that catch the
 * operands C++ leaves undefined. The relational operators are all derived from operator<.
 */
#pragma once

#include <godot_cpp/core/math.hpp>

namespace godot {

// The conversion operator is only declared in this header, so an incomplete type is enough; code
// that defines or calls it needs the full one.
struct Vector4;

struct _NO_DISCARD_ Vector4i {
	static const int AXIS_COUNT = 4;

	enum Axis {
		AXIS_X,
		AXIS_Y,
		AXIS_Z,
		AXIS_W,
	};

	union {
		struct {
			int32_t x;
			int32_t y;
			int32_t z;
			int32_t w;
		};
		// This initializer is what makes the empty default constructor produce a zero vector.
		int32_t coord[4] = { 0, 0, 0, 0 };
	};

	// There is no range check: p_axis must be 0 to 3.
	_FORCE_INLINE_ int32_t &operator[](int p_axis) { return coord[p_axis]; }
	_FORCE_INLINE_ const int32_t &operator[](int p_axis) const { return coord[p_axis]; }

	// The <= lets a later axis win a tie: (3, 1, 1, 2) gives AXIS_Z.
	Vector4i::Axis min_axis_index() const {
		int axis = 0;
		for (int i = 1; i < 4; i++) {
			if (coord[i] <= coord[axis]) {
				axis = i;
			}
		}
		return Vector4i::Axis(axis);
	}
	// The strict > keeps the earliest axis on a tie: (3, 7, 7, 2) gives AXIS_Y. With four equal
	// components this returns AXIS_X while min_axis_index returns AXIS_W.
	Vector4i::Axis max_axis_index() const {
		int axis = 0;
		for (int i = 1; i < 4; i++) {
			if (coord[i] > coord[axis]) {
				axis = i;
			}
		}
		return Vector4i::Axis(axis);
	}

	Vector4i min(const Vector4i &p_v) const {
		return Vector4i(x < p_v.x ? x : p_v.x, y < p_v.y ? y : p_v.y, z < p_v.z ? z : p_v.z, w < p_v.w ? w : p_v.w);
	}
	Vector4i max(const Vector4i &p_v) const {
		return Vector4i(x > p_v.x ? x : p_v.x, y > p_v.y ? y : p_v.y, z > p_v.z ? z : p_v.z, w > p_v.w ? w : p_v.w);
	}
	Vector4i mini(int32_t p_s) const { return min(Vector4i(p_s, p_s, p_s, p_s)); }
	Vector4i maxi(int32_t p_s) const { return max(Vector4i(p_s, p_s, p_s, p_s)); }

	// Each component is widened before multiplying, because 50000 squared is 2500000000 and no
	// longer fits int32_t.
	int64_t length_squared() const { return (int64_t)x * x + (int64_t)y * y + (int64_t)z * z + (int64_t)w * w; }
	double length() const { return Math::sqrt((double)length_squared()); }
	// The subtraction happens in 32 bits before any widening, so each component difference must
	// fit int32_t.
	int64_t distance_squared_to(const Vector4i &p_to) const { return (p_to - *this).length_squared(); }
	double distance_to(const Vector4i &p_to) const { return (p_to - *this).length(); }

	void zero() { x = y = z = w = 0; }

	Vector4i abs() const { return Vector4i(Math::abs(x), Math::abs(y), Math::abs(z), Math::abs(w)); }
	Vector4i sign() const { return Vector4i(Math::sign(x), Math::sign(y), Math::sign(z), Math::sign(w)); }
	Vector4i clamp(const Vector4i &p_min, const Vector4i &p_max) const {
		return Vector4i(Math::clamp(x, p_min.x, p_max.x), Math::clamp(y, p_min.y, p_max.y), Math::clamp(z, p_min.z, p_max.z), Math::clamp(w, p_min.w, p_max.w));
	}
	Vector4i clampi(int32_t p_min, int32_t p_max) const {
		return Vector4i(Math::clamp(x, p_min, p_max), Math::clamp(y, p_min, p_max), Math::clamp(z, p_min, p_max), Math::clamp(w, p_min, p_max));
	}
	// Works through double, which holds each int32_t value exactly; the cast back drops any
	// fraction.
	Vector4i snapped(const Vector4i &p_step) const {
		Vector4i v;
		for (int i = 0; i < 4; i++) {
			v.coord[i] = (int32_t)Math::snapped((double)coord[i], (double)p_step.coord[i]);
		}
		return v;
	}
	Vector4i snappedi(int32_t p_step) const { return snapped(Vector4i(p_step, p_step, p_step, p_step)); }

	void operator+=(const Vector4i &p_v) { *this = *this + p_v; }
	void operator-=(const Vector4i &p_v) { *this = *this - p_v; }
	void operator*=(const Vector4i &p_v) { *this = *this * p_v; }
	void operator*=(int32_t p_s) { *this = *this * p_s; }
	void operator/=(const Vector4i &p_v) { *this = *this / p_v; }
	void operator/=(int32_t p_s) { *this = *this / p_s; }
	void operator%=(const Vector4i &p_v) { *this = *this % p_v; }
	void operator%=(int32_t p_s) { *this = *this % p_s; }
	Vector4i operator+(const Vector4i &p_v) const { return Vector4i(x + p_v.x, y + p_v.y, z + p_v.z, w + p_v.w); }
	Vector4i operator-(const Vector4i &p_v) const { return Vector4i(x - p_v.x, y - p_v.y, z - p_v.z, w - p_v.w); }
	Vector4i operator*(const Vector4i &p_v) const { return Vector4i(x * p_v.x, y * p_v.y, z * p_v.z, w * p_v.w); }
	Vector4i operator*(int32_t p_s) const { return Vector4i(x * p_s, y * p_s, z * p_s, w * p_s); }
	// Integer division and remainder truncate toward zero; a zero divisor gives 0 instead of a crash.
	Vector4i operator/(const Vector4i &p_v) const { return Vector4i(_div(x, p_v.x), _div(y, p_v.y), _div(z, p_v.z), _div(w, p_v.w)); }
	Vector4i operator/(int32_t p_s) const { return Vector4i(_div(x, p_s), _div(y, p_s), _div(z, p_s), _div(w, p_s)); }
	Vector4i operator%(const Vector4i &p_v) const { return Vector4i(_mod(x, p_v.x), _mod(y, p_v.y), _mod(z, p_v.z), _mod(w, p_v.w)); }
	Vector4i operator%(int32_t p_s) const { return Vector4i(_mod(x, p_s), _mod(y, p_s), _mod(z, p_s), _mod(w, p_s)); }
	Vector4i operator-() const { return Vector4i(-x, -y, -z, -w); }

	bool operator==(const Vector4i &p_v) const { return x == p_v.x && y == p_v.y && z == p_v.z && w == p_v.w; }
	bool operator!=(const Vector4i &p_v) const { return !(*this == p_v); }
	// Lexicographic order: the first differing component decides, so (1, 2, 9, 0) < (1, 3, 0, 0).
	// The loop covers x, y and z, and w settles the rest.
	bool operator<(const Vector4i &p_v) const {
		for (int i = 0; i < 3; i++) {
			if (coord[i] != p_v.coord[i]) {
				return coord[i] < p_v.coord[i];
			}
		}
		return w < p_v.w;
	}
	bool operator>(const Vector4i &p_v) const { return p_v < *this; }
	bool operator<=(const Vector4i &p_v) const { return !(p_v < *this); }
	bool operator>=(const Vector4i &p_v) const { return !(*this < p_v); }

	operator Vector4() const;

	Vector4i() {}
	Vector4i(int32_t p_x, int32_t p_y, int32_t p_z, int32_t p_w) {
		x = p_x;
		y = p_y;
		z = p_z;
		w = p_w;
	}

private:
	// INT32_MIN / -1 would be 2147483648, one more than int32_t can hold, so it gives 0 like a
	// zero divisor. Otherwise -7 / 2 gives -3.
	static int32_t _div(int32_t p_a, int32_t p_b) { return (p_b == 0 || (p_b == -1 && p_a == INT32_MIN)) ? 0 : p_a / p_b; }
	// Any remainder by -1 is 0, so returning early is exact and avoids the undefined INT32_MIN %
	// -1. The sign follows the dividend: -7 % 2 gives -1.
	static int32_t _mod(int32_t p_a, int32_t p_b) { return (p_b == 0 || p_b == -1) ? 0 : p_a % p_b; }
};

_FORCE_INLINE_ Vector4i operator*(int32_t p_scalar, const Vector4i &p_vector) {
	return p_vector * p_scalar;
}
// The scalar is narrowed before multiplying, so it must fit int32_t.
_FORCE_INLINE_ Vector4i operator*(int64_t p_scalar, const Vector4i &p_vector) {
	return p_vector * (int32_t)p_scalar;
}

} // namespace godot
