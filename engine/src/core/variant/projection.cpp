/*
 * Builds and analyses 4x4 projection matrices, stored by column as columns[column][row], for a
 * camera looking down -Z. The setters write perspective, orthogonal or frustum matrices. The
 * parameters are not kept: the getters recover them by extracting clip planes from the matrix rows
 * and, for corners and extents, intersecting three planes. The rest is general matrix algebra and
 * conversion to and from Transform3D.
 */
#include <godot_cpp/variant/projection.hpp>

#include <godot_cpp/core/error_macros.hpp>

namespace godot {

namespace {

// A clip coordinate is a row times the point, so plane extraction needs rows, gathered here from
// the four columns.
Vector4 matrix_row(const Projection &p_m, int p_row) {
	return Vector4(p_m.columns[0][p_row], p_m.columns[1][p_row], p_m.columns[2][p_row], p_m.columns[3][p_row]);
}

} // namespace

real_t Projection::determinant() const {
	// Laplace expansion over 2x2 minors of the first two and the last two columns.
	const Vector4 &c0 = columns[0];
	const Vector4 &c1 = columns[1];
	const Vector4 &c2 = columns[2];
	const Vector4 &c3 = columns[3];
	// Each s minor is paired with the k minor of the two rows it leaves out: s0 uses rows 0 and 1,
	// k5 rows 2 and 3. For the identity just s0 and k5 are 1 and the others 0, which gives 1.
	real_t s0 = c0[0] * c1[1] - c0[1] * c1[0];
	real_t s1 = c0[0] * c1[2] - c0[2] * c1[0];
	real_t s2 = c0[0] * c1[3] - c0[3] * c1[0];
	real_t s3 = c0[1] * c1[2] - c0[2] * c1[1];
	real_t s4 = c0[1] * c1[3] - c0[3] * c1[1];
	real_t s5 = c0[2] * c1[3] - c0[3] * c1[2];
	real_t k5 = c2[2] * c3[3] - c2[3] * c3[2];
	real_t k4 = c2[1] * c3[3] - c2[3] * c3[1];
	real_t k3 = c2[1] * c3[2] - c2[2] * c3[1];
	real_t k2 = c2[0] * c3[3] - c2[3] * c3[0];
	real_t k1 = c2[0] * c3[2] - c2[2] * c3[0];
	real_t k0 = c2[0] * c3[1] - c2[1] * c3[0];
	return s0 * k5 - s1 * k4 + s2 * k3 + s3 * k2 - s4 * k1 + s5 * k0;
}

void Projection::set_identity() {
	for (int i = 0; i < 4; i++) {
		for (int j = 0; j < 4; j++) {
			columns[i][j] = i == j ? 1 : 0;
		}
	}
}

void Projection::set_zero() {
	for (int i = 0; i < 4; i++) {
		columns[i] = Vector4();
	}
}

void Projection::set_perspective(real_t p_fovy_degrees, real_t p_aspect, real_t p_z_near, real_t p_z_far, bool p_flip_fov) {
	// The code below needs the vertical angle, so a flipped one is converted first.
	if (p_flip_fov) {
		p_fovy_degrees = get_fovy(p_fovy_degrees, 1.0f / p_aspect);
	}
	real_t radians = Math::deg_to_rad(p_fovy_degrees * 0.5f);
	real_t delta_z = p_z_far - p_z_near;
	real_t sine = Math::sin(radians);
	// Each of these would cause a division by zero. Returning before set_identity leaves the
	// previous matrix in place.
	if (delta_z == 0 || sine == 0 || p_aspect == 0) {
		return;
	}
	real_t cotangent = Math::cos(radians) / sine;

	set_identity();
	// At 90 degrees the half angle is 45 and the cotangent 1, so an aspect of 2 gives 0.5 here and
	// 1 for y.
	columns[0][0] = cotangent / p_aspect;
	columns[1][1] = cotangent;
	columns[2][2] = -(p_z_far + p_z_near) / delta_z;
	// Puts -z into w, so dividing by w shrinks distant things. With near 1 and far 3 the depth
	// terms are -2 and -3: z = -1 maps to -1, and z = -3 to 3 / 3 = 1.
	columns[2][3] = -1;
	columns[3][2] = -2 * p_z_near * p_z_far / delta_z;
	columns[3][3] = 0;
}

void Projection::set_orthogonal(real_t p_left, real_t p_right, real_t p_bottom, real_t p_top, real_t p_znear, real_t p_zfar) {
	set_identity();
	// Scale and offset map each range to -1..1: left 0 and right 4 give 0.5 and -1, so x = 0 lands
	// on -1 and x = 4 on 1. The bottom row stays 0, 0, 0, 1, so there is no perspective divide.
	columns[0][0] = 2.0f / (p_right - p_left);
	columns[3][0] = -((p_right + p_left) / (p_right - p_left));
	columns[1][1] = 2.0f / (p_top - p_bottom);
	columns[3][1] = -((p_top + p_bottom) / (p_top - p_bottom));
	columns[2][2] = -2.0f / (p_zfar - p_znear);
	columns[3][2] = -((p_zfar + p_znear) / (p_zfar - p_znear));
	columns[3][3] = 1;
}

void Projection::set_orthogonal(real_t p_size, real_t p_aspect, real_t p_znear, real_t p_zfar, bool p_flip_fov) {
	// The call below expects a width. Size 10 with aspect 2 is taken as a height and becomes width
	// 20, so x spans -10..10 and y -5..5; flipped, 10 is already the width and y spans -2.5..2.5.
	if (!p_flip_fov) {
		p_size *= p_aspect;
	}
	set_orthogonal(-p_size / 2, p_size / 2, -p_size / p_aspect / 2, p_size / p_aspect / 2, p_znear, p_zfar);
}

void Projection::set_frustum(real_t p_left, real_t p_right, real_t p_bottom, real_t p_top, real_t p_near, real_t p_far) {
	// The checks come before set_zero, so a rejected call leaves the matrix unchanged. They also
	// rule out zero divisors.
	ERR_FAIL_COND_MSG(p_right <= p_left, "The frustum's right edge must be to the right of its left edge.");
	ERR_FAIL_COND_MSG(p_top <= p_bottom, "The frustum's top edge must be above its bottom edge.");
	ERR_FAIL_COND_MSG(p_far <= p_near, "The frustum's far plane must be beyond its near plane.");
	set_zero();
	columns[0][0] = 2 * p_near / (p_right - p_left);
	columns[1][1] = 2 * p_near / (p_top - p_bottom);
	// The off-centre terms are 0 for a symmetric frustum, which is what get_fov tests for.
	columns[2][0] = (p_right + p_left) / (p_right - p_left);
	columns[2][1] = (p_top + p_bottom) / (p_top - p_bottom);
	columns[2][2] = -(p_far + p_near) / (p_far - p_near);
	columns[2][3] = -1;
	columns[3][2] = -2 * p_far * p_near / (p_far - p_near);
}

void Projection::set_frustum(real_t p_size, real_t p_aspect, Vector2 p_offset, real_t p_near, real_t p_far, bool p_flip_fov) {
	if (!p_flip_fov) {
		p_size *= p_aspect;
	}
	// The offset moves opposite edges by the same amount, so the size of the opening stays the
	// same.
	set_frustum(-p_size / 2 + p_offset.x, p_size / 2 + p_offset.x, -p_size / p_aspect / 2 + p_offset.y, p_size / p_aspect / 2 + p_offset.y, p_near, p_far);
}

real_t Projection::get_z_far() const {
	return get_projection_plane(PLANE_FAR).d;
}

real_t Projection::get_z_near() const {
	// The near plane's normal points back along +Z, so its d is minus the distance: near 1 gives
	// normal (0, 0, 1) and d = -1. The far normal points along -Z, so its d needs no sign change.
	return -get_projection_plane(PLANE_NEAR).d;
}

real_t Projection::get_aspect() const {
	Vector2 half_extents = get_viewport_half_extents();
	return half_extents.x / half_extents.y;
}

real_t Projection::get_fov() const {
	Plane right_plane = get_projection_plane(PLANE_RIGHT);
	// For an upright side plane, the normal's x is the cosine of the angle between that side and
	// the view axis. At 90 degrees it is 0.707, giving 45, which is doubled below. The result is
	// the horizontal angle.
	real_t right = Math::rad_to_deg(Math::acos(Math::abs(right_plane.normal.x)));
	if (columns[2][0] == 0 && columns[2][1] == 0) {
		return right * 2.0f;
	}
	// An off-centre frustum: the two sides make different angles with the view axis.
	Plane left_plane = get_projection_plane(PLANE_LEFT);
	return Math::rad_to_deg(Math::acos(Math::abs(left_plane.normal.x))) + right;
}

// Clip space keeps -w <= x, y, z <= w. Each side is a row combination that must stay
// non-negative, (A, B, C, D)·(p, 1) >= 0; the plane returned is -(A, B, C)·p = D, normalised, so
// that "over" means outside.
Plane Projection::get_projection_plane(Planes p_plane) const {
	Vector4 w = matrix_row(*this, 3);
	Vector4 side;
	switch (p_plane) {
		case PLANE_NEAR:
			side = w + matrix_row(*this, 2);
			break;
		case PLANE_FAR:
			side = w - matrix_row(*this, 2);
			break;
		case PLANE_LEFT:
			side = w + matrix_row(*this, 0);
			break;
		case PLANE_TOP:
			side = w - matrix_row(*this, 1);
			break;
		case PLANE_RIGHT:
			side = w - matrix_row(*this, 0);
			break;
		case PLANE_BOTTOM:
			side = w + matrix_row(*this, 1);
			break;
		default:
			ERR_FAIL_V_MSG(Plane(), "Invalid projection plane.");
	}
	Plane plane(-side.x, -side.y, -side.z, side.w);
	// Needed so that d is a true distance and the normal's components can be used as cosines.
	plane.normalize();
	return plane;
}

bool Projection::get_endpoints(const Transform3D &p_transform, Vector3 *p_8points) const {
	// Fixes the output order: the four far corners, then the four near ones, left before right and
	// top before bottom. p_8points must have room for eight.
	static const Planes corners[8][3] = {
		{ PLANE_FAR, PLANE_LEFT, PLANE_TOP },
		{ PLANE_FAR, PLANE_LEFT, PLANE_BOTTOM },
		{ PLANE_FAR, PLANE_RIGHT, PLANE_TOP },
		{ PLANE_FAR, PLANE_RIGHT, PLANE_BOTTOM },
		{ PLANE_NEAR, PLANE_LEFT, PLANE_TOP },
		{ PLANE_NEAR, PLANE_LEFT, PLANE_BOTTOM },
		{ PLANE_NEAR, PLANE_RIGHT, PLANE_TOP },
		{ PLANE_NEAR, PLANE_RIGHT, PLANE_BOTTOM },
	};
	for (int i = 0; i < 8; i++) {
		Vector3 point;
		bool found = get_projection_plane(corners[i][0]).intersect_3(get_projection_plane(corners[i][1]), get_projection_plane(corners[i][2]), &point);
		// On failure, corners found earlier have already been written to p_8points.
		ERR_FAIL_COND_V_MSG(!found, false, "The projection's frustum planes do not meet.");
		p_8points[i] = p_transform.xform(point);
	}
	return true;
}

Vector2 Projection::get_viewport_half_extents() const {
	Vector3 point;
	// The near, right and top planes meet in one corner, whose x and y are the half extents when
	// the view is centred. At 90 degrees, aspect 2 and near 1 this is (2, 1).
	get_projection_plane(PLANE_NEAR).intersect_3(get_projection_plane(PLANE_RIGHT), get_projection_plane(PLANE_TOP), &point);
	return Vector2(point.x, point.y);
}

Vector2 Projection::get_far_plane_half_extents() const {
	Vector3 point;
	get_projection_plane(PLANE_FAR).intersect_3(get_projection_plane(PLANE_RIGHT), get_projection_plane(PLANE_TOP), &point);
	return Vector2(point.x, point.y);
}

// Gauss-Jordan elimination with partial pivoting.
void Projection::invert() {
	// The matrix on the left and the identity on the right, indexed by row first, unlike columns.
	real_t a[4][8];
	for (int r = 0; r < 4; r++) {
		for (int c = 0; c < 4; c++) {
			a[r][c] = columns[c][r];
			a[r][c + 4] = r == c ? 1 : 0;
		}
	}
	for (int col = 0; col < 4; col++) {
		// Taking the largest entry in the column limits rounding error and avoids a zero on the
		// diagonal where another row can be swapped in.
		int pivot = col;
		for (int r = col + 1; r < 4; r++) {
			if (Math::abs(a[r][col]) > Math::abs(a[pivot][col])) {
				pivot = r;
			}
		}
		// A singular matrix has no inverse. The columns have not been written yet, so it stays
		// unchanged, and inverse() then returns a plain copy.
		if (a[pivot][col] == 0) {
			return;
		}
		if (pivot != col) {
			for (int c = 0; c < 8; c++) {
				real_t tmp = a[col][c];
				a[col][c] = a[pivot][c];
				a[pivot][c] = tmp;
			}
		}
		real_t inv = 1.0f / a[col][col];
		for (int c = 0; c < 8; c++) {
			a[col][c] *= inv;
		}
		for (int r = 0; r < 4; r++) {
			// Saved before the row is changed, since the loop below overwrites a[r][col].
			real_t f = a[r][col];
			if (r == col || f == 0) {
				continue;
			}
			for (int c = 0; c < 8; c++) {
				a[r][c] -= f * a[col][c];
			}
		}
	}
	// The left half is now the identity, so the right half holds the inverse.
	for (int r = 0; r < 4; r++) {
		for (int c = 0; c < 4; c++) {
			columns[c][r] = a[r][c + 4];
		}
	}
}

Projection Projection::inverse() const {
	Projection p = *this;
	p.invert();
	return p;
}

Projection Projection::operator*(const Projection &p_matrix) const {
	Projection result;
	for (int j = 0; j < 4; j++) {
		// Transforms each column of p_matrix by this matrix, so in a product A * B applied to a
		// vector, B acts first.
		result.columns[j] = xform(p_matrix.columns[j]);
	}
	return result;
}

int Projection::get_pixels_per_meter(int p_for_pixel_width) const {
	Vector3 result = xform(Vector3(1, 0, -1));
	// Maps x from -1..1 to 0..width and truncates: 0.5 with width 800 gives 600.
	return int((result.x * 0.5f + 0.5f) * p_for_pixel_width);
}

Projection::operator Transform3D() const {
	// The bottom row is dropped, so perspective terms are lost; an affine matrix converts in full.
	Transform3D tr;
	tr.basis.set_columns(Vector3(columns[0].x, columns[0].y, columns[0].z), Vector3(columns[1].x, columns[1].y, columns[1].z), Vector3(columns[2].x, columns[2].y, columns[2].z));
	tr.origin = Vector3(columns[3].x, columns[3].y, columns[3].z);
	return tr;
}

Projection::Projection(const Transform3D &p_transform) {
	const Basis &b = p_transform.basis;
	// Basis stores rows, so each column gathers one component from all three. The bottom row
	// becomes 0, 0, 0, 1.
	columns[0] = Vector4(b.rows[0][0], b.rows[1][0], b.rows[2][0], 0);
	columns[1] = Vector4(b.rows[0][1], b.rows[1][1], b.rows[2][1], 0);
	columns[2] = Vector4(b.rows[0][2], b.rows[1][2], b.rows[2][2], 0);
	columns[3] = Vector4(p_transform.origin.x, p_transform.origin.y, p_transform.origin.z, 1);
}

} // namespace godot
