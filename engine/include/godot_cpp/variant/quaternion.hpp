#pragma once

#include <godot_cpp/core/math.hpp>
#include <godot_cpp/variant/vector3.hpp>

namespace godot {

// A Basis converts to a Quaternion through Basis::operator Quaternion and back through the
// Basis(Quaternion) constructor.
struct _NO_DISCARD_ Quaternion {
	union {
		struct {
			real_t x;
			real_t y;
			real_t z;
			real_t w;
		};
		real_t components[4] = { 0, 0, 0, 1.0 };
	};

	_FORCE_INLINE_ real_t &operator[](int p_idx) { return components[p_idx]; }
	_FORCE_INLINE_ const real_t &operator[](int p_idx) const { return components[p_idx]; }

	_FORCE_INLINE_ real_t length_squared() const { return dot(*this); }
	bool is_equal_approx(const Quaternion &p_quaternion) const {
		return Math::is_equal_approx(x, p_quaternion.x) && Math::is_equal_approx(y, p_quaternion.y) && Math::is_equal_approx(z, p_quaternion.z) && Math::is_equal_approx(w, p_quaternion.w);
	}
	bool is_finite() const { return Math::is_finite(x) && Math::is_finite(y) && Math::is_finite(z) && Math::is_finite(w); }
	real_t length() const { return Math::sqrt(length_squared()); }
	void normalize() { *this /= length(); }
	Quaternion normalized() const { return *this / length(); }
	bool is_normalized() const { return Math::is_equal_approx(length_squared(), (real_t)1, (real_t)UNIT_EPSILON); }
	// The conjugate; the quaternion must be normalised.
	Quaternion inverse() const;
	Quaternion log() const;
	Quaternion exp() const;
	_FORCE_INLINE_ real_t dot(const Quaternion &p_q) const { return x * p_q.x + y * p_q.y + z * p_q.z + w * p_q.w; }
	real_t angle_to(const Quaternion &p_to) const;

	// YXZ order, as Basis::get_euler.
	Vector3 get_euler() const;

	// Both must be normalised; otherwise an error and the identity.
	Quaternion slerp(const Quaternion &p_to, real_t p_weight) const;
	Quaternion slerpni(const Quaternion &p_to, real_t p_weight) const;

	Vector3 get_axis() const;
	real_t get_angle() const;

	_FORCE_INLINE_ void get_axis_angle(Vector3 &r_axis, real_t &r_angle) const {
		r_angle = 2 * Math::acos(w);
		real_t r = ((real_t)1) / Math::sqrt(1 - w * w);
		r_axis.x = x * r;
		r_axis.y = y * r;
		r_axis.z = z * r;
	}

	void operator*=(const Quaternion &p_q) {
		real_t xx = w * p_q.x + x * p_q.w + y * p_q.z - z * p_q.y;
		real_t yy = w * p_q.y + y * p_q.w + z * p_q.x - x * p_q.z;
		real_t zz = w * p_q.z + z * p_q.w + x * p_q.y - y * p_q.x;
		w = w * p_q.w - x * p_q.x - y * p_q.y - z * p_q.z;
		x = xx;
		y = yy;
		z = zz;
	}
	Quaternion operator*(const Quaternion &p_q) const {
		Quaternion r = *this;
		r *= p_q;
		return r;
	}

	// Rotates the vector; the quaternion must be normalised.
	Vector3 xform(const Vector3 &p_v) const;
	Vector3 xform_inv(const Vector3 &p_v) const { return inverse().xform(p_v); }

	void operator+=(const Quaternion &p_q) {
		x += p_q.x;
		y += p_q.y;
		z += p_q.z;
		w += p_q.w;
	}
	void operator-=(const Quaternion &p_q) {
		x -= p_q.x;
		y -= p_q.y;
		z -= p_q.z;
		w -= p_q.w;
	}
	void operator*=(real_t p_s) {
		x *= p_s;
		y *= p_s;
		z *= p_s;
		w *= p_s;
	}
	void operator/=(real_t p_s) { *this *= 1.0f / p_s; }
	Quaternion operator+(const Quaternion &p_q) const { return Quaternion(x + p_q.x, y + p_q.y, z + p_q.z, w + p_q.w); }
	Quaternion operator-(const Quaternion &p_q) const { return Quaternion(x - p_q.x, y - p_q.y, z - p_q.z, w - p_q.w); }
	Quaternion operator-() const { return Quaternion(-x, -y, -z, -w); }
	Quaternion operator*(real_t p_s) const { return Quaternion(x * p_s, y * p_s, z * p_s, w * p_s); }
	Quaternion operator/(real_t p_s) const { return *this * (1.0f / p_s); }

	bool operator==(const Quaternion &p_q) const { return x == p_q.x && y == p_q.y && z == p_q.z && w == p_q.w; }
	bool operator!=(const Quaternion &p_q) const { return !(*this == p_q); }

	Quaternion() {}
	Quaternion(real_t p_x, real_t p_y, real_t p_z, real_t p_w) {
		x = p_x;
		y = p_y;
		z = p_z;
		w = p_w;
	}
	// The axis must be normalised; otherwise an error and the identity.
	Quaternion(const Vector3 &p_axis, real_t p_angle);
	// Shortest arc from one direction to another; the inputs need not be normalised but must not
	// be zero. Nearly opposite directions give a half turn about some perpendicular axis.
	Quaternion(const Vector3 &p_v0, const Vector3 &p_v1);
	Quaternion(const Quaternion &) = default;
	// As the binding layer declares it: an assignment is no value.
	void operator=(const Quaternion &p_q) {
		x = p_q.x;
		y = p_q.y;
		z = p_q.z;
		w = p_q.w;
	}

	STANDIN_INTERNAL()
	// YXZ order, as Basis::from_euler.
	static Quaternion from_euler(const Vector3 &p_euler);
	Vector3 operator*(const Vector3 &p_v) const { return xform(p_v); }
};

_FORCE_INLINE_ Quaternion operator*(real_t p_real, const Quaternion &p_quaternion) {
	return p_quaternion * p_real;
}

} // namespace godot
