#pragma once

#include <godot_cpp/core/math.hpp>
#include <godot_cpp/variant/aabb.hpp>
#include <godot_cpp/variant/basis.hpp>
#include <godot_cpp/variant/plane.hpp>
#include <godot_cpp/variant/vector3.hpp>

namespace godot {

// xform(p) = basis·p + origin; a * b applies b first (parent * child gives the child's global).
struct _NO_DISCARD_ Transform3D {
	Basis basis;
	Vector3 origin;

	// For an orthonormal basis only (uses the transpose).
	void invert();
	Transform3D inverse() const;
	// Any invertible basis.
	void affine_invert();
	Transform3D affine_inverse() const;

	// Rotation in the parent frame: the origin turns too.
	Transform3D rotated(const Vector3 &p_axis, real_t p_angle) const;
	// Rotation about the transform's own axes: the origin stays.
	Transform3D rotated_local(const Vector3 &p_axis, real_t p_angle) const;
	void rotate(const Vector3 &p_axis, real_t p_angle) { *this = rotated(p_axis, p_angle); }
	void rotate_basis(const Vector3 &p_axis, real_t p_angle) { basis.rotate(p_axis, p_angle); }

	// Scales along the parent's axes, origin included.
	void scale(const Vector3 &p_scale) {
		basis.scale(p_scale);
		origin *= p_scale;
	}
	Transform3D scaled(const Vector3 &p_scale) const { return Transform3D(basis.scaled(p_scale), origin * p_scale); }
	// Scales the transform's own axes; the origin stays.
	Transform3D scaled_local(const Vector3 &p_scale) const { return Transform3D(basis.scaled_local(p_scale), origin); }
	void scale_basis(const Vector3 &p_scale) { basis.scale(p_scale); }

	void translate_local(real_t p_tx, real_t p_ty, real_t p_tz) { translate_local(Vector3(p_tx, p_ty, p_tz)); }
	void translate_local(const Vector3 &p_translation) { origin += basis.xform(p_translation); }
	// origin + offset.
	Transform3D translated(const Vector3 &p_translation) const { return Transform3D(basis, origin + p_translation); }
	// origin + basis·offset.
	Transform3D translated_local(const Vector3 &p_translation) const { return Transform3D(basis, origin + basis.xform(p_translation)); }

	const Basis &get_basis() const { return basis; }
	void set_basis(const Basis &p_basis) { basis = p_basis; }
	const Vector3 &get_origin() const { return origin; }
	void set_origin(const Vector3 &p_origin) { origin = p_origin; }

	void orthonormalize() { basis.orthonormalize(); }
	Transform3D orthonormalized() const { return Transform3D(basis.orthonormalized(), origin); }
	void orthogonalize() { basis.orthogonalize(); }
	Transform3D orthogonalized() const { return Transform3D(basis.orthogonalized(), origin); }

	bool is_equal_approx(const Transform3D &p_transform) const { return basis.is_equal_approx(p_transform.basis) && origin.is_equal_approx(p_transform.origin); }
	bool is_finite() const { return basis.is_finite() && origin.is_finite(); }

	bool operator==(const Transform3D &p_transform) const { return basis == p_transform.basis && origin == p_transform.origin; }
	bool operator!=(const Transform3D &p_transform) const { return !(*this == p_transform); }

	_FORCE_INLINE_ Vector3 xform(const Vector3 &p_vector) const {
		return Vector3(basis[0].dot(p_vector) + origin.x, basis[1].dot(p_vector) + origin.y, basis[2].dot(p_vector) + origin.z);
	}
	AABB xform(const AABB &p_aabb) const;
	Plane xform(const Plane &p_plane) const;
	// basisᵀ·(p - origin): the inverse for an orthonormal basis.
	_FORCE_INLINE_ Vector3 xform_inv(const Vector3 &p_vector) const { return basis.xform_inv(p_vector - origin); }
	AABB xform_inv(const AABB &p_aabb) const;
	Plane xform_inv(const Plane &p_plane) const;

	void operator*=(const Transform3D &p_transform) {
		origin = xform(p_transform.origin);
		basis *= p_transform.basis;
	}
	Transform3D operator*(const Transform3D &p_transform) const {
		Transform3D t = *this;
		t *= p_transform;
		return t;
	}
	void operator*=(real_t p_val) {
		origin *= p_val;
		basis *= p_val;
	}
	Transform3D operator*(real_t p_val) const {
		Transform3D ret = *this;
		ret *= p_val;
		return ret;
	}

	// Scale, rotation and origin interpolated separately (slerp for the rotation).
	Transform3D interpolate_with(const Transform3D &p_transform, real_t p_c) const;

	_FORCE_INLINE_ Transform3D inverse_xform(const Transform3D &p_t) const {
		Vector3 v = p_t.origin - origin;
		return Transform3D(basis.transpose_xform(p_t.basis), basis.xform(v));
	}

	void set(real_t p_xx, real_t p_xy, real_t p_xz, real_t p_yx, real_t p_yy, real_t p_yz, real_t p_zx, real_t p_zy, real_t p_zz, real_t p_tx, real_t p_ty, real_t p_tz) {
		basis.set(p_xx, p_xy, p_xz, p_yx, p_yy, p_yz, p_zx, p_zy, p_zz);
		origin = Vector3(p_tx, p_ty, p_tz);
	}

	Transform3D() {}
	Transform3D(const Basis &p_basis, const Vector3 &p_origin = Vector3())
			: basis(p_basis), origin(p_origin) {}
	// Basis columns, then the origin.
	Transform3D(const Vector3 &p_x, const Vector3 &p_y, const Vector3 &p_z, const Vector3 &p_origin)
			: origin(p_origin) {
		basis.set_columns(p_x, p_y, p_z);
	}
	// Basis rows, then the origin.
	Transform3D(real_t p_xx, real_t p_xy, real_t p_xz, real_t p_yx, real_t p_yy, real_t p_yz, real_t p_zx, real_t p_zy, real_t p_zz, real_t p_ox, real_t p_oy, real_t p_oz) {
		set(p_xx, p_xy, p_xz, p_yx, p_yy, p_yz, p_zx, p_zy, p_zz, p_ox, p_oy, p_oz);
	}

	void set_look_at(const Vector3 &p_eye, const Vector3 &p_target, const Vector3 &p_up = Vector3(0, 1, 0)) { set_look_at(p_eye, p_target, p_up, false); }
	// Keeps the origin, drops scale; the target must differ from the origin.
	Transform3D looking_at(const Vector3 &p_target, const Vector3 &p_up = Vector3(0, 1, 0)) const { return looking_at(p_target, p_up, false); }

	STANDIN_INTERNAL()
	Vector3 operator*(const Vector3 &p_vector) const { return xform(p_vector); }
	void set_look_at(const Vector3 &p_eye, const Vector3 &p_target, const Vector3 &p_up, bool p_use_model_front);
	// With p_use_model_front, +Z faces the target instead of -Z.
	Transform3D looking_at(const Vector3 &p_target, const Vector3 &p_up, bool p_use_model_front) const;
};

} // namespace godot
