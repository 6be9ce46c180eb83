/*
 * Does the arithmetic of a 3×3 matrix kept as three rows, whose columns are the images of the x, y
 * and z axes, and converts it to and from Euler angles, quaternions and axis with angle. The
 * strict converters expect a pure rotation, so the get_rotation_* methods and
 * get_euler_normalized() first remove scale and mirroring through orthonormalized() and a sign
 * flip. Axis and angle are read by way of the quaternion. Most operations come in pairs, one
 * changing the basis in place and one returning a changed copy, with one of the two built on the
 * other.
 */
#include <godot_cpp/variant/basis.hpp>

#include <godot_cpp/core/error_macros.hpp>

namespace godot {

// Divides the matrix of cofactors, transposed, by the determinant, which is expanded along the
// first row from co0 to co2. For a diagonal of 2, 4, 5, co0 is 20 and det is 40, so the first
// element becomes 0.5. A determinant of exactly zero reports an error and leaves the basis
// unchanged; a tiny one is still inverted.
void Basis::invert() {
	real_t co0 = rows[1][1] * rows[2][2] - rows[1][2] * rows[2][1];
	real_t co1 = rows[1][2] * rows[2][0] - rows[1][0] * rows[2][2];
	real_t co2 = rows[1][0] * rows[2][1] - rows[1][1] * rows[2][0];
	real_t det = rows[0][0] * co0 + rows[0][1] * co1 + rows[0][2] * co2;
	ERR_FAIL_COND_MSG(det == 0, "The basis is singular and cannot be inverted.");
	real_t s = 1.0f / det;
	set(co0 * s, (rows[0][2] * rows[2][1] - rows[0][1] * rows[2][2]) * s, (rows[0][1] * rows[1][2] - rows[0][2] * rows[1][1]) * s,
			co1 * s, (rows[0][0] * rows[2][2] - rows[0][2] * rows[2][0]) * s, (rows[0][2] * rows[1][0] - rows[0][0] * rows[1][2]) * s,
			co2 * s, (rows[0][1] * rows[2][0] - rows[0][0] * rows[2][1]) * s, (rows[0][0] * rows[1][1] - rows[0][1] * rows[1][0]) * s);
}

// Swaps the three pairs across the diagonal. For a pure rotation this gives the inverse without
// any division.
void Basis::transpose() {
	real_t tmp = rows[0][1];
	rows[0][1] = rows[1][0];
	rows[1][0] = tmp;
	tmp = rows[0][2];
	rows[0][2] = rows[2][0];
	rows[2][0] = tmp;
	tmp = rows[1][2];
	rows[1][2] = rows[2][1];
	rows[2][1] = tmp;
}

Basis Basis::inverse() const {
	Basis inv = *this;
	inv.invert();
	return inv;
}

Basis Basis::transposed() const {
	Basis tr = *this;
	tr.transpose();
	return tr;
}

// Expands along the first column. The result is the signed volume of the box spanned by the
// columns: a negative value means the basis mirrors, and zero means it flattens space.
real_t Basis::determinant() const {
	return rows[0][0] * (rows[1][1] * rows[2][2] - rows[2][1] * rows[1][2]) -
			rows[1][0] * (rows[0][1] * rows[2][2] - rows[2][1] * rows[0][2]) +
			rows[2][0] * (rows[0][1] * rows[1][2] - rows[1][1] * rows[0][2]);
}

void Basis::rotate(const Vector3 &p_axis, real_t p_angle) {
	*this = rotated(p_axis, p_angle);
}

// The new rotation is multiplied on the left, so it acts after the existing transform, about the
// parent's axes. The Euler and quaternion overloads do the same.
Basis Basis::rotated(const Vector3 &p_axis, real_t p_angle) const {
	return Basis(p_axis, p_angle) * (*this);
}

void Basis::rotate_local(const Vector3 &p_axis, real_t p_angle) {
	*this = rotated_local(p_axis, p_angle);
}

// Multiplied on the right, the rotation acts before the existing transform, so p_axis is read in
// the basis' own axes.
Basis Basis::rotated_local(const Vector3 &p_axis, real_t p_angle) const {
	return (*this) * Basis(p_axis, p_angle);
}

void Basis::rotate(const Vector3 &p_euler, EulerOrder p_order) {
	*this = rotated(p_euler, p_order);
}

Basis Basis::rotated(const Vector3 &p_euler, EulerOrder p_order) const {
	return Basis::from_euler(p_euler, p_order) * (*this);
}

void Basis::rotate(const Quaternion &p_quaternion) {
	*this = rotated(p_quaternion);
}

Basis Basis::rotated(const Quaternion &p_quaternion) const {
	return Basis(p_quaternion) * (*this);
}

Vector3 Basis::get_euler_normalized(EulerOrder p_order) const {
	// With B = R·S, the rotation part is what remains after orthonormalising; a reflection is
	// folded into the scale (see get_scale) so that R is proper.
	Basis m = orthonormalized();
	// Negating all three rows flips the determinant's sign, since (-1)³ is -1, and turns a
	// mirrored orthonormal basis into a proper rotation.
	if (m.determinant() < 0) {
		m.scale(Vector3(-1, -1, -1));
	}
	return m.get_euler(p_order);
}

void Basis::get_rotation_axis_angle(Vector3 &p_axis, real_t &p_angle) const {
	Basis m = orthonormalized();
	if (m.determinant() < 0) {
		m.scale(Vector3(-1, -1, -1));
	}
	m.get_axis_angle(p_axis, p_angle);
}

// The transpose of a rotation is its inverse, which turns the opposite way about the same axis.
// Orthonormalising after the transpose works on the original rows, so scale along the rows is what
// gets removed here, where get_rotation_axis_angle() works on the columns.
void Basis::get_rotation_axis_angle_local(Vector3 &p_axis, real_t &p_angle) const {
	Basis m = transposed();
	m.orthonormalize();
	if (m.determinant() < 0) {
		m.scale(Vector3(-1, -1, -1));
	}
	m.get_axis_angle(p_axis, p_angle);
	// Undoes the inversion. As get_axis_angle() yields 0 to PI, the angle returned here is between
	// -PI and 0.
	p_angle = -p_angle;
}

// get_quaternion() rejects anything but a rotation, so scale and mirroring are taken out first.
Quaternion Basis::get_rotation_quaternion() const {
	Basis m = orthonormalized();
	if (m.determinant() < 0) {
		m.scale(Vector3(-1, -1, -1));
	}
	return m.get_quaternion();
}

// Turns the basis by the angle between the two directions, about their common perpendicular: from
// +X to +Y the axis is +Z, the dot product 0 and the angle PI/2. Both directions should be unit
// length, because acos takes their dot product as the cosine. Parallel and exactly opposite
// directions have a zero cross product, and the basis stays as it is.
void Basis::rotate_to_align(Vector3 p_start_direction, Vector3 p_end_direction) {
	const Vector3 axis = p_start_direction.cross(p_end_direction).normalized();
	if (axis.length_squared() != 0) {
		// Rounding can push the dot product of unit vectors slightly past 1, outside the domain of
		// acos.
		real_t dot = Math::clamp(p_start_direction.dot(p_end_direction), -1.0f, 1.0f);
		*this = Basis(axis, Math::acos(dot)) * (*this);
	}
}

// Each order decomposes M = Ra·Rb·Rc: the middle angle comes from asin of the one element that
// is ±sin(b), the outer two from atan2 of element pairs. Near gimbal lock (|sin b| within
// CMP_EPSILON of 1) only the sum or difference of the outer angles is defined; the innermost
// one (applied first) is then set to 0.
Vector3 Basis::get_euler(EulerOrder p_order) const {
	const real_t almost_one = 1.0f - (real_t)CMP_EPSILON;
	const real_t half_pi = (real_t)(Math_PI * 0.5);
	Vector3 euler;
	switch (p_order) {
		case EULER_ORDER_XYZ: {
			real_t sy = rows[0][2];
			if (sy < almost_one && sy > -almost_one) {
				// Both arguments carry the factor cos(y), which is positive while y lies strictly
				// between -PI/2 and PI/2, so it cancels in atan2. The other orders rely on their
				// middle angle in the same way.
				euler.x = Math::atan2(-rows[1][2], rows[2][2]);
				euler.y = Math::asin(sy);
				euler.z = Math::atan2(-rows[0][1], rows[0][0]);
			} else {
				euler.x = Math::atan2(rows[2][1], rows[1][1]);
				euler.y = sy > 0 ? half_pi : -half_pi;
				euler.z = 0;
			}
		} break;
		case EULER_ORDER_XZY: {
			real_t sz = -rows[0][1];
			if (sz < almost_one && sz > -almost_one) {
				euler.x = Math::atan2(rows[2][1], rows[1][1]);
				euler.y = Math::atan2(rows[0][2], rows[0][0]);
				euler.z = Math::asin(sz);
			} else {
				// With y taken as 0, rows[2][0] equals sin(x)·sin(z), and sin(z) is about 1 or -1
				// here. The sign of sz therefore has to be undone before atan2; the YXZ order
				// needs the same correction.
				euler.x = sz > 0 ? Math::atan2(rows[2][0], rows[2][2]) : Math::atan2(-rows[2][0], rows[2][2]);
				euler.y = 0;
				euler.z = sz > 0 ? half_pi : -half_pi;
			}
		} break;
		case EULER_ORDER_YXZ: {
			real_t sx = -rows[1][2];
			if (sx < almost_one && sx > -almost_one) {
				// The comparisons are exact, so a rotation with the slightest turn about Y or Z
				// takes the general branch. That branch would return a turn of 2 radians about X
				// as about 1.14 with y and z at PI or -PI, which is the same rotation but reads
				// differently.
				if (rows[1][0] == 0 && rows[0][1] == 0 && rows[0][2] == 0 && rows[2][0] == 0 && rows[0][0] == 1) {
					// A pure rotation about X keeps its whole angle, beyond ±PI/2, as in the engine.
					euler.x = Math::atan2(sx, rows[1][1]);
					euler.y = 0;
					euler.z = 0;
				} else {
					euler.x = Math::asin(sx);
					euler.y = Math::atan2(rows[0][2], rows[2][2]);
					euler.z = Math::atan2(rows[1][0], rows[1][1]);
				}
			} else {
				euler.x = sx > 0 ? half_pi : -half_pi;
				euler.y = sx > 0 ? Math::atan2(rows[0][1], rows[0][0]) : Math::atan2(-rows[0][1], rows[0][0]);
				euler.z = 0;
			}
		} break;
		case EULER_ORDER_YZX: {
			real_t sz = rows[1][0];
			if (sz < almost_one && sz > -almost_one) {
				euler.x = Math::atan2(-rows[1][2], rows[1][1]);
				euler.y = Math::atan2(-rows[2][0], rows[0][0]);
				euler.z = Math::asin(sz);
			} else {
				euler.x = 0;
				euler.y = Math::atan2(rows[0][2], rows[2][2]);
				euler.z = sz > 0 ? half_pi : -half_pi;
			}
		} break;
		case EULER_ORDER_ZXY: {
			real_t sx = rows[2][1];
			if (sx < almost_one && sx > -almost_one) {
				euler.x = Math::asin(sx);
				euler.y = Math::atan2(-rows[2][0], rows[2][2]);
				euler.z = Math::atan2(-rows[0][1], rows[1][1]);
			} else {
				euler.x = sx > 0 ? half_pi : -half_pi;
				euler.y = 0;
				euler.z = Math::atan2(rows[1][0], rows[0][0]);
			}
		} break;
		case EULER_ORDER_ZYX: {
			real_t sy = -rows[2][0];
			if (sy < almost_one && sy > -almost_one) {
				euler.x = Math::atan2(rows[2][1], rows[2][2]);
				euler.y = Math::asin(sy);
				euler.z = Math::atan2(rows[1][0], rows[0][0]);
			} else {
				euler.x = 0;
				euler.y = sy > 0 ? half_pi : -half_pi;
				euler.z = Math::atan2(-rows[0][1], rows[1][1]);
			}
		} break;
		default: {
			ERR_FAIL_V_MSG(Vector3(), "Invalid Euler order parameter.");
		}
	}
	return euler;
}

namespace {

// Ry·Rx·Rz of the general path below, each element given by the very operations its two 3×3
// products perform once the terms they provably leave alone are dropped: a product with 1 is its
// other factor, and a product with one of the matrices' zeros is a zero, which leaves a sum with a
// non-zero term unchanged. Where every other term of a sum may be a zero, those zeros are kept, so
// a zero result has the sign the products give it. Valid for finite angles whose cosines are not
// zero (they never are for a finite float; that is checked, not assumed).
bool set_euler_yxz(Basis &r_basis, real_t cx, real_t sx, real_t cy, real_t sy, real_t cz, real_t sz) {
	// Refusing happens before anything is written to r_basis, so the caller can carry on with the
	// full matrix products.
	if (!(Math::is_finite(cx) && Math::is_finite(sx) && Math::is_finite(cy) && Math::is_finite(sy) && Math::is_finite(cz) && Math::is_finite(sz)) || cx == 0 || cy == 0 || cz == 0) {
		return false;
	}
	// M = Ry·Rx. Its middle row is (+0, cx, m12), and m12 is +0 or not zero.
	const real_t m00 = cy;
	// The products with 0.0f matter for the sign of a zero. With cy and cx positive and sx * sy
	// equal to -0, this sum is +0, while sx * sy alone would be -0. atan2 in get_euler() tells the
	// two apart when its other argument is negative, so these terms must not be simplified away.
	const real_t m01 = (cy * 0.0f + cx * 0.0f) + sx * sy;
	const real_t m02 = (cy * 0.0f + (-sx) * 0.0f) + cx * sy;
	const real_t m11 = cx;
	const real_t m12 = 0.0f + (-sx);
	const real_t m20 = (-sy) + 0.0f;
	const real_t m21 = ((-sy) * 0.0f + cx * 0.0f) + sx * cy;
	const real_t m22 = ((-sy) * 0.0f + (-sx) * 0.0f) + cx * cy;
	// M·Rz.
	r_basis.rows[0][0] = (cz * m00 + sz * m01) + m02 * 0.0f;
	r_basis.rows[0][1] = ((-sz) * m00 + cz * m01) + m02 * 0.0f;
	r_basis.rows[0][2] = (m00 * 0.0f + m01 * 0.0f) + m02;
	r_basis.rows[1][0] = (cz * 0.0f + sz * m11) + m12 * 0.0f;
	r_basis.rows[1][1] = ((-sz) * 0.0f + cz * m11) + m12 * 0.0f;
	r_basis.rows[1][2] = m12;
	r_basis.rows[2][0] = (cz * m20 + sz * m21) + m22 * 0.0f;
	r_basis.rows[2][1] = ((-sz) * m20 + cz * m21) + m22 * 0.0f;
	r_basis.rows[2][2] = (m20 * 0.0f + m21 * 0.0f) + m22;
	return true;
}

} // namespace

void Basis::set_euler(const Vector3 &p_euler, EulerOrder p_order) {
	const real_t cx = Math::cos(p_euler.x);
	const real_t sx = Math::sin(p_euler.x);
	const real_t cy = Math::cos(p_euler.y);
	const real_t sy = Math::sin(p_euler.y);
	const real_t cz = Math::cos(p_euler.z);
	const real_t sz = Math::sin(p_euler.z);
	// The shortcut applies to this one order; when it declines, the YXZ case below builds the same
	// rotation from the three matrices.
	if (p_order == EULER_ORDER_YXZ && set_euler_yxz(*this, cx, sx, cy, sy, cz, sz)) {
		return;
	}
	const Basis xmat(1, 0, 0, 0, cx, -sx, 0, sx, cx);
	const Basis ymat(cy, 0, sy, 0, 1, 0, -sy, 0, cy);
	const Basis zmat(cz, -sz, 0, sz, cz, 0, 0, 0, 1);

	switch (p_order) {
		case EULER_ORDER_XYZ:
			// Grouped as the binding layer groups it; the rounding depends on it.
			*this = xmat * (ymat * zmat);
			break;
		case EULER_ORDER_XZY:
			*this = xmat * zmat * ymat;
			break;
		case EULER_ORDER_YXZ:
			*this = ymat * xmat * zmat;
			break;
		case EULER_ORDER_YZX:
			*this = ymat * zmat * xmat;
			break;
		case EULER_ORDER_ZXY:
			*this = zmat * xmat * ymat;
			break;
		case EULER_ORDER_ZYX:
			*this = zmat * ymat * xmat;
			break;
		// The basis has not been assigned at this point, so an unknown order leaves it unchanged.
		default: {
			ERR_FAIL_MSG("Invalid Euler order parameter.");
		}
	}
}

// Shepperd's method: start from the largest of w², x², y², z² so that the square root is
// taken of something well away from zero.
Quaternion Basis::get_quaternion() const {
	// Scaled, skewed and mirrored bases stop here with an error and the identity quaternion.
	ERR_FAIL_COND_V_MSG(!is_rotation(), Quaternion(), "Basis must be normalized in order to be casted to a Quaternion. Use get_rotation_quaternion() or call orthonormalized() if the Basis contains linearly independent vectors.");

	real_t trace = rows[0][0] + rows[1][1] + rows[2][2];
	real_t q[4];
	// For a rotation the trace is 4w² - 1, so s is first 2w and then becomes 1/(4w), while each
	// difference of mirrored elements is 4w times a component. The identity has trace 3, giving s
	// = 2 and w = 1.
	if (trace > 0.0f) {
		real_t s = Math::sqrt(trace + 1.0f);
		q[3] = s * 0.5f;
		s = 0.5f / s;
		q[0] = (rows[2][1] - rows[1][2]) * s;
		q[1] = (rows[0][2] - rows[2][0]) * s;
		q[2] = (rows[1][0] - rows[0][1]) * s;
	} else {
		// Picks the largest diagonal element; j and k follow it cyclically, which keeps the sign
		// of the w term right. A half turn about X has the diagonal 1, -1, -1, so i is 0, s is 2
		// and the result is x = 1 with w = 0.
		int i = rows[0][0] < rows[1][1] ? (rows[1][1] < rows[2][2] ? 2 : 1) : (rows[0][0] < rows[2][2] ? 2 : 0);
		int j = (i + 1) % 3;
		int k = (i + 2) % 3;
		real_t s = Math::sqrt(rows[i][i] - rows[j][j] - rows[k][k] + 1.0f);
		q[i] = s * 0.5f;
		s = 0.5f / s;
		q[3] = (rows[k][j] - rows[j][k]) * s;
		q[j] = (rows[j][i] + rows[i][j]) * s;
		q[k] = (rows[k][i] + rows[i][k]) * s;
	}
	return Quaternion(q[0], q[1], q[2], q[3]);
}

// Dividing by the squared length makes a quaternion of any non-zero length give a rotation without
// scale. For (0, 0, 1, 1), d is 2 and s is 1, so wz and zz are 1 and the first two rows become (0,
// -1, 0) and (1, 0, 0), a quarter turn about Z. The length is a divisor, so a zero quaternion must
// not be passed.
void Basis::set_quaternion(const Quaternion &p_quaternion) {
	real_t d = p_quaternion.length_squared();
	real_t s = 2.0f / d;
	real_t xs = p_quaternion.x * s, ys = p_quaternion.y * s, zs = p_quaternion.z * s;
	real_t wx = p_quaternion.w * xs, wy = p_quaternion.w * ys, wz = p_quaternion.w * zs;
	real_t xx = p_quaternion.x * xs, xy = p_quaternion.x * ys, xz = p_quaternion.x * zs;
	real_t yy = p_quaternion.y * ys, yz = p_quaternion.y * zs, zz = p_quaternion.z * zs;
	set(1.0f - (yy + zz), xy - wz, xz + wy,
			xy + wz, 1.0f - (xx + zz), yz - wx,
			xz - wy, yz + wx, 1.0f - (xx + yy));
}

// The angle is in [0, PI]; for no rotation the axis is +Y.
void Basis::get_axis_angle(Vector3 &r_axis, real_t &r_angle) const {
	Quaternion q = get_quaternion();
	// q and -q are the same rotation; choosing w >= 0 keeps the half angle within PI/2 and so the
	// angle within PI.
	if (q.w < 0) {
		q = -q;
	}
	Vector3 v(q.x, q.y, q.z);
	real_t s = v.length();
	// The vector part is too short to give a direction, and dividing by its length would be
	// meaningless.
	if (s < (real_t)CMP_EPSILON2) {
		r_axis = Vector3(0, 1, 0);
		r_angle = 0;
		return;
	}
	r_axis = v / s;
	// s and w are the sine and cosine of half the angle. atan2 stays accurate for small angles,
	// where acos of w would lose digits.
	r_angle = 2.0f * Math::atan2(s, q.w);
}

void Basis::set_axis_angle(const Vector3 &p_axis, real_t p_angle) {
	// An axis that is not unit length would mix scale into the result; it is reported and the
	// basis keeps its old value.
	ERR_FAIL_COND_MSG(!p_axis.is_normalized(), "The axis Vector3 must be normalized.");
	// Rodrigues' formula.
	Vector3 axis_sq(p_axis.x * p_axis.x, p_axis.y * p_axis.y, p_axis.z * p_axis.z);
	real_t cosine = Math::cos(p_angle);
	real_t sine = Math::sin(p_angle);
	real_t t = 1.0f - cosine;
	rows[0][0] = axis_sq.x + cosine * (1.0f - axis_sq.x);
	rows[1][1] = axis_sq.y + cosine * (1.0f - axis_sq.y);
	rows[2][2] = axis_sq.z + cosine * (1.0f - axis_sq.z);

	// Each mirrored pair of elements shares a symmetric part, xyzt, and differs by the sign of the
	// sine part, zyxs. For a quarter turn about Z these are 0 and 1, so rows[0][1] is -1 and
	// rows[1][0] is 1. Both variables are reused for the next two pairs.
	real_t xyzt = p_axis.x * p_axis.y * t;
	real_t zyxs = p_axis.z * sine;
	rows[0][1] = xyzt - zyxs;
	rows[1][0] = xyzt + zyxs;

	xyzt = p_axis.x * p_axis.z * t;
	zyxs = p_axis.y * sine;
	rows[0][2] = xyzt + zyxs;
	rows[2][0] = xyzt - zyxs;

	xyzt = p_axis.y * p_axis.z * t;
	zyxs = p_axis.x * sine;
	rows[1][2] = xyzt - zyxs;
	rows[2][1] = xyzt + zyxs;
}

// Scales along the parent's axes by multiplying whole rows: a scale of (2, 1, 1) doubles the first
// row.
void Basis::scale(const Vector3 &p_scale) {
	rows[0] *= p_scale.x;
	rows[1] *= p_scale.y;
	rows[2] *= p_scale.z;
}

Basis Basis::scaled(const Vector3 &p_scale) const {
	Basis m = *this;
	m.scale(p_scale);
	return m;
}

// Each row is multiplied component by component, which scales the columns, the basis' own axes:
// (2, 1, 1) doubles the first column.
void Basis::scale_local(const Vector3 &p_scale) {
	rows[0] *= p_scale;
	rows[1] *= p_scale;
	rows[2] *= p_scale;
}

Basis Basis::scaled_local(const Vector3 &p_scale) const {
	Basis m = *this;
	m.scale_local(p_scale);
	return m;
}

void Basis::make_scale_uniform() {
	// The mean has to be taken before the loop, which overwrites the row lengths it is computed
	// from. Rows of length 1, 2 and 3 all end with length 2.
	real_t l = get_uniform_scale();
	for (int i = 0; i < 3; i++) {
		rows[i].normalize();
		rows[i] *= l;
	}
}

real_t Basis::get_uniform_scale() const {
	return (rows[0].length() + rows[1].length() + rows[2].length()) / 3.0f;
}

Vector3 Basis::get_scale() const {
	// The sign of the determinant goes to all three axes: a reflection cannot be told apart from
	// a rotation combined with a negative scale, so the engine picks this convention.
	return Math::sign(determinant()) * get_scale_abs();
}

// Column lengths are the scale S of a basis built as R·S, as the set_*_scale() methods build it.
Vector3 Basis::get_scale_abs() const {
	return Vector3(get_column(0).length(), get_column(1).length(), get_column(2).length());
}

// Row lengths are the scale of a basis built as S·R, which is what scale() makes of a rotation.
// scale_local() changes the column lengths instead, and those are read by get_scale().
Vector3 Basis::get_scale_local() const {
	return Math::sign(determinant()) * Vector3(rows[0].length(), rows[1].length(), rows[2].length());
}

void Basis::set_axis_angle_scale(const Vector3 &p_axis, real_t p_angle, const Vector3 &p_scale) {
	// The diagonal replaces the whole old basis, and the rotation is then multiplied on its left,
	// giving R·S. Rotating first would be lost, since this call overwrites every element. The
	// Euler and quaternion variants depend on the same order.
	_set_diagonal(p_scale);
	rotate(p_axis, p_angle);
}

void Basis::set_euler_scale(const Vector3 &p_euler, const Vector3 &p_scale, EulerOrder p_order) {
	_set_diagonal(p_scale);
	rotate(p_euler, p_order);
}

void Basis::set_quaternion_scale(const Quaternion &p_quaternion, const Vector3 &p_scale) {
	_set_diagonal(p_scale);
	rotate(p_quaternion);
}

// Tests only that the columns are perpendicular, whatever their lengths: a diagonal of 1, 2, 3
// passes here but fails both is_conformal() and is_orthonormal().
bool Basis::is_orthogonal() const {
	const Vector3 x = get_column(0);
	const Vector3 y = get_column(1);
	const Vector3 z = get_column(2);
	return Math::is_zero_approx(x.dot(y)) && Math::is_zero_approx(x.dot(z)) && Math::is_zero_approx(y.dot(z));
}

bool Basis::is_orthonormal() const {
	const Vector3 x = get_column(0);
	const Vector3 y = get_column(1);
	const Vector3 z = get_column(2);
	return Math::is_equal_approx(x.length_squared(), (real_t)1) && Math::is_equal_approx(y.length_squared(), (real_t)1) && Math::is_equal_approx(z.length_squared(), (real_t)1) && Math::is_zero_approx(x.dot(y)) && Math::is_zero_approx(x.dot(z)) && Math::is_zero_approx(y.dot(z));
}

// Asks for perpendicular columns of one common length, so a uniform scale of 2 passes although it
// is not orthonormal.
bool Basis::is_conformal() const {
	const Vector3 x = get_column(0);
	const Vector3 y = get_column(1);
	const Vector3 z = get_column(2);
	const real_t x_len_sq = x.length_squared();
	return Math::is_equal_approx(x_len_sq, y.length_squared()) && Math::is_equal_approx(x_len_sq, z.length_squared()) && Math::is_zero_approx(x.dot(y)) && Math::is_zero_approx(x.dot(z)) && Math::is_zero_approx(y.dot(z));
}

bool Basis::is_diagonal() const {
	return Math::is_zero_approx(rows[0][1]) && Math::is_zero_approx(rows[0][2]) && Math::is_zero_approx(rows[1][0]) && Math::is_zero_approx(rows[1][2]) && Math::is_zero_approx(rows[2][0]) && Math::is_zero_approx(rows[2][1]);
}

// The determinant rules out what is_conformal() lets through: a uniform scale of 2 has determinant
// 8, and a full mirroring has -1.
bool Basis::is_rotation() const {
	return is_conformal() && Math::is_equal_approx(determinant(), (real_t)1, (real_t)UNIT_EPSILON);
}

bool Basis::is_symmetric() const {
	return Math::is_equal_approx(rows[0][1], rows[1][0]) && Math::is_equal_approx(rows[0][2], rows[2][0]) && Math::is_equal_approx(rows[1][2], rows[2][1]);
}

// Mixes the elements one by one, so the result need not be a rotation. Halfway between the
// identity and a half turn about Z the diagonal is 0, 0, 1, which is singular; slerp() is the one
// that follows the rotation.
Basis Basis::lerp(const Basis &p_to, real_t p_weight) const {
	Basis b;
	for (int i = 0; i < 3; i++) {
		b.rows[i] = rows[i].lerp(p_to.rows[i], p_weight);
	}
	return b;
}

// Rotation by quaternion slerp; the row lengths are interpolated linearly, as the engine does.
// Both bases must be rotations (possibly scaled along their rows).
Basis Basis::slerp(const Basis &p_to, real_t p_weight) const {
	Quaternion from(*this);
	Quaternion to(p_to);
	Basis b(from.slerp(to, p_weight));
	for (int i = 0; i < 3; i++) {
		// b starts as a pure rotation with unit rows, so the blended length can simply be
		// multiplied in: lengths 1 and 3 at weight 0.5 give 2.
		b.rows[i] *= Math::lerp(rows[i].length(), p_to.rows[i].length(), p_weight);
	}
	return b;
}

// Gram-Schmidt on the columns, in a fixed order: x keeps its direction, y loses its part along x,
// and z its parts along both. Columns (2, 0, 0) and (1, 3, 0) become (1, 0, 0) and (0, 1, 0). The
// columns must be linearly independent. Mirroring survives, which is why the rotation getters test
// the determinant afterwards.
void Basis::orthonormalize() {
	Vector3 x = get_column(0);
	Vector3 y = get_column(1);
	Vector3 z = get_column(2);
	x.normalize();
	y = y - x * x.dot(y);
	y.normalize();
	z = z - x * x.dot(z) - y * y.dot(z);
	z.normalize();
	set_columns(x, y, z);
}

Basis Basis::orthonormalized() const {
	Basis c = *this;
	c.orthonormalize();
	return c;
}

void Basis::orthogonalize() {
	// The scale is read first because orthonormalize() brings the columns to unit length.
	Vector3 scl = get_scale();
	orthonormalize();
	scale_local(scl);
}

Basis Basis::orthogonalized() const {
	Basis c = *this;
	c.orthogonalize();
	return c;
}

Basis Basis::looking_at(const Vector3 &p_target, const Vector3 &p_up, bool p_use_model_front) {
	ERR_FAIL_COND_V_MSG(p_target.is_zero_approx(), Basis(), "The target vector can't be zero.");
	ERR_FAIL_COND_V_MSG(p_up.is_zero_approx(), Basis(), "The up vector can't be zero.");
	Vector3 v_z = p_target.normalized();
	// Without p_use_model_front the basis' -Z axis points at the target; with it, +Z does.
	if (!p_use_model_front) {
		v_z = -v_z;
	}
	// p_up need not be unit length or perpendicular to the target, since only its cross product
	// with v_z counts. Target (0, 0, -1) with up (0, 1, 0) gives v_z = (0, 0, 1) and v_x = (1, 0,
	// 0), hence the identity.
	Vector3 v_x = p_up.cross(v_z);
	ERR_FAIL_COND_V_MSG(v_x.is_zero_approx(), Basis(), "The target vector and up vector can't be parallel to each other.");
	v_x.normalize();
	// Already unit length, because v_z and v_x are perpendicular unit vectors.
	Vector3 v_y = v_z.cross(v_x);
	return Basis(v_x, v_y, v_z);
}

void Basis::_set_diagonal(const Vector3 &p_diag) {
	set(p_diag.x, 0, 0, 0, p_diag.y, 0, 0, 0, p_diag.z);
}

} // namespace godot
