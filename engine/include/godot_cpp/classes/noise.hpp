#pragma once

#include <godot_cpp/classes/ref.hpp>
#include <godot_cpp/classes/resource.hpp>
#include <godot_cpp/core/class_db.hpp>
#include <godot_cpp/variant/typed_array.hpp>
#include <godot_cpp/variant/vector2.hpp>
#include <godot_cpp/variant/vector3.hpp>

namespace godot {

class Image;

// The base of the noise generators; the base itself returns 0 everywhere.
class Noise : public Resource {
	GDCLASS(Noise, Resource)

protected:
	static void _bind_methods();

public:
	double get_noise_1d(double p_x) const { return _standin_sample_2d(p_x, 0.0); }
	double get_noise_2d(double p_x, double p_y) const { return _standin_sample_2d(p_x, p_y); }
	double get_noise_2dv(const Vector2 &p_v) const { return _standin_sample_2d(p_v.x, p_v.y); }
	double get_noise_3d(double p_x, double p_y, double p_z) const { return _standin_sample_3d(p_x, p_y, p_z); }
	double get_noise_3dv(const Vector3 &p_v) const { return _standin_sample_3d(p_v.x, p_v.y, p_v.z); }

	// An L8 image of the 2D noise (or of the z = 0 slice of the 3D noise). Normalised images span 0..255
	// between the smallest and largest value found; otherwise [-1, 1] maps to 0..255.
	Ref<Image> get_image(int32_t p_width, int32_t p_height, bool p_invert = false, bool p_in_3d_space = false, bool p_normalize = true) const;
	TypedArray<Image> get_image_3d(int32_t p_width, int32_t p_height, int32_t p_depth, bool p_invert = false, bool p_normalize = true) const;
	// Not seamless in the stand-in: the plain image of the same size.
	Ref<Image> get_seamless_image(int32_t p_width, int32_t p_height, bool p_invert = false, bool p_in_3d_space = false, double p_skirt = 0.1, bool p_normalize = true) const;
	TypedArray<Image> get_seamless_image_3d(int32_t p_width, int32_t p_height, int32_t p_depth, bool p_invert = false, double p_skirt = 0.1, bool p_normalize = true) const;

	STANDIN_INTERNAL()
	// The sampling methods are not virtual in the binding layer; a Ref<Noise> reaches the generator
	// behind it through these, the 1D noise along y = 0 of the 2D one.
	virtual double _standin_sample_2d(double p_x, double p_y) const;
	virtual double _standin_sample_3d(double p_x, double p_y, double p_z) const;
};

} // namespace godot
