#pragma once

#include <godot_cpp/classes/resource.hpp>
#include <godot_cpp/core/class_db.hpp>
#include <godot_cpp/variant/packed_float32_array.hpp>
#include <godot_cpp/variant/packed_vector3_array.hpp>
#include <godot_cpp/variant/vector3.hpp>

#include <vector>

namespace godot {

// A chain of cubic Bézier segments. Each point has handles relative to it; the segment from point i to
// i + 1 runs through position_i, position_i + out_i, position_i+1 + in_i+1 and position_i+1. Distances
// along the curve are read from a baked polyline that is rebuilt on the first query after a change.
class Curve3D : public Resource {
	GDCLASS(Curve3D, Resource)

	struct Point {
		Vector3 position;
		Vector3 in;
		Vector3 out;
	};

	std::vector<Point> _points;
	float _bake_interval = 0.2f;

	// The baked polyline holds every control point and, between two of them, points at about
	// bake_interval of arc length apart; _baked_distances[i] is the length of the polyline up to point i.
	mutable bool _baked_dirty = true;
	mutable std::vector<Vector3> _baked_points;
	mutable std::vector<float> _baked_distances;

	void _changed();
	void _bake() const;
	Vector3 _segment_point(int p_segment, float p_t) const;

protected:
	static void _bind_methods();

	STANDIN_INTERNAL()
	void _standin_copy_from(const Resource &p_source, bool p_subresources) override;

public:
	int32_t get_point_count() const { return int32_t(_points.size()); }
	// Grows with points at the origin and zero handles, or drops the last points.
	void set_point_count(int32_t p_count);
	void add_point(const Vector3 &p_position, const Vector3 &p_in = Vector3(), const Vector3 &p_out = Vector3(), int32_t p_index = -1);
	void remove_point(int32_t p_index);
	void clear_points();
	void set_point_position(int32_t p_index, const Vector3 &p_position);
	Vector3 get_point_position(int32_t p_index) const;
	void set_point_in(int32_t p_index, const Vector3 &p_in);
	Vector3 get_point_in(int32_t p_index) const;
	void set_point_out(int32_t p_index, const Vector3 &p_out);
	Vector3 get_point_out(int32_t p_index) const;
	// The point at p_t along segment floor(p_t) (clamped to the curve's ends).
	Vector3 sample(int32_t p_index, double p_offset) const;

	void set_bake_interval(double p_distance);
	double get_bake_interval() const { return _bake_interval; }

	double get_baked_length() const;
	PackedVector3Array get_baked_points() const;
	// The point at p_offset metres along the baked polyline, the offset clamped to [0, length]. The
	// cubic form interpolates between the baked points with a Catmull-Rom spline instead of linearly.
	Vector3 sample_baked(double p_offset = 0.0f, bool p_cubic = false) const;
	// The distance along the curve of the baked point nearest to p_to_point.
	double get_closest_offset(const Vector3 &p_to_point) const;
	Vector3 get_closest_point(const Vector3 &p_to_point) const;
};

} // namespace godot
