#pragma once

#include <godot_cpp/core/math.hpp>
#include <godot_cpp/variant/plane.hpp>
#include <godot_cpp/variant/transform3d.hpp>
#include <godot_cpp/variant/vector2.hpp>
#include <godot_cpp/variant/vector3.hpp>
#include <godot_cpp/variant/vector4.hpp>

namespace godot {

// A 4x4 matrix stored as columns, in the OpenGL convention: the camera looks down -Z and clip
// space z runs from -1 on the near plane to +1 on the far plane.
struct _NO_DISCARD_ Projection {
	enum Planes {
		PLANE_NEAR,
		PLANE_FAR,
		PLANE_LEFT,
		PLANE_TOP,
		PLANE_RIGHT,
		PLANE_BOTTOM,
	};

	Vector4 columns[4] = {
		Vector4(1, 0, 0, 0),
		Vector4(0, 1, 0, 0),
		Vector4(0, 0, 1, 0),
		Vector4(0, 0, 0, 1),
	};

	_FORCE_INLINE_ const Vector4 &operator[](int p_axis) const { return columns[p_axis]; }
	_FORCE_INLINE_ Vector4 &operator[](int p_axis) { return columns[p_axis]; }

	real_t determinant() const;
	void set_identity();
	void set_zero();

	// The vertical field of view in degrees; with p_flip_fov it is horizontal instead.
	// Nothing changes when the depth range, the angle or the aspect is zero.
	void set_perspective(real_t p_fovy_degrees, real_t p_aspect, real_t p_z_near, real_t p_z_far, bool p_flip_fov = false);
	void set_orthogonal(real_t p_left, real_t p_right, real_t p_bottom, real_t p_top, real_t p_znear, real_t p_zfar);
	// p_size is the height (the width with p_flip_fov).
	void set_orthogonal(real_t p_size, real_t p_aspect, real_t p_znear, real_t p_zfar, bool p_flip_fov = false);
	void set_frustum(real_t p_left, real_t p_right, real_t p_bottom, real_t p_top, real_t p_near, real_t p_far);
	void set_frustum(real_t p_size, real_t p_aspect, Vector2 p_offset, real_t p_near, real_t p_far, bool p_flip_fov = false);

	static Projection create_perspective(real_t p_fovy_degrees, real_t p_aspect, real_t p_z_near, real_t p_z_far, bool p_flip_fov = false) {
		Projection proj;
		proj.set_perspective(p_fovy_degrees, p_aspect, p_z_near, p_z_far, p_flip_fov);
		return proj;
	}
	static Projection create_orthogonal(real_t p_left, real_t p_right, real_t p_bottom, real_t p_top, real_t p_znear, real_t p_zfar) {
		Projection proj;
		proj.set_orthogonal(p_left, p_right, p_bottom, p_top, p_znear, p_zfar);
		return proj;
	}
	static Projection create_orthogonal_aspect(real_t p_size, real_t p_aspect, real_t p_znear, real_t p_zfar, bool p_flip_fov = false) {
		Projection proj;
		proj.set_orthogonal(p_size, p_aspect, p_znear, p_zfar, p_flip_fov);
		return proj;
	}
	static Projection create_frustum(real_t p_left, real_t p_right, real_t p_bottom, real_t p_top, real_t p_near, real_t p_far) {
		Projection proj;
		proj.set_frustum(p_left, p_right, p_bottom, p_top, p_near, p_far);
		return proj;
	}
	static Projection create_frustum_aspect(real_t p_size, real_t p_aspect, const Vector2 &p_offset, real_t p_near, real_t p_far, bool p_flip_fov = false) {
		Projection proj;
		proj.set_frustum(p_size, p_aspect, p_offset, p_near, p_far, p_flip_fov);
		return proj;
	}
	// The vertical field of view for a horizontal one and an aspect (width / height).
	static real_t get_fovy(real_t p_fovx, real_t p_aspect) {
		return Math::rad_to_deg(Math::atan(p_aspect * Math::tan(Math::deg_to_rad(p_fovx) * 0.5f)) * 2.0f);
	}

	real_t get_z_far() const;
	real_t get_z_near() const;
	real_t get_aspect() const;
	// The horizontal field of view in degrees.
	real_t get_fov() const;
	bool is_orthogonal() const { return columns[2][3] == 0; }

	// The frustum planes in view space, normals pointing out of the frustum.
	Plane get_projection_plane(Planes p_plane) const;
	// The frustum corners through p_transform: far left-top, far left-bottom, far right-top,
	// far right-bottom, then the same four on the near plane.
	bool get_endpoints(const Transform3D &p_transform, Vector3 *p_8points) const;
	Vector2 get_viewport_half_extents() const;
	Vector2 get_far_plane_half_extents() const;

	void invert();
	// A singular matrix comes back unchanged.
	Projection inverse() const;

	Projection operator*(const Projection &p_matrix) const;

	Vector4 xform(const Vector4 &p_vec4) const {
		return columns[0] * p_vec4.x + columns[1] * p_vec4.y + columns[2] * p_vec4.z + columns[3] * p_vec4.w;
	}
	Vector4 xform_inv(const Vector4 &p_vec4) const {
		return Vector4(columns[0].dot(p_vec4), columns[1].dot(p_vec4), columns[2].dot(p_vec4), columns[3].dot(p_vec4));
	}
	// The point with w = 1, then divided by the resulting w (normalised device coordinates).
	Vector3 xform(const Vector3 &p_vector) const {
		Vector4 v = xform(Vector4(p_vector.x, p_vector.y, p_vector.z, 1));
		return Vector3(v.x, v.y, v.z) / v.w;
	}

	Projection flipped_y() const {
		Projection proj = *this;
		proj.columns[1] = -proj.columns[1];
		return proj;
	}
	void flip_y() { columns[1] = -columns[1]; }
	int get_pixels_per_meter(int p_for_pixel_width) const;

	bool operator==(const Projection &p_cam) const {
		return columns[0] == p_cam.columns[0] && columns[1] == p_cam.columns[1] && columns[2] == p_cam.columns[2] && columns[3] == p_cam.columns[3];
	}
	bool operator!=(const Projection &p_cam) const { return !(*this == p_cam); }

	operator Transform3D() const;

	Projection() {}
	Projection(const Vector4 &p_x, const Vector4 &p_y, const Vector4 &p_z, const Vector4 &p_w) {
		columns[0] = p_x;
		columns[1] = p_y;
		columns[2] = p_z;
		columns[3] = p_w;
	}
	Projection(const Transform3D &p_transform);

	STANDIN_INTERNAL()
	bool is_same(const Projection &p_cam) const {
		return columns[0].is_equal_approx(p_cam.columns[0]) && columns[1].is_equal_approx(p_cam.columns[1]) && columns[2].is_equal_approx(p_cam.columns[2]) && columns[3].is_equal_approx(p_cam.columns[3]);
	}
};

} // namespace godot
