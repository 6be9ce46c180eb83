/*
 * Renders noise into 8-bit grayscale images, one for a plane or a list of slices for a volume.
 * Each request is checked for size, then sampled into a float buffer while the smallest and
 * largest values are tracked. Only after the last sample are the floats turned into bytes, because
 * normalising needs the final extremes.
 */
#include <godot_cpp/classes/image.hpp>
#include <godot_cpp/classes/noise.hpp>
#include <godot_cpp/core/class_db.hpp>
#include <godot_cpp/variant/packed_byte_array.hpp>

#include "core/output.hpp"

#include <algorithm>
#include <vector>

namespace godot {

namespace {

// Turns sampled values into L8 bytes: either stretched between their own extremes or [-1, 1] → 0..255.
Ref<Image> values_to_image(int32_t p_width, int32_t p_height, const float *p_values, float p_min, float p_max, bool p_invert, bool p_normalize) {
	PackedByteArray data;
	data.resize(int64_t(p_width) * p_height);
	// Taken after the resize, which may move the buffer.
	uint8_t *bytes = data.ptrw();
	const float range = p_max - p_min;
	for (int64_t i = 0; i < data.size(); i++) {
		// With a range of 0, as for constant noise, every sample becomes 0 instead of dividing by
		// zero. Extremes of -0.5 and 0.5 bring a sample of 0 to 0.5; without normalising, -1, 0
		// and 1 become 0, 0.5 and 1.
		float v = p_normalize ? (range > 0.0f ? (p_values[i] - p_min) / range : 0.0f) : p_values[i] * 0.5f + 0.5f;
		// Converting a float too large or too small for uint8_t is undefined, so stray samples are
		// clamped first.
		v = std::clamp(v, 0.0f, 1.0f);
		// Truncates, so 0.5 gives 127 (128 when inverted) and only a full 1.0 gives 255.
		uint8_t byte = uint8_t(v * 255.0f);
		bytes[i] = p_invert ? uint8_t(255 - byte) : byte;
	}
	return Image::create_from_data(p_width, p_height, false, Image::FORMAT_L8, data);
}

// The cap is 2^28 samples, which is 1 GiB as floats: 16384 by 16384 at depth 1 just passes.
bool valid_size(int32_t p_width, int32_t p_height, int32_t p_depth) {
	return p_width > 0 && p_height > 0 && p_depth > 0 && int64_t(p_width) * p_height * p_depth <= (int64_t(1) << 28);
}

} // namespace

double Noise::_standin_sample_2d(double, double) const {
	return 0.0f;
}

double Noise::_standin_sample_3d(double, double, double) const {
	return 0.0f;
}

Ref<Image> Noise::get_image(int32_t p_width, int32_t p_height, bool p_invert, bool p_in_3d_space, bool p_normalize) const {
	ERR_FAIL_COND_V_MSG(!valid_size(p_width, p_height, 1), Ref<Image>(), "Invalid noise image size.");
	std::vector<float> values(size_t(p_width) * size_t(p_height));
	// Both start values lie far outside the noise, so the first sample replaces them.
	float min_value = 1e30f;
	float max_value = -1e30f;
	for (int32_t y = 0; y < p_height; y++) {
		for (int32_t x = 0; x < p_width; x++) {
			// One pixel is one unit of noise space, and 3D sampling takes the slice at z = 0.
			const float v = p_in_3d_space ? get_noise_3d(float(x), float(y), 0.0f) : get_noise_2d(float(x), float(y));
			values[size_t(y) * size_t(p_width) + size_t(x)] = v;
			min_value = std::min(min_value, v);
			max_value = std::max(max_value, v);
		}
	}
	return values_to_image(p_width, p_height, values.data(), min_value, max_value, p_invert, p_normalize);
}

TypedArray<Image> Noise::get_image_3d(int32_t p_width, int32_t p_height, int32_t p_depth, bool p_invert, bool p_normalize) const {
	TypedArray<Image> images;
	// A refused size gives an empty array, where get_image gives a null reference.
	ERR_FAIL_COND_V_MSG(!valid_size(p_width, p_height, p_depth), images, "Invalid noise image size.");
	const size_t slice = size_t(p_width) * size_t(p_height);
	std::vector<float> values(slice * size_t(p_depth));
	float min_value = 1e30f;
	float max_value = -1e30f;
	for (int32_t z = 0; z < p_depth; z++) {
		for (int32_t y = 0; y < p_height; y++) {
			for (int32_t x = 0; x < p_width; x++) {
				const float v = get_noise_3d(float(x), float(y), float(z));
				// Slices lie one after another with rows inside them: at 4 by 3, the sample x = 3,
				// y = 1, z = 2 goes to 24 + 4 + 3 = 31.
				values[size_t(z) * slice + size_t(y) * size_t(p_width) + size_t(x)] = v;
				min_value = std::min(min_value, v);
				max_value = std::max(max_value, v);
			}
		}
	}
	// Normalised over the whole volume, so the slices stay comparable.
	for (int32_t z = 0; z < p_depth; z++) {
		images.push_back(values_to_image(p_width, p_height, values.data() + size_t(z) * slice, min_value, max_value, p_invert, p_normalize));
	}
	return images;
}

Ref<Image> Noise::get_seamless_image(int32_t p_width, int32_t p_height, bool p_invert, bool p_in_3d_space, double, bool p_normalize) const {
	STANDIN_NOT_IMPLEMENTED("seamless noise images (a plain noise image is returned)");
	return get_image(p_width, p_height, p_invert, p_in_3d_space, p_normalize);
}

TypedArray<Image> Noise::get_seamless_image_3d(int32_t p_width, int32_t p_height, int32_t p_depth, bool p_invert, double, bool p_normalize) const {
	STANDIN_NOT_IMPLEMENTED("seamless noise images (a plain noise image is returned)");
	return get_image_3d(p_width, p_height, p_depth, p_invert, p_normalize);
}

void Noise::_bind_methods() {
	ClassDB::bind_method(D_METHOD("get_noise_1d", "x"), &Noise::get_noise_1d);
	ClassDB::bind_method(D_METHOD("get_noise_2d", "x", "y"), &Noise::get_noise_2d);
	ClassDB::bind_method(D_METHOD("get_noise_2dv", "v"), &Noise::get_noise_2dv);
	ClassDB::bind_method(D_METHOD("get_noise_3d", "x", "y", "z"), &Noise::get_noise_3d);
	ClassDB::bind_method(D_METHOD("get_noise_3dv", "v"), &Noise::get_noise_3dv);
	// Defaults fill the last arguments, so a script that passes only width and height gets a
	// normalised, uninverted image sampled in 2D.
	ClassDB::bind_method(D_METHOD("get_image", "width", "height", "invert", "in_3d_space", "normalize"), &Noise::get_image, DEFVAL(false), DEFVAL(false), DEFVAL(true));
	ClassDB::bind_method(D_METHOD("get_seamless_image", "width", "height", "invert", "in_3d_space", "skirt", "normalize"), &Noise::get_seamless_image, DEFVAL(false), DEFVAL(false), DEFVAL(0.1f), DEFVAL(true));
	ClassDB::bind_method(D_METHOD("get_image_3d", "width", "height", "depth", "invert", "normalize"), &Noise::get_image_3d, DEFVAL(false), DEFVAL(true));
	ClassDB::bind_method(D_METHOD("get_seamless_image_3d", "width", "height", "depth", "invert", "skirt", "normalize"), &Noise::get_seamless_image_3d, DEFVAL(false), DEFVAL(0.1f), DEFVAL(true));
}

} // namespace godot
