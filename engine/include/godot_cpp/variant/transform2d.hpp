/*
 * Holds a 2D affine map as two basis axes and an origin, and offers ways to build, compose, apply
 * and undo it. A point goes through xform, which weighs the axes by the point's coordinates and
 * adds the origin; the basis_xform variants leave the origin out, as directions need. In a * b, b
 * is applied first. The scaled, translated and rotated copies come in two forms: the plain one
 * works along the parent's axes, the _local one along the transform's own.
 */
#pragma once

#include <godot_cpp/core/math.hpp>
#include <godot_cpp/variant/rect2.hpp>
#include <godot_cpp/variant/vector2.hpp>

namespace godot {

// columns[0] and columns[1] are the x and y axes, columns[2] the origin.
struct _NO_DISCARD_ Transform2D {
	Vector2 columns[3] = {
		Vector2(1, 0),
		Vector2(0, 1),
		Vector2(0, 0),
	};

	// The basis is stored by columns, so a row has to be gathered across both: this is row 0 times
	// the vector, tdoty is row 1.
	_FORCE_INLINE_ real_t tdotx(const Vector2 &p_v) const { return columns[0][0] * p_v.x + columns[1][0] * p_v.y; }
	_FORCE_INLINE_ real_t tdoty(const Vector2 &p_v) const { return columns[0][1] * p_v.x + columns[1][1] * p_v.y; }

	_FORCE_INLINE_ const Vector2 &operator[](int p_idx) const { return columns[p_idx]; }
	_FORCE_INLINE_ Vector2 &operator[](int p_idx) { return columns[p_idx]; }

	// For an orthonormal basis only.
	void invert();
	Transform2D inverse() const;
	void affine_invert();
	Transform2D affine_inverse() const;

	void set_rotation(real_t p_rot);
	// Reads the x axis alone, so its length and the y axis play no part: an x axis of (0, 2) gives
	// atan2(2, 0), a quarter turn.
	real_t get_rotation() const { return Math::atan2(columns[0].y, columns[0].x); }
	real_t get_skew() const;
	void set_skew(real_t p_angle);
	void set_rotation_and_scale(real_t p_rot, const Vector2 &p_scale);
	void set_rotation_scale_and_skew(real_t p_rot, const Vector2 &p_scale, real_t p_skew);
	// Multiplying from the left turns the origin about the parent's zero point as well.
	void rotate(real_t p_angle) { *this = Transform2D(p_angle, Vector2()) * (*this); }

	void scale(const Vector2 &p_scale) {
		scale_basis(p_scale);
		columns[2] *= p_scale;
	}
	// Scales rows, not columns, which stretches along the parent's axes. Axes (0, 1) and (-1, 0)
	// scaled by (2, 3) become (0, 3) and (-2, 0); scaled_local would give (0, 2) and (-3, 0).
	void scale_basis(const Vector2 &p_scale) {
		columns[0][0] *= p_scale.x;
		columns[0][1] *= p_scale.y;
		columns[1][0] *= p_scale.x;
		columns[1][1] *= p_scale.y;
	}
	void translate_local(real_t p_tx, real_t p_ty) { translate_local(Vector2(p_tx, p_ty)); }
	// The offset is measured along the transform's own axes: with an x axis of (0, 2), moving by
	// (1, 0) adds (0, 2) to the origin.
	void translate_local(const Vector2 &p_translation) { columns[2] += basis_xform(p_translation); }

	// The y length is negated for a negative determinant.
	Vector2 get_scale() const {
		// For axes (1, 0) and (0, -2) the determinant is -2, so the result is (1, -2).
		real_t det_sign = Math::sign(determinant());
		return Vector2(columns[0].length(), det_sign * columns[1].length());
	}
	void set_scale(const Vector2 &p_scale) {
		// Normalizing first drops the old lengths, so the scale is replaced, not multiplied as in
		// scale_basis.
		columns[0].normalize();
		columns[1].normalize();
		columns[0] *= p_scale.x;
		columns[1] *= p_scale.y;
	}

	_FORCE_INLINE_ const Vector2 &get_origin() const { return columns[2]; }
	_FORCE_INLINE_ void set_origin(const Vector2 &p_origin) { columns[2] = p_origin; }

	Transform2D basis_scaled(const Vector2 &p_scale) const {
		Transform2D t = *this;
		t.scale_basis(p_scale);
		return t;
	}
	Transform2D scaled(const Vector2 &p_scale) const {
		Transform2D t = *this;
		t.scale(p_scale);
		return t;
	}
	Transform2D scaled_local(const Vector2 &p_scale) const { return Transform2D(columns[0] * p_scale.x, columns[1] * p_scale.y, columns[2]); }
	Transform2D translated(const Vector2 &p_offset) const { return Transform2D(columns[0], columns[1], columns[2] + p_offset); }
	Transform2D translated_local(const Vector2 &p_offset) const { return Transform2D(columns[0], columns[1], columns[2] + basis_xform(p_offset)); }
	Transform2D rotated(real_t p_angle) const { return Transform2D(p_angle, Vector2()) * (*this); }
	// The right-hand factor has a zero origin, so the product keeps this transform's origin.
	Transform2D rotated_local(real_t p_angle) const { return (*this) * Transform2D(p_angle, Vector2()); }
	Transform2D untranslated() const { return Transform2D(columns[0], columns[1], Vector2()); }

	void orthonormalize();
	Transform2D orthonormalized() const;
	bool is_equal_approx(const Transform2D &p_transform) const {
		return columns[0].is_equal_approx(p_transform.columns[0]) && columns[1].is_equal_approx(p_transform.columns[1]) && columns[2].is_equal_approx(p_transform.columns[2]);
	}
	bool is_finite() const { return columns[0].is_finite() && columns[1].is_finite() && columns[2].is_finite(); }

	Transform2D looking_at(const Vector2 &p_target) const;

	bool operator==(const Transform2D &p_transform) const {
		return columns[0] == p_transform.columns[0] && columns[1] == p_transform.columns[1] && columns[2] == p_transform.columns[2];
	}
	bool operator!=(const Transform2D &p_transform) const { return !(*this == p_transform); }

	void operator*=(const Transform2D &p_transform) {
		// The origin goes first because xform needs the old basis. The new axes wait in x and y
		// for the same reason: tdotx and tdoty read both columns.
		columns[2] = xform(p_transform.columns[2]);
		Vector2 x(tdotx(p_transform.columns[0]), tdoty(p_transform.columns[0]));
		Vector2 y(tdotx(p_transform.columns[1]), tdoty(p_transform.columns[1]));
		columns[0] = x;
		columns[1] = y;
	}
	Transform2D operator*(const Transform2D &p_transform) const {
		Transform2D t = *this;
		t *= p_transform;
		return t;
	}
	void operator*=(real_t p_val) {
		columns[0] *= p_val;
		columns[1] *= p_val;
		columns[2] *= p_val;
	}
	Transform2D operator*(real_t p_val) const {
		Transform2D t = *this;
		t *= p_val;
		return t;
	}

	Transform2D interpolate_with(const Transform2D &p_transform, real_t p_c) const;

	_FORCE_INLINE_ Vector2 basis_xform(const Vector2 &p_vec) const { return Vector2(tdotx(p_vec), tdoty(p_vec)); }
	// Multiplies by the transpose, which undoes basis_xform only for an orthonormal basis. With
	// axes (2, 0) and (0, 1), (1, 0) maps to (2, 0) and comes back as (4, 0).
	_FORCE_INLINE_ Vector2 basis_xform_inv(const Vector2 &p_vec) const { return Vector2(columns[0].dot(p_vec), columns[1].dot(p_vec)); }
	_FORCE_INLINE_ Vector2 xform(const Vector2 &p_vec) const { return Vector2(tdotx(p_vec), tdoty(p_vec)) + columns[2]; }
	_FORCE_INLINE_ Vector2 xform_inv(const Vector2 &p_vec) const {
		// The origin was added last in xform, so it comes off first.
		Vector2 v = p_vec - columns[2];
		return Vector2(columns[0].dot(v), columns[1].dot(v));
	}
	Rect2 xform(const Rect2 &p_rect) const;
	Rect2 xform_inv(const Rect2 &p_rect) const;

	// Values come axis by axis, not row by row: p_xx and p_xy are the x axis, so a quarter turn is
	// 0, 1, -1, 0, 0, 0.
	Transform2D(real_t p_xx, real_t p_xy, real_t p_yx, real_t p_yy, real_t p_ox, real_t p_oy) {
		columns[0] = Vector2(p_xx, p_xy);
		columns[1] = Vector2(p_yx, p_yy);
		columns[2] = Vector2(p_ox, p_oy);
	}
	Transform2D(const Vector2 &p_x, const Vector2 &p_y, const Vector2 &p_origin) {
		columns[0] = p_x;
		columns[1] = p_y;
		columns[2] = p_origin;
	}
	Transform2D(real_t p_rot, const Vector2 &p_pos);
	Transform2D(real_t p_rot, const Vector2 &p_scale, real_t p_skew, const Vector2 &p_pos);
	Transform2D() {}

	STANDIN_INTERNAL()
	real_t determinant() const { return columns[0].x * columns[1].y - columns[0].y * columns[1].x; }
	bool is_conformal() const;
	void operator/=(real_t p_val) {
		columns[0] /= p_val;
		columns[1] /= p_val;
		columns[2] /= p_val;
	}
	Transform2D operator/(real_t p_val) const {
		Transform2D t = *this;
		t /= p_val;
		return t;
	}
	Vector2 operator*(const Vector2 &p_vector) const { return xform(p_vector); }
};

} // namespace godot
