/*
 * Implements 2D vector arithmetic on 32-bit integers, for grid-like coordinates and sizes.
 * Component results stay in int32_t, but squared lengths widen to int64_t and lengths to double,
 * and the distance methods reuse both on a difference vector. Division and remainder go through
 * two private helpers that screen out the divisors the processor cannot handle. The compound forms
 * of those two operators assign the result of the plain ones, so they share the same rules.
 */
#pragma once

#include <godot_cpp/core/math.hpp>

namespace godot {

// An incomplete type is enough to declare the conversion operator, so neither vector header has to
// include the other.
struct Vector2;

struct _NO_DISCARD_ Vector2i {
	static const int AXIS_COUNT = 2;

	enum Axis {
		AXIS_X,
		AXIS_Y,
	};

	union {
		struct {
			union {
				int32_t x;
				int32_t width;
			};
			union {
				int32_t y;
				int32_t height;
			};
		};
		int32_t coord[2] = { 0 };
	};

	_FORCE_INLINE_ int32_t &operator[](int p_axis) { return coord[p_axis]; }
	_FORCE_INLINE_ const int32_t &operator[](int p_axis) const { return coord[p_axis]; }

	_FORCE_INLINE_ Vector2i::Axis min_axis_index() const { return x < y ? Vector2i::AXIS_X : Vector2i::AXIS_Y; }
	_FORCE_INLINE_ Vector2i::Axis max_axis_index() const { return x < y ? Vector2i::AXIS_Y : Vector2i::AXIS_X; }

	Vector2i min(const Vector2i &p_v) const { return Vector2i(x < p_v.x ? x : p_v.x, y < p_v.y ? y : p_v.y); }
	Vector2i max(const Vector2i &p_v) const { return Vector2i(x > p_v.x ? x : p_v.x, y > p_v.y ? y : p_v.y); }
	Vector2i mini(int32_t p_s) const { return min(Vector2i(p_s, p_s)); }
	Vector2i maxi(int32_t p_s) const { return max(Vector2i(p_s, p_s)); }

	// Casting one factor makes the multiplication itself 64-bit. With x = 50000 the square is
	// 2500000000, above the int32_t maximum of 2147483647.
	int64_t length_squared() const { return (int64_t)x * x + (int64_t)y * y; }
	double length() const { return Math::sqrt((double)length_squared()); }
	// The subtraction runs in 32 bits before any widening, so each component difference must fit
	// in int32_t.
	int64_t distance_squared_to(const Vector2i &p_to) const { return (p_to - *this).length_squared(); }
	double distance_to(const Vector2i &p_to) const { return (p_to - *this).length(); }

	// The casts avoid integer division: 16 by 9 gives about 1.78 instead of 1.
	real_t aspect() const { return (real_t)x / (real_t)y; }
	Vector2i sign() const { return Vector2i(Math::sign(x), Math::sign(y)); }
	Vector2i abs() const { return Vector2i(Math::abs(x), Math::abs(y)); }
	Vector2i clamp(const Vector2i &p_min, const Vector2i &p_max) const {
		return Vector2i(Math::clamp(x, p_min.x, p_max.x), Math::clamp(y, p_min.y, p_max.y));
	}
	Vector2i clampi(int32_t p_min, int32_t p_max) const { return Vector2i(Math::clamp(x, p_min, p_max), Math::clamp(y, p_min, p_max)); }
	// The detour through double loses nothing on the way in, since a double holds every int32_t
	// value exactly.
	Vector2i snapped(const Vector2i &p_step) const {
		return Vector2i((int32_t)Math::snapped((double)x, (double)p_step.x), (int32_t)Math::snapped((double)y, (double)p_step.y));
	}
	Vector2i snappedi(int32_t p_step) const { return snapped(Vector2i(p_step, p_step)); }

	Vector2i operator+(const Vector2i &p_v) const { return Vector2i(x + p_v.x, y + p_v.y); }
	void operator+=(const Vector2i &p_v) {
		x += p_v.x;
		y += p_v.y;
	}
	Vector2i operator-(const Vector2i &p_v) const { return Vector2i(x - p_v.x, y - p_v.y); }
	void operator-=(const Vector2i &p_v) {
		x -= p_v.x;
		y -= p_v.y;
	}
	Vector2i operator*(const Vector2i &p_v) const { return Vector2i(x * p_v.x, y * p_v.y); }
	Vector2i operator*(int32_t p_s) const { return Vector2i(x * p_s, y * p_s); }
	void operator*=(int32_t p_s) {
		x *= p_s;
		y *= p_s;
	}
	// Integer division and remainder truncate toward zero; a zero divisor gives 0 instead of a crash.
	Vector2i operator/(const Vector2i &p_v) const { return Vector2i(_div(x, p_v.x), _div(y, p_v.y)); }
	Vector2i operator/(int32_t p_s) const { return Vector2i(_div(x, p_s), _div(y, p_s)); }
	void operator/=(int32_t p_s) { *this = *this / p_s; }
	Vector2i operator%(const Vector2i &p_v) const { return Vector2i(_mod(x, p_v.x), _mod(y, p_v.y)); }
	Vector2i operator%(int32_t p_s) const { return Vector2i(_mod(x, p_s), _mod(y, p_s)); }
	void operator%=(int32_t p_s) { *this = *this % p_s; }
	Vector2i operator-() const { return Vector2i(-x, -y); }

	bool operator==(const Vector2i &p_v) const { return x == p_v.x && y == p_v.y; }
	bool operator!=(const Vector2i &p_v) const { return x != p_v.x || y != p_v.y; }
	bool operator<(const Vector2i &p_v) const { return x == p_v.x ? (y < p_v.y) : (x < p_v.x); }
	bool operator>(const Vector2i &p_v) const { return x == p_v.x ? (y > p_v.y) : (x > p_v.x); }
	bool operator<=(const Vector2i &p_v) const { return x == p_v.x ? (y <= p_v.y) : (x < p_v.x); }
	bool operator>=(const Vector2i &p_v) const { return x == p_v.x ? (y >= p_v.y) : (x > p_v.x); }

	// Conversion is implicit in both directions, so in a mixed sum the left operand's class picks
	// the operator: Vector2i + Vector2 yields Vector2i, and the swapped order yields Vector2.
	operator Vector2() const;

	Vector2i() {}
	Vector2i(int32_t p_x, int32_t p_y) {
		x = p_x;
		y = p_y;
	}

private:
	// INT32_MIN / -1 would be 2147483648, which does not fit in int32_t, so that pair gives 0 like
	// a zero divisor does. Otherwise -7 / 2 gives -3.
	static int32_t _div(int32_t p_a, int32_t p_b) { return (p_b == 0 || (p_b == -1 && p_a == INT32_MIN)) ? 0 : p_a / p_b; }
	// Any value divided by -1 leaves remainder 0, so returning it directly is exact and also
	// avoids the overflow of INT32_MIN % -1. The sign follows the dividend: -7 % 2 is -1.
	static int32_t _mod(int32_t p_a, int32_t p_b) { return (p_b == 0 || p_b == -1) ? 0 : p_a % p_b; }
};

_FORCE_INLINE_ Vector2i operator*(int32_t p_scalar, const Vector2i &p_vector) {
	return p_vector * p_scalar;
}
// The scalar is narrowed before multiplying, so it must lie in the int32_t range to keep its
// value.
_FORCE_INLINE_ Vector2i operator*(int64_t p_scalar, const Vector2i &p_vector) {
	return p_vector * (int32_t)p_scalar;
}

typedef Vector2i Size2i;
typedef Vector2i Point2i;

} // namespace godot
