/*
 * Builds, interpolates and applies rotations held as quaternions whose vector part is axis times
 * sin(angle / 2) and whose w is cos(angle / 2). inverse, slerp, xform and get_euler rely on unit
 * length: they report an error for other input and return a fallback, which is the default value
 * or, in xform, the vector passed in. log and exp go through get_axis, get_angle and the
 * axis-angle constructor, so a change to the half-angle convention must reach all of them
 * together.
 */
#include <godot_cpp/variant/basis.hpp>
#include <godot_cpp/variant/quaternion.hpp>

#include <godot_cpp/core/error_macros.hpp>

namespace godot {

Quaternion Quaternion::inverse() const {
	ERR_FAIL_COND_V_MSG(!is_normalized(), Quaternion(), "The quaternion must be normalized.");
	// Negating the vector part gives the inverse only at length 1; otherwise the result would also
	// need dividing by the squared length.
	return Quaternion(-x, -y, -z, w);
}

Quaternion Quaternion::log() const {
	// The length of v is the full angle, not half of it, which is what exp reads back as theta.
	Vector3 v = get_axis() * get_angle();
	return Quaternion(v.x, v.y, v.z, 0);
}

Quaternion Quaternion::exp() const {
	Vector3 v(x, y, z);
	real_t theta = v.length();
	v = v.normalized();
	// A zero vector has no direction to use as an axis, so a negligible rotation becomes the
	// identity.
	if (theta < (real_t)CMP_EPSILON || !v.is_normalized()) {
		return Quaternion(0, 0, 0, 1);
	}
	return Quaternion(v, theta);
}

real_t Quaternion::angle_to(const Quaternion &p_to) const {
	real_t d = dot(p_to);
	// 2d² - 1 turns the cosine of the half angle into that of the full angle, and squaring makes q
	// and -q count as equal. With d = 0.7071 it is about 0, so the angle is 90 degrees. The clamp
	// keeps rounding from pushing acos out of its domain.
	return Math::acos(Math::clamp(d * d * 2 - 1, -1.0f, 1.0f));
}

Vector3 Quaternion::get_euler() const {
	ERR_FAIL_COND_V_MSG(!is_normalized(), Vector3(0, 0, 0), "The quaternion must be normalized.");
	return Basis(*this).get_euler(EULER_ORDER_YXZ);
}

Quaternion Quaternion::from_euler(const Vector3 &p_euler) {
	real_t half_y = p_euler.y * 0.5f;
	real_t half_x = p_euler.x * 0.5f;
	real_t half_z = p_euler.z * 0.5f;
	Quaternion qy(0, Math::sin(half_y), 0, Math::cos(half_y));
	Quaternion qx(Math::sin(half_x), 0, 0, Math::cos(half_x));
	Quaternion qz(0, 0, Math::sin(half_z), Math::cos(half_z));
	// The product order has to match the YXZ order that get_euler asks for, or the two would not
	// round-trip.
	return qy * qx * qz;
}

Quaternion Quaternion::slerp(const Quaternion &p_to, real_t p_weight) const {
	ERR_FAIL_COND_V_MSG(!is_normalized(), Quaternion(), "The start quaternion must be normalized.");
	ERR_FAIL_COND_V_MSG(!p_to.is_normalized(), Quaternion(), "The end quaternion must be normalized.");
	// q and -q are the same rotation: go the short way round.
	real_t cosom = dot(p_to);
	Quaternion to1 = p_to;
	if (cosom < 0.0f) {
		cosom = -cosom;
		to1 = -p_to;
	}
	real_t scale0;
	real_t scale1;
	if ((1.0f - cosom) > (real_t)CMP_EPSILON) {
		real_t omega = Math::acos(cosom);
		real_t sinom = Math::sin(omega);
		scale0 = Math::sin((1.0f - p_weight) * omega) / sinom;
		scale1 = Math::sin(p_weight * omega) / sinom;
	} else {
		// Nearly the same rotation: lerp avoids dividing by a vanishing sine.
		scale0 = 1.0f - p_weight;
		scale1 = p_weight;
	}
	return Quaternion(scale0 * x + scale1 * to1.x, scale0 * y + scale1 * to1.y, scale0 * z + scale1 * to1.z, scale0 * w + scale1 * to1.w);
}

// Slerp without taking the shorter way.
Quaternion Quaternion::slerpni(const Quaternion &p_to, real_t p_weight) const {
	ERR_FAIL_COND_V_MSG(!is_normalized(), Quaternion(), "The start quaternion must be normalized.");
	ERR_FAIL_COND_V_MSG(!p_to.is_normalized(), Quaternion(), "The end quaternion must be normalized.");
	real_t d = dot(p_to);
	// Near 1 or -1 the sine below vanishes, so the start is returned whatever the weight.
	if (Math::abs(d) > 0.9999f) {
		return *this;
	}
	real_t theta = Math::acos(d);
	real_t sin_t = 1.0f / Math::sin(theta);
	real_t new_factor = Math::sin(p_weight * theta) * sin_t;
	real_t inv_factor = Math::sin((1.0f - p_weight) * theta) * sin_t;
	return Quaternion(inv_factor * x + new_factor * p_to.x, inv_factor * y + new_factor * p_to.y, inv_factor * z + new_factor * p_to.z, inv_factor * w + new_factor * p_to.w);
}

Vector3 Quaternion::get_axis() const {
	// sqrt(1 - w²) is sin(angle / 2); close to no rotation it approaches zero, so the raw vector
	// part is returned undivided.
	if (Math::abs(w) > 1.0f - (real_t)CMP_EPSILON) {
		return Vector3(x, y, z);
	}
	real_t r = 1.0f / Math::sqrt(1.0f - w * w);
	return Vector3(x * r, y * r, z * r);
}

real_t Quaternion::get_angle() const {
	return 2.0f * Math::acos(w);
}

Vector3 Quaternion::xform(const Vector3 &p_v) const {
	ERR_FAIL_COND_V_MSG(!is_normalized(), p_v, "The quaternion must be normalized.");
	// v + 2w(u × v) + 2u × (u × v), with u the vector part.
	Vector3 u(x, y, z);
	Vector3 uv = u.cross(p_v);
	return p_v + ((uv * w) + u.cross(uv)) * 2.0f;
}

Quaternion::Quaternion(const Vector3 &p_axis, real_t p_angle) {
	ERR_FAIL_COND_MSG(!p_axis.is_normalized(), "The axis Vector3 must be normalized.");
	real_t d = p_axis.length();
	real_t sin_angle = Math::sin(p_angle * 0.5f);
	real_t cos_angle = Math::cos(p_angle * 0.5f);
	// Dividing by the length removes the small error that the normalized check tolerates.
	real_t s = sin_angle / d;
	x = p_axis.x * s;
	y = p_axis.y * s;
	z = p_axis.z * s;
	w = cos_angle;
}

Quaternion::Quaternion(const Vector3 &p_v0, const Vector3 &p_v1) {
	ERR_FAIL_COND_MSG(p_v0.is_zero_approx() || p_v1.is_zero_approx(), "The vectors must not be zero.");
	const real_t almost_one = 1.0f - (real_t)CMP_EPSILON;
	Vector3 n0 = p_v0.normalized();
	Vector3 n1 = p_v1.normalized();
	real_t d = n0.dot(n1);
	if (Math::abs(d) > almost_one) {
		if (d >= 0) {
			return; // Same direction: the identity.
		}
		// Opposite: any perpendicular axis will do for the half turn.
		Vector3 axis = n0.get_any_perpendicular();
		x = axis.x;
		y = axis.y;
		z = axis.z;
		w = 0;
	} else {
		// q = (n0 × n1, 1 + n0·n1) normalised; |n0 × n1|² + (1 + d)² = 2(1 + d) = s².
		Vector3 c = n0.cross(n1);
		// For perpendicular inputs d = 0, so s = 1.414, the vector part has length 0.7071 and w =
		// 0.7071: a 90 degree turn.
		real_t s = Math::sqrt((1.0f + d) * 2.0f);
		real_t rs = 1.0f / s;
		x = c.x * rs;
		y = c.y * rs;
		z = c.z * rs;
		w = s * 0.5f;
	}
}

} // namespace godot
