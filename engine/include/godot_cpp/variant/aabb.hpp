#pragma once

#include <godot_cpp/core/math.hpp>
#include <godot_cpp/variant/plane.hpp>
#include <godot_cpp/variant/vector3.hpp>

namespace godot {

// Axis-aligned box from position to position + size; the size is expected to be non-negative
// (abs() repairs one that is not).
struct _NO_DISCARD_ AABB {
	Vector3 position;
	Vector3 size;

	real_t get_volume() const { return size.x * size.y * size.z; }
	_FORCE_INLINE_ bool has_volume() const { return size.x > 0 && size.y > 0 && size.z > 0; }
	_FORCE_INLINE_ bool has_surface() const { return size.x > 0 || size.y > 0 || size.z > 0; }

	const Vector3 &get_position() const { return position; }
	void set_position(const Vector3 &p_pos) { position = p_pos; }
	const Vector3 &get_size() const { return size; }
	void set_size(const Vector3 &p_size) { size = p_size; }

	bool operator==(const AABB &p_rval) const { return position == p_rval.position && size == p_rval.size; }
	bool operator!=(const AABB &p_rval) const { return position != p_rval.position || size != p_rval.size; }

	bool is_equal_approx(const AABB &p_aabb) const { return position.is_equal_approx(p_aabb.position) && size.is_equal_approx(p_aabb.size); }
	bool is_finite() const { return position.is_finite() && size.is_finite(); }

	// Touching faces do not count.
	bool intersects(const AABB &p_aabb) const {
		for (int i = 0; i < 3; i++) {
			if (position[i] >= p_aabb.position[i] + p_aabb.size[i] || position[i] + size[i] <= p_aabb.position[i]) {
				return false;
			}
		}
		return true;
	}
	// Touching faces count.
	bool intersects_inclusive(const AABB &p_aabb) const {
		for (int i = 0; i < 3; i++) {
			if (position[i] > p_aabb.position[i] + p_aabb.size[i] || position[i] + size[i] < p_aabb.position[i]) {
				return false;
			}
		}
		return true;
	}
	bool encloses(const AABB &p_aabb) const {
		for (int i = 0; i < 3; i++) {
			if (p_aabb.position[i] < position[i] || p_aabb.position[i] + p_aabb.size[i] > position[i] + size[i]) {
				return false;
			}
		}
		return true;
	}

	AABB merge(const AABB &p_with) const {
		AABB a = *this;
		a.merge_with(p_with);
		return a;
	}
	void merge_with(const AABB &p_aabb) {
		Vector3 begin = position.min(p_aabb.position);
		Vector3 end = (position + size).max(p_aabb.position + p_aabb.size);
		position = begin;
		size = end - begin;
	}
	// An empty box when they do not overlap; touching boxes give a flat one.
	AABB intersection(const AABB &p_aabb) const;

	// The hit nearest to p_from and the normal of the face hit. A segment starting inside gives its
	// start and a zero normal; a ray starting inside gives the entry point behind its start.
	bool intersects_segment(const Vector3 &p_from, const Vector3 &p_to, Vector3 *r_intersection_point = nullptr, Vector3 *r_normal = nullptr) const;
	bool intersects_ray(const Vector3 &p_from, const Vector3 &p_dir, Vector3 *r_intersection_point = nullptr, Vector3 *r_normal = nullptr) const;
	// True when corners lie on both sides.
	bool intersects_plane(const Plane &p_plane) const;

	// Inclusive on all faces.
	_FORCE_INLINE_ bool has_point(const Vector3 &p_point) const {
		for (int i = 0; i < 3; i++) {
			if (p_point[i] < position[i] || p_point[i] > position[i] + size[i]) {
				return false;
			}
		}
		return true;
	}

	_FORCE_INLINE_ Vector3 get_support(const Vector3 &p_direction) const {
		Vector3 support = position;
		for (int i = 0; i < 3; i++) {
			if (p_direction[i] > 0) {
				support[i] += size[i];
			}
		}
		return support;
	}

	Vector3 get_longest_axis() const {
		Vector3 axis;
		axis[get_longest_axis_index()] = 1;
		return axis;
	}
	int get_longest_axis_index() const {
		int axis = 0;
		for (int i = 1; i < 3; i++) {
			if (size[i] > size[axis]) {
				axis = i;
			}
		}
		return axis;
	}
	_FORCE_INLINE_ real_t get_longest_axis_size() const { return size[get_longest_axis_index()]; }
	Vector3 get_shortest_axis() const {
		Vector3 axis;
		axis[get_shortest_axis_index()] = 1;
		return axis;
	}
	int get_shortest_axis_index() const {
		int axis = 0;
		for (int i = 1; i < 3; i++) {
			if (size[i] < size[axis]) {
				axis = i;
			}
		}
		return axis;
	}
	_FORCE_INLINE_ real_t get_shortest_axis_size() const { return size[get_shortest_axis_index()]; }

	AABB grow(real_t p_by) const {
		AABB aabb = *this;
		aabb.grow_by(p_by);
		return aabb;
	}
	_FORCE_INLINE_ void grow_by(real_t p_amount) {
		position -= Vector3(p_amount, p_amount, p_amount);
		size += Vector3(p_amount, p_amount, p_amount) * 2.0f;
	}

	// Corner i has bit 2 for +x, bit 1 for +y, bit 0 for +z.
	Vector3 get_endpoint(int p_point) const;

	AABB expand(const Vector3 &p_vector) const {
		AABB aabb = *this;
		aabb.expand_to(p_vector);
		return aabb;
	}
	_FORCE_INLINE_ void expand_to(const Vector3 &p_vector) {
		Vector3 begin = position.min(p_vector);
		Vector3 end = (position + size).max(p_vector);
		position = begin;
		size = end - begin;
	}

	_FORCE_INLINE_ void project_range_in_plane(const Plane &p_plane, real_t &r_min, real_t &r_max) const {
		Vector3 half_extents = size * 0.5f;
		Vector3 center = position + half_extents;
		real_t length = p_plane.normal.abs().dot(half_extents);
		real_t distance = p_plane.distance_to(center);
		r_min = distance - length;
		r_max = distance + length;
	}

	_FORCE_INLINE_ AABB abs() const { return AABB(position + size.minf(0), size.abs()); }

	_FORCE_INLINE_ Vector3 get_center() const { return position + size * 0.5f; }
	_FORCE_INLINE_ Vector3 get_end() const { return position + size; }
	_FORCE_INLINE_ void set_end(const Vector3 &p_end) { size = p_end - position; }

	AABB() {}
	AABB(const Vector3 &p_pos, const Vector3 &p_size)
			: position(p_pos), size(p_size) {}
};

} // namespace godot
