/*
 * Answers overlap and hit questions about an axis-aligned box, taking position as its lowest
 * corner and position + size as its highest, so sizes are expected to be non-negative. Box,
 * segment and ray tests work axis by axis and give up at the first axis that rules out a hit; the
 * plane test looks at the eight corners instead. The methods change nothing in the box, and the
 * segment and ray tests write their optional results only on a hit.
 */
#include <godot_cpp/variant/aabb.hpp>

#include <godot_cpp/core/error_macros.hpp>

namespace godot {

// Keeps the larger minimum and the smaller maximum per axis: spans 0..2 and 1..5 give 1..2, so
// size 1. The comparisons are strict, so boxes that merely touch yield a box of zero thickness,
// not the default one.
AABB AABB::intersection(const AABB &p_aabb) const {
	Vector3 src_min = position;
	Vector3 src_max = position + size;
	Vector3 dst_min = p_aabb.position;
	Vector3 dst_max = p_aabb.position + p_aabb.size;
	Vector3 min;
	Vector3 max;
	for (int i = 0; i < 3; i++) {
		if (src_min[i] > dst_max[i] || src_max[i] < dst_min[i]) {
			return AABB();
		}
		min[i] = src_min[i] > dst_min[i] ? src_min[i] : dst_min[i];
		max[i] = src_max[i] < dst_max[i] ? src_max[i] : dst_max[i];
	}
	return AABB(min, max - min);
}

// Slabs: clip the parameter range [0, 1] against each axis' pair of faces; the face that
// raised the lower bound last is the one hit. A segment starting inside reports its start and a
// zero normal.
bool AABB::intersects_segment(const Vector3 &p_from, const Vector3 &p_to, Vector3 *r_intersection_point, Vector3 *r_normal) const {
	real_t t_min = 0;
	real_t t_max = 1;
	int axis = 0;
	real_t sign = 0;
	for (int i = 0; i < 3; i++) {
		real_t seg_from = p_from[i];
		real_t seg_to = p_to[i];
		real_t box_begin = position[i];
		real_t box_end = box_begin + size[i];
		real_t cmin;
		real_t cmax;
		real_t csign;
		// Moving up the axis, the segment enters by the low face, hence the normal of -1. From -1
		// to 3 against a box spanning 0..2, cmin is 1/4 and cmax is 3/4.
		if (seg_from < seg_to) {
			if (seg_from > box_end || seg_to < box_begin) {
				return false;
			}
			real_t length = seg_to - seg_from;
			cmin = seg_from < box_begin ? (box_begin - seg_from) / length : 0;
			cmax = seg_to > box_end ? (box_end - seg_from) / length : 1;
			csign = -1;
		} else {
			// Also handles a segment with no extent on this axis. Past this check its coordinate
			// lies within the box, so neither division by the zero length is evaluated.
			if (seg_to > box_end || seg_from < box_begin) {
				return false;
			}
			real_t length = seg_to - seg_from;
			cmin = seg_from > box_end ? (box_end - seg_from) / length : 0;
			cmax = seg_to < box_begin ? (box_begin - seg_from) / length : 1;
			csign = 1;
		}
		if (cmin > t_min) {
			t_min = cmin;
			axis = i;
			sign = csign;
		}
		if (cmax < t_max) {
			t_max = cmax;
		}
		if (t_max < t_min) {
			return false;
		}
	}
	if (r_normal) {
		Vector3 normal;
		normal[axis] = sign;
		*r_normal = normal;
	}
	if (r_intersection_point) {
		*r_intersection_point = p_from + (p_to - p_from) * t_min;
	}
	return true;
}

// As the engine, a ray starting inside the box reports the point where it entered, behind its
// start.
bool AABB::intersects_ray(const Vector3 &p_from, const Vector3 &p_dir, Vector3 *r_intersection_point, Vector3 *r_normal) const {
	Vector3 end = position + size;
	real_t t_min = -1e20f;
	real_t t_max = 1e20f;
	int axis = 0;
	for (int i = 0; i < 3; i++) {
		// A ray parallel to this pair of faces cannot be clipped by them; it misses or leaves the
		// range as it is.
		if (p_dir[i] == 0) {
			if (p_from[i] < position[i] || p_from[i] > end[i]) {
				return false;
			}
			continue;
		}
		real_t t1 = (position[i] - p_from[i]) / p_dir[i];
		real_t t2 = (end[i] - p_from[i]) / p_dir[i];
		if (t1 > t2) {
			real_t tmp = t1;
			t1 = t2;
			t2 = tmp;
		}
		if (t1 >= t_min) {
			t_min = t1;
			axis = i;
		}
		// A negative exit parameter means the box lies wholly behind the start.
		if (t2 < t_max) {
			if (t2 < 0) {
				return false;
			}
			t_max = t2;
		}
		if (t_min > t_max) {
			return false;
		}
	}
	if (r_intersection_point) {
		*r_intersection_point = p_from + p_dir * t_min;
	}
	if (r_normal) {
		Vector3 normal;
		// The normal points against the ray's direction on the entry axis.
		normal[axis] = p_dir[axis] >= 0 ? -1 : 1;
		*r_normal = normal;
	}
	return true;
}

// The plane cuts the box when corners lie on both sides; a corner exactly on the plane counts as
// under.
bool AABB::intersects_plane(const Plane &p_plane) const {
	bool over = false;
	bool under = false;
	for (int i = 0; i < 8; i++) {
		if (p_plane.distance_to(get_endpoint(i)) > 0) {
			over = true;
		} else {
			under = true;
		}
	}
	return under && over;
}

// The index is a bit mask, 4 for x, 2 for y and 1 for z: 5 picks the far x, near y and far z.
Vector3 AABB::get_endpoint(int p_point) const {
	ERR_FAIL_COND_V_MSG(p_point < 0 || p_point > 7, Vector3(), "AABB endpoint index out of range (0 to 7).");
	return Vector3(
			(p_point & 4) ? position.x + size.x : position.x,
			(p_point & 2) ? position.y + size.y : position.y,
			(p_point & 1) ? position.z + size.z : position.z);
}

} // namespace godot
