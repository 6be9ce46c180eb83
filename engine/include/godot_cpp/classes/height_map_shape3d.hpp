/*
 * Describes a collision surface as a grid of heights and builds a Bullet shape from it. The grid
 * size and the packed height array are set separately, while the plain float vector and the height
 * limits are kept beside them.
 */
#pragma once

#include <godot_cpp/classes/shape3d.hpp>
#include <godot_cpp/variant/packed_float32_array.hpp>

namespace godot {

// A grid of map_width × map_depth heights one unit apart, centred on the shape's origin.
class HeightMapShape3D : public Shape3D {
	GDCLASS(HeightMapShape3D, Shape3D)

	int32_t _map_width = 2;
	// With the default 2 × 2 grid there are four heights and one cell, reaching from -0.5 to 0.5
	// along width and depth.
	int32_t _map_depth = 2;
	PackedFloat32Array _map_data;
	std::vector<float> _heights;
	real_t _min_height = 0.0;
	real_t _max_height = 0.0;

	void _update_heights();

protected:
	static void _bind_methods();

	STANDIN_INTERNAL()
	btCollisionShape *_standin_build() const override;
	void _standin_free(btCollisionShape *p_shape) const override;

public:
	HeightMapShape3D();
	~HeightMapShape3D() override;

	void set_map_width(int32_t p_width);
	int32_t get_map_width() const { return _map_width; }
	void set_map_depth(int32_t p_depth);
	int32_t get_map_depth() const { return _map_depth; }
	void set_map_data(const PackedFloat32Array &p_data);
	PackedFloat32Array get_map_data() const { return _map_data; }
	double get_min_height() const { return _min_height; }
	double get_max_height() const { return _max_height; }

	STANDIN_INTERNAL()
	bool _standin_intersect_segment(const Vector3 &p_from, const Vector3 &p_to, bool p_hit_from_inside, Vector3 &r_point, Vector3 &r_normal, int32_t &r_face) const override;
	// A height field can have valleys, so it is reported as concave whatever its current heights
	// are.
	bool _standin_is_concave() const override { return true; }
};

} // namespace godot
