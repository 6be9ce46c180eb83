/*
 * Inverts, rotates, aims and blends 3D transforms made of a basis and an origin, and carries boxes
 * and planes through them in both directions. Points are mapped by the basis first and then moved
 * by the origin, which is why each inversion updates the basis before it recomputes the origin.
 * Boxes come back as axis-aligned bounds of the transformed shape, so they can grow when rotated.
 */
#include <godot_cpp/variant/transform3d.hpp>

#include <godot_cpp/core/error_macros.hpp>

namespace godot {

void Transform3D::invert() {
	// The transpose is the inverse only for an orthonormal basis; affine_invert() covers scale and
	// shear.
	basis.transpose();
	origin = basis.xform(-origin);
}

Transform3D Transform3D::inverse() const {
	Transform3D ret = *this;
	ret.invert();
	return ret;
}

void Transform3D::affine_invert() {
	basis.invert();
	origin = basis.xform(-origin);
}

Transform3D Transform3D::affine_inverse() const {
	Transform3D ret = *this;
	ret.affine_invert();
	return ret;
}

Transform3D Transform3D::rotated(const Vector3 &p_axis, real_t p_angle) const {
	Basis rotation(p_axis, p_angle);
	// Multiplying on the left turns about the parent's axes, so the origin swings too: (1, 0, 0)
	// turned 90° about +Y lands on (0, 0, -1). rotated_local() multiplies on the right and leaves
	// the origin alone.
	return Transform3D(rotation * basis, rotation.xform(origin));
}

Transform3D Transform3D::rotated_local(const Vector3 &p_axis, real_t p_angle) const {
	Basis rotation(p_axis, p_angle);
	return Transform3D(basis * rotation, origin);
}

void Transform3D::set_look_at(const Vector3 &p_eye, const Vector3 &p_target, const Vector3 &p_up, bool p_use_model_front) {
	basis = Basis::looking_at(p_target - p_eye, p_up, p_use_model_front);
	origin = p_eye;
}

Transform3D Transform3D::looking_at(const Vector3 &p_target, const Vector3 &p_up, bool p_use_model_front) const {
	// Without a distance there is no direction to face, so this case reports an error and returns
	// a default transform.
	ERR_FAIL_COND_V_MSG(origin.is_equal_approx(p_target), Transform3D(), "The transform's origin and target can't be equal.");
	Transform3D t = *this;
	t.basis = Basis::looking_at(p_target - origin, p_up, p_use_model_front);
	return t;
}

// Each output axis gathers the smaller and the larger of basis[i][j]·min[j] and
// basis[i][j]·max[j], which bounds all eight transformed corners.
AABB Transform3D::xform(const AABB &p_aabb) const {
	Vector3 min = p_aabb.position;
	Vector3 max = p_aabb.position + p_aabb.size;
	Vector3 tmin = origin;
	Vector3 tmax = origin;
	for (int i = 0; i < 3; i++) {
		for (int j = 0; j < 3; j++) {
			real_t e = basis[i][j] * min[j];
			real_t f = basis[i][j] * max[j];
			// A negative basis entry swaps the ends: with entry -2 and range 1 to 3, e is -2 and f
			// is -6, so f goes to the minimum.
			if (e < f) {
				tmin[i] += e;
				tmax[i] += f;
			} else {
				tmin[i] += f;
				tmax[i] += e;
			}
		}
	}
	return AABB(tmin, tmax - tmin);
}

AABB Transform3D::xform_inv(const AABB &p_aabb) const {
	AABB ret(xform_inv(p_aabb.get_endpoint(0)), Vector3());
	for (int i = 1; i < 8; i++) {
		ret.expand_to(xform_inv(p_aabb.get_endpoint(i)));
	}
	return ret;
}

// Normals go through the inverse transpose so that they stay perpendicular under scaling.
Plane Transform3D::xform(const Plane &p_plane) const {
	Basis inverse_transpose = basis.inverse().transposed();
	// normal * d is a point on the plane; once moved, it yields the new distance along the new
	// normal.
	Vector3 point = xform(p_plane.normal * p_plane.d);
	Vector3 normal = inverse_transpose.xform(p_plane.normal).normalized();
	return Plane(normal, normal.dot(point));
}

Plane Transform3D::xform_inv(const Plane &p_plane) const {
	Transform3D inv = affine_inverse();
	Vector3 point = inv.xform(p_plane.normal * p_plane.d);
	// The inverse transpose of the inverse basis is simply the transpose, so no second inversion
	// is needed.
	Vector3 normal = basis.transposed().xform(p_plane.normal).normalized();
	return Plane(normal, normal.dot(point));
}

Transform3D Transform3D::interpolate_with(const Transform3D &p_transform, real_t p_c) const {
	Vector3 src_scale = basis.get_scale();
	Quaternion src_rot = basis.get_rotation_quaternion();
	Vector3 dst_scale = p_transform.basis.get_scale();
	Quaternion dst_rot = p_transform.basis.get_rotation_quaternion();

	Transform3D interp;
	// Rotation and scale are blended apart, so the axes do not shrink midway as they would if the
	// matrices were averaged.
	interp.basis.set_quaternion_scale(src_rot.slerp(dst_rot, p_c).normalized(), src_scale.lerp(dst_scale, p_c));
	interp.origin = origin.lerp(p_transform.origin, p_c);
	return interp;
}

} // namespace godot
