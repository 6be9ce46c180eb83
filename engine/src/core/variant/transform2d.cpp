/*
 * Inverts, decomposes, rebuilds and blends 2D affine transforms, with the X and Y axes in
 * columns[0] and columns[1] and the origin in columns[2]. The const variants of the in-place
 * methods copy the transform, change the copy and return it. Rotation, scale and skew have no
 * storage of their own but are derived from the two axes, so code that overwrites the axes must
 * first read whatever it means to keep.
 */
#include <godot_cpp/variant/transform2d.hpp>

#include <godot_cpp/core/error_macros.hpp>

namespace godot {

// Transposing the axes equals inverting them only while they are orthonormal; scaled or skewed
// transforms need affine_invert().
void Transform2D::invert() {
	real_t tmp = columns[0][1];
	columns[0][1] = columns[1][0];
	columns[1][0] = tmp;
	// Must follow the swap, as it needs the inverted axes: a 90° turn with origin (1, 0) ends with
	// origin (0, 1).
	columns[2] = basis_xform(-columns[2]);
}

Transform2D Transform2D::inverse() const {
	Transform2D inv = *this;
	inv.invert();
	return inv;
}

void Transform2D::affine_invert() {
	real_t det = determinant();
	ERR_FAIL_COND_MSG(det == 0, "The transform is singular and cannot be inverted.");
	real_t idet = 1.0f / det;
	// [a c; b d]⁻¹ = [d -c; -b a] / det
	real_t tmp = columns[0][0];
	columns[0][0] = columns[1][1];
	columns[1][1] = tmp;
	// Axes (2, 0) and (0, 4) with origin (6, 8) have det 8, so the swapped diagonal 4, 2 becomes
	// 0.5, 0.25 and the origin (-3, -2).
	columns[0] *= Vector2(idet, -idet);
	columns[1] *= Vector2(-idet, idet);
	columns[2] = basis_xform(-columns[2]);
}

Transform2D Transform2D::affine_inverse() const {
	Transform2D inv = *this;
	inv.affine_invert();
	return inv;
}

void Transform2D::set_rotation(real_t p_rot) {
	// Read before the axes are overwritten below, since the scale exists only as their lengths.
	Vector2 scale = get_scale();
	real_t cr = Math::cos(p_rot);
	real_t sr = Math::sin(p_rot);
	columns[0][0] = cr;
	columns[0][1] = sr;
	columns[1][0] = -sr;
	columns[1][1] = cr;
	set_scale(scale);
}

real_t Transform2D::get_skew() const {
	real_t det = determinant();
	// Perpendicular axes give acos(0) - π/2 = 0; X (1, 0) with Y (1, 1) gives π/4 - π/2 = -π/4.
	// The determinant's sign cancels a mirrored Y.
	return Math::acos(columns[0].normalized().dot(Math::sign(det) * columns[1].normalized())) - (real_t)Math_PI * 0.5f;
}

void Transform2D::set_skew(real_t p_angle) {
	real_t det = determinant();
	columns[1] = Math::sign(det) * columns[0].rotated((real_t)Math_PI * 0.5f + p_angle).normalized() * columns[1].length();
}

void Transform2D::set_rotation_and_scale(real_t p_rot, const Vector2 &p_scale) {
	columns[0][0] = Math::cos(p_rot) * p_scale.x;
	columns[1][1] = Math::cos(p_rot) * p_scale.y;
	columns[1][0] = -Math::sin(p_rot) * p_scale.y;
	columns[0][1] = Math::sin(p_rot) * p_scale.x;
}

void Transform2D::set_rotation_scale_and_skew(real_t p_rot, const Vector2 &p_scale, real_t p_skew) {
	columns[0][0] = Math::cos(p_rot) * p_scale.x;
	columns[1][1] = Math::cos(p_rot + p_skew) * p_scale.y;
	columns[1][0] = -Math::sin(p_rot + p_skew) * p_scale.y;
	columns[0][1] = Math::sin(p_rot) * p_scale.x;
}

void Transform2D::orthonormalize() {
	Vector2 x = columns[0];
	Vector2 y = columns[1];
	x.normalize();
	// The projection formula needs x at unit length already. X keeps its direction and Y gives
	// way: (2, 0), (1, 1) become (1, 0), (0, 1).
	y = y - x * x.dot(y);
	y.normalize();
	columns[0] = x;
	columns[1] = y;
}

Transform2D Transform2D::orthonormalized() const {
	Transform2D t = *this;
	t.orthonormalize();
	return t;
}

bool Transform2D::is_conformal() const {
	if (Math::is_equal_approx(columns[0][0], columns[1][1]) && Math::is_equal_approx(columns[0][1], -columns[1][0])) {
		return true;
	}
	// The mirrored case: axes (a, b) and (b, -a) also keep angles.
	return Math::is_equal_approx(columns[0][0], -columns[1][1]) && Math::is_equal_approx(columns[0][1], columns[1][0]);
}

// Keeps the origin and scale and turns +X toward the target.
Transform2D Transform2D::looking_at(const Vector2 &p_target) const {
	Transform2D ret(get_rotation(), get_origin());
	// The inverse divides by the scale, so the next line multiplies it back before taking the
	// angle: with scale (2, 1), target (2, 2) becomes (1, 2), then (2, 2), which is 45°.
	Vector2 target_position = affine_inverse().xform(p_target);
	ret.set_rotation(ret.get_rotation() + (target_position * get_scale()).angle());
	return ret;
}

Transform2D Transform2D::interpolate_with(const Transform2D &p_transform, real_t p_c) const {
	// Blending the parts rather than the columns keeps the axes from collapsing, as they would
	// halfway through a 180° turn.
	return Transform2D(Math::lerp_angle(get_rotation(), p_transform.get_rotation(), p_c),
			get_scale().lerp(p_transform.get_scale(), p_c),
			Math::lerp_angle(get_skew(), p_transform.get_skew(), p_c),
			get_origin().lerp(p_transform.get_origin(), p_c));
}

Rect2 Transform2D::xform(const Rect2 &p_rect) const {
	Vector2 x = columns[0] * p_rect.size.x;
	Vector2 y = columns[1] * p_rect.size.y;
	Vector2 pos = xform(p_rect.position);
	Rect2 new_rect(pos, Vector2());
	new_rect.expand_to(pos + x);
	new_rect.expand_to(pos + y);
	new_rect.expand_to(pos + x + y);
	return new_rect;
}

Rect2 Transform2D::xform_inv(const Rect2 &p_rect) const {
	Vector2 ends[4] = {
		xform_inv(p_rect.position),
		xform_inv(Vector2(p_rect.position.x, p_rect.position.y + p_rect.size.y)),
		xform_inv(Vector2(p_rect.position.x + p_rect.size.x, p_rect.position.y + p_rect.size.y)),
		xform_inv(Vector2(p_rect.position.x + p_rect.size.x, p_rect.position.y)),
	};
	// Starts from a real corner, because an empty default rectangle would pull (0, 0) into the
	// bounds.
	Rect2 new_rect(ends[0], Vector2());
	for (int i = 1; i < 4; i++) {
		new_rect.expand_to(ends[i]);
	}
	return new_rect;
}

Transform2D::Transform2D(real_t p_rot, const Vector2 &p_pos) {
	real_t cr = Math::cos(p_rot);
	real_t sr = Math::sin(p_rot);
	columns[0][0] = cr;
	columns[0][1] = sr;
	columns[1][0] = -sr;
	columns[1][1] = cr;
	columns[2] = p_pos;
}

Transform2D::Transform2D(real_t p_rot, const Vector2 &p_scale, real_t p_skew, const Vector2 &p_pos) {
	set_rotation_scale_and_skew(p_rot, p_scale, p_skew);
	columns[2] = p_pos;
}

} // namespace godot
