#pragma once

#include <godot_cpp/classes/global_constants.hpp>
#include <godot_cpp/core/math.hpp>
#include <godot_cpp/variant/vector3.hpp>

namespace godot {

// The points p with normal·p = d; a point is "over" the plane when normal·p > d.
struct _NO_DISCARD_ Plane {
	Vector3 normal;
	real_t d = 0;

	void set_normal(const Vector3 &p_normal) { normal = p_normal; }
	_FORCE_INLINE_ Vector3 get_normal() const { return normal; }

	void normalize() {
		real_t l = normal.length();
		if (l == 0) {
			*this = Plane(0, 0, 0, 0);
			return;
		}
		normal /= l;
		d /= l;
	}
	Plane normalized() const {
		Plane p = *this;
		p.normalize();
		return p;
	}

	Vector3 get_any_perpendicular_normal() const;

	_FORCE_INLINE_ bool is_point_over(const Vector3 &p_point) const { return normal.dot(p_point) > d; }
	// Signed: positive over the plane.
	_FORCE_INLINE_ real_t distance_to(const Vector3 &p_point) const { return normal.dot(p_point) - d; }
	_FORCE_INLINE_ bool has_point(const Vector3 &p_point, real_t p_tolerance = (real_t)CMP_EPSILON) const {
		return Math::abs(normal.dot(p_point) - d) <= p_tolerance;
	}

	// The intersections return false, leaving the out-parameter alone, when there is none.
	bool intersect_3(const Plane &p_plane1, const Plane &p_plane2, Vector3 *r_result = nullptr) const;
	// Only forward along p_dir; a ray parallel to the plane never hits.
	bool intersects_ray(const Vector3 &p_from, const Vector3 &p_dir, Vector3 *p_intersection) const;
	bool intersects_segment(const Vector3 &p_begin, const Vector3 &p_end, Vector3 *p_intersection) const;

	_FORCE_INLINE_ Vector3 project(const Vector3 &p_point) const { return p_point - normal * distance_to(p_point); }

	Plane operator-() const { return Plane(-normal, -d); }
	bool is_equal_approx(const Plane &p_plane) const { return normal.is_equal_approx(p_plane.normal) && Math::is_equal_approx(d, p_plane.d); }
	bool is_equal_approx_any_side(const Plane &p_plane) const {
		return (normal.is_equal_approx(p_plane.normal) && Math::is_equal_approx(d, p_plane.d)) || (normal.is_equal_approx(-p_plane.normal) && Math::is_equal_approx(d, -p_plane.d));
	}
	bool is_finite() const { return normal.is_finite() && Math::is_finite(d); }

	bool operator==(const Plane &p_plane) const { return normal == p_plane.normal && d == p_plane.d; }
	bool operator!=(const Plane &p_plane) const { return normal != p_plane.normal || d != p_plane.d; }

	Plane() {}
	Plane(real_t p_a, real_t p_b, real_t p_c, real_t p_d)
			: normal(p_a, p_b, p_c), d(p_d) {}
	Plane(const Vector3 &p_normal, real_t p_d = 0.0)
			: normal(p_normal), d(p_d) {}
	Plane(const Vector3 &p_normal, const Vector3 &p_point)
			: normal(p_normal), d(p_normal.dot(p_point)) {}
	// Clockwise: normal = normalise((a - c) × (a - b)), which faces the side from which a, b, c
	// are seen clockwise (the engine's front faces).
	Plane(const Vector3 &p_point1, const Vector3 &p_point2, const Vector3 &p_point3, ClockDirection p_dir = CLOCKWISE) {
		if (p_dir == CLOCKWISE) {
			normal = (p_point1 - p_point3).cross(p_point1 - p_point2);
		} else {
			normal = (p_point1 - p_point2).cross(p_point1 - p_point3);
		}
		normal.normalize();
		d = normal.dot(p_point1);
	}

	STANDIN_INTERNAL()
	_FORCE_INLINE_ Vector3 get_center() const { return normal * d; }
};

} // namespace godot
