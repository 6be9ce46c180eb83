#pragma once

#include <godot_cpp/classes/global_constants.hpp>
#include <godot_cpp/core/math.hpp>
#include <godot_cpp/variant/quaternion.hpp>
#include <godot_cpp/variant/vector3.hpp>

namespace godot {

// A 3x3 matrix stored as rows. The constructor taking three vectors and get_column/set_column
// work on columns, which are the local axes: column 0 is where local +X points.
struct _NO_DISCARD_ Basis {
	Vector3 rows[3] = {
		Vector3(1, 0, 0),
		Vector3(0, 1, 0),
		Vector3(0, 0, 1),
	};

	_FORCE_INLINE_ const Vector3 &operator[](int p_row) const { return rows[p_row]; }
	_FORCE_INLINE_ Vector3 &operator[](int p_row) { return rows[p_row]; }

	void invert();
	void transpose();
	Basis inverse() const;
	Basis transposed() const;
	real_t determinant() const;

	// R·B: rotation in the parent frame.
	void rotate(const Vector3 &p_axis, real_t p_angle);
	Basis rotated(const Vector3 &p_axis, real_t p_angle) const;
	// B·R: rotation about the basis' own axis.
	void rotate_local(const Vector3 &p_axis, real_t p_angle);
	Basis rotated_local(const Vector3 &p_axis, real_t p_angle) const;
	void rotate(const Vector3 &p_euler, EulerOrder p_order = EULER_ORDER_YXZ);
	Basis rotated(const Vector3 &p_euler, EulerOrder p_order = EULER_ORDER_YXZ) const;
	void rotate(const Quaternion &p_quaternion);
	Basis rotated(const Quaternion &p_quaternion) const;

	// Angles of the rotation part, with scale (and a reflection) removed first.
	Vector3 get_euler_normalized(EulerOrder p_order = EULER_ORDER_YXZ) const;
	void get_rotation_axis_angle(Vector3 &p_axis, real_t &p_angle) const;
	void get_rotation_axis_angle_local(Vector3 &p_axis, real_t &p_angle) const;
	Quaternion get_rotation_quaternion() const;

	void rotate_to_align(Vector3 p_start_direction, Vector3 p_end_direction);

	// For a rotation basis. Middle angle in [-PI/2, PI/2], the others in [-PI, PI].
	Vector3 get_euler(EulerOrder p_order = EULER_ORDER_YXZ) const;
	// YXZ builds Ry·Rx·Rz: the rotation about Z is applied first, then X, then Y.
	void set_euler(const Vector3 &p_euler, EulerOrder p_order = EULER_ORDER_YXZ);
	static Basis from_euler(const Vector3 &p_euler, EulerOrder p_order = EULER_ORDER_YXZ) {
		Basis b;
		b.set_euler(p_euler, p_order);
		return b;
	}

	Quaternion get_quaternion() const;
	void set_quaternion(const Quaternion &p_quaternion);

	void get_axis_angle(Vector3 &r_axis, real_t &r_angle) const;
	void set_axis_angle(const Vector3 &p_axis, real_t p_angle);

	// diag(s)·B: multiplies the rows, i.e. scales along the parent's axes.
	void scale(const Vector3 &p_scale);
	Basis scaled(const Vector3 &p_scale) const;
	// B·diag(s): multiplies the columns, i.e. scales along the basis' own axes.
	void scale_local(const Vector3 &p_scale);
	Basis scaled_local(const Vector3 &p_scale) const;

	void make_scale_uniform();
	real_t get_uniform_scale() const;

	// Column lengths, all negated when the determinant is negative (0 when it is 0).
	Vector3 get_scale() const;
	Vector3 get_scale_abs() const;
	Vector3 get_scale_local() const;

	void set_axis_angle_scale(const Vector3 &p_axis, real_t p_angle, const Vector3 &p_scale);
	void set_euler_scale(const Vector3 &p_euler, const Vector3 &p_scale, EulerOrder p_order = EULER_ORDER_YXZ);
	void set_quaternion_scale(const Quaternion &p_quaternion, const Vector3 &p_scale);

	// Dot products with the columns.
	_FORCE_INLINE_ real_t tdotx(const Vector3 &p_v) const { return rows[0][0] * p_v[0] + rows[1][0] * p_v[1] + rows[2][0] * p_v[2]; }
	_FORCE_INLINE_ real_t tdoty(const Vector3 &p_v) const { return rows[0][1] * p_v[0] + rows[1][1] * p_v[1] + rows[2][1] * p_v[2]; }
	_FORCE_INLINE_ real_t tdotz(const Vector3 &p_v) const { return rows[0][2] * p_v[0] + rows[1][2] * p_v[1] + rows[2][2] * p_v[2]; }

	bool is_equal_approx(const Basis &p_basis) const {
		return rows[0].is_equal_approx(p_basis.rows[0]) && rows[1].is_equal_approx(p_basis.rows[1]) && rows[2].is_equal_approx(p_basis.rows[2]);
	}
	bool is_finite() const { return rows[0].is_finite() && rows[1].is_finite() && rows[2].is_finite(); }

	bool operator==(const Basis &p_matrix) const { return rows[0] == p_matrix.rows[0] && rows[1] == p_matrix.rows[1] && rows[2] == p_matrix.rows[2]; }
	bool operator!=(const Basis &p_matrix) const { return !(*this == p_matrix); }

	// B·v
	_FORCE_INLINE_ Vector3 xform(const Vector3 &p_vector) const { return Vector3(rows[0].dot(p_vector), rows[1].dot(p_vector), rows[2].dot(p_vector)); }
	// Bᵀ·v, the inverse for an orthonormal basis.
	_FORCE_INLINE_ Vector3 xform_inv(const Vector3 &p_vector) const { return Vector3(tdotx(p_vector), tdoty(p_vector), tdotz(p_vector)); }

	void operator*=(const Basis &p_matrix) { *this = *this * p_matrix; }
	Basis operator*(const Basis &p_matrix) const {
		return Basis(
				p_matrix.tdotx(rows[0]), p_matrix.tdoty(rows[0]), p_matrix.tdotz(rows[0]),
				p_matrix.tdotx(rows[1]), p_matrix.tdoty(rows[1]), p_matrix.tdotz(rows[1]),
				p_matrix.tdotx(rows[2]), p_matrix.tdoty(rows[2]), p_matrix.tdotz(rows[2]));
	}
	void operator+=(const Basis &p_matrix) {
		rows[0] += p_matrix.rows[0];
		rows[1] += p_matrix.rows[1];
		rows[2] += p_matrix.rows[2];
	}
	Basis operator+(const Basis &p_matrix) const {
		Basis ret = *this;
		ret += p_matrix;
		return ret;
	}
	void operator-=(const Basis &p_matrix) {
		rows[0] -= p_matrix.rows[0];
		rows[1] -= p_matrix.rows[1];
		rows[2] -= p_matrix.rows[2];
	}
	Basis operator-(const Basis &p_matrix) const {
		Basis ret = *this;
		ret -= p_matrix;
		return ret;
	}
	void operator*=(real_t p_val) {
		rows[0] *= p_val;
		rows[1] *= p_val;
		rows[2] *= p_val;
	}
	Basis operator*(real_t p_val) const {
		Basis ret = *this;
		ret *= p_val;
		return ret;
	}

	bool is_orthogonal() const;
	bool is_diagonal() const;
	bool is_rotation() const;

	Basis lerp(const Basis &p_to, real_t p_weight) const;
	Basis slerp(const Basis &p_to, real_t p_weight) const;

	// Row by row.
	void set(real_t p_xx, real_t p_xy, real_t p_xz, real_t p_yx, real_t p_yy, real_t p_yz, real_t p_zx, real_t p_zy, real_t p_zz) {
		rows[0] = Vector3(p_xx, p_xy, p_xz);
		rows[1] = Vector3(p_yx, p_yy, p_yz);
		rows[2] = Vector3(p_zx, p_zy, p_zz);
	}
	void set_columns(const Vector3 &p_x, const Vector3 &p_y, const Vector3 &p_z) {
		set_column(0, p_x);
		set_column(1, p_y);
		set_column(2, p_z);
	}
	_FORCE_INLINE_ Vector3 get_column(int p_index) const { return Vector3(rows[0][p_index], rows[1][p_index], rows[2][p_index]); }
	_FORCE_INLINE_ void set_column(int p_index, const Vector3 &p_value) {
		rows[0][p_index] = p_value.x;
		rows[1][p_index] = p_value.y;
		rows[2][p_index] = p_value.z;
	}
	Vector3 get_main_diagonal() const { return Vector3(rows[0][0], rows[1][1], rows[2][2]); }
	void set_zero() {
		rows[0].zero();
		rows[1].zero();
		rows[2].zero();
	}

	// Bᵀ·m
	Basis transpose_xform(const Basis &p_m) const {
		return Basis(
				rows[0].x * p_m[0].x + rows[1].x * p_m[1].x + rows[2].x * p_m[2].x,
				rows[0].x * p_m[0].y + rows[1].x * p_m[1].y + rows[2].x * p_m[2].y,
				rows[0].x * p_m[0].z + rows[1].x * p_m[1].z + rows[2].x * p_m[2].z,
				rows[0].y * p_m[0].x + rows[1].y * p_m[1].x + rows[2].y * p_m[2].x,
				rows[0].y * p_m[0].y + rows[1].y * p_m[1].y + rows[2].y * p_m[2].y,
				rows[0].y * p_m[0].z + rows[1].y * p_m[1].z + rows[2].y * p_m[2].z,
				rows[0].z * p_m[0].x + rows[1].z * p_m[1].x + rows[2].z * p_m[2].x,
				rows[0].z * p_m[0].y + rows[1].z * p_m[1].y + rows[2].z * p_m[2].y,
				rows[0].z * p_m[0].z + rows[1].z * p_m[1].z + rows[2].z * p_m[2].z);
	}

	// Gram-Schmidt on the columns, X kept in its direction.
	void orthonormalize();
	Basis orthonormalized() const;
	// As orthonormalize, keeping the column lengths.
	void orthogonalize();
	Basis orthogonalized() const;

	operator Quaternion() const { return get_quaternion(); }

	// -Z toward the target (+Z with p_use_model_front), +Y as close to p_up as possible.
	static Basis looking_at(const Vector3 &p_target, const Vector3 &p_up = Vector3(0, 1, 0)) { return looking_at(p_target, p_up, false); }
	static Basis from_scale(const Vector3 &p_scale) { return Basis(p_scale.x, 0, 0, 0, p_scale.y, 0, 0, 0, p_scale.z); }

	Basis(const Quaternion &p_quaternion) { set_quaternion(p_quaternion); }
	Basis(const Quaternion &p_quaternion, const Vector3 &p_scale) { set_quaternion_scale(p_quaternion, p_scale); }
	// The axis must be normalised; otherwise an error and the identity.
	Basis(const Vector3 &p_axis, real_t p_angle) { set_axis_angle(p_axis, p_angle); }
	Basis(const Vector3 &p_axis, real_t p_angle, const Vector3 &p_scale) { set_axis_angle_scale(p_axis, p_angle, p_scale); }
	// Columns.
	Basis(const Vector3 &p_x_axis, const Vector3 &p_y_axis, const Vector3 &p_z_axis) { set_columns(p_x_axis, p_y_axis, p_z_axis); }
	// Rows.
	Basis(real_t p_xx, real_t p_xy, real_t p_xz, real_t p_yx, real_t p_yy, real_t p_yz, real_t p_zx, real_t p_zy, real_t p_zz) {
		set(p_xx, p_xy, p_xz, p_yx, p_yy, p_yz, p_zx, p_zy, p_zz);
	}
	Basis() {}

private:
	void _set_diagonal(const Vector3 &p_diag);

	STANDIN_INTERNAL()
	// With p_use_model_front, +Z faces the target instead of -Z.
	static Basis looking_at(const Vector3 &p_target, const Vector3 &p_up, bool p_use_model_front);
	Vector3 get_rotation() const { return get_euler_normalized(); }
	bool is_conformal() const;
	bool is_orthonormal() const;
	bool is_symmetric() const;
	void operator/=(real_t p_val) {
		rows[0] /= p_val;
		rows[1] /= p_val;
		rows[2] /= p_val;
	}
	Basis operator/(real_t p_val) const {
		Basis ret = *this;
		ret /= p_val;
		return ret;
	}
	Vector3 operator*(const Vector3 &p_vector) const { return xform(p_vector); }
};

} // namespace godot
