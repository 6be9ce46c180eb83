#pragma once

#include <godot_cpp/classes/resource.hpp>
#include <godot_cpp/core/class_db.hpp>
#include <godot_cpp/variant/color.hpp>
#include <godot_cpp/variant/packed_color_array.hpp>
#include <godot_cpp/variant/packed_float32_array.hpp>

#include <vector>

namespace godot {

// A colour ramp: points of (offset, colour). A new gradient goes from black at 0 to white at 1.
class Gradient : public Resource {
	GDCLASS(Gradient, Resource)

public:
	enum InterpolationMode {
		GRADIENT_INTERPOLATE_LINEAR = 0,
		GRADIENT_INTERPOLATE_CONSTANT = 1,
		GRADIENT_INTERPOLATE_CUBIC = 2,
	};

	enum ColorSpace {
		GRADIENT_COLOR_SPACE_SRGB = 0,
		GRADIENT_COLOR_SPACE_LINEAR_SRGB = 1,
		GRADIENT_COLOR_SPACE_OKLAB = 2,
	};

	STANDIN_INTERNAL()
	struct Point {
		float offset = 0.0f;
		Color color;
	};

private:
	// In the order the points were given: set_offsets and set_colors fill them index by index. add_point
	// sorts them; sampling always reads the sorted copy.
	std::vector<Point> _points;
	std::vector<Point> _sorted;
	InterpolationMode _interpolation_mode = GRADIENT_INTERPOLATE_LINEAR;
	ColorSpace _interpolation_color_space = GRADIENT_COLOR_SPACE_SRGB;

	void _points_changed();

protected:
	static void _bind_methods();

	STANDIN_INTERNAL()
	void _standin_copy_from(const Resource &p_source, bool p_subresources) override;

public:
	Gradient();

	void add_point(double p_offset, const Color &p_color);
	// The last point stays: removing it is an error.
	void remove_point(int32_t p_point);
	void set_offset(int32_t p_point, double p_offset);
	double get_offset(int32_t p_point);
	void set_color(int32_t p_point, const Color &p_color);
	Color get_color(int32_t p_point);
	// Mirrors the offsets (offset becomes 1 - offset).
	void reverse();
	// The colour at p_offset, clamped to the first and last points' colours outside them.
	Color sample(double p_offset);
	int32_t get_point_count() const { return int32_t(_points.size()); }

	// Both resize the point list to the array's length; new points are black at offset 0.
	void set_offsets(const PackedFloat32Array &p_offsets);
	PackedFloat32Array get_offsets() const;
	void set_colors(const PackedColorArray &p_colors);
	PackedColorArray get_colors() const;

	void set_interpolation_mode(InterpolationMode p_interp_mode);
	InterpolationMode get_interpolation_mode() { return _interpolation_mode; }
	void set_interpolation_color_space(ColorSpace p_color_space);
	ColorSpace get_interpolation_color_space() { return _interpolation_color_space; }
};

} // namespace godot

VARIANT_ENUM_CAST(godot::Gradient::InterpolationMode);
VARIANT_ENUM_CAST(godot::Gradient::ColorSpace);
