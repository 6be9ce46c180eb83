/*
 * Holds a picture in memory as one byte array, with the width, height, format and mipmap flag that
 * say how to read it. Images come from the static creators, from raw bytes, or from files and PNG
 * buffers; the other methods then convert, resize, draw into or inspect the pixels. Those five
 * fields depend on each other, so code that changes the size, format or mipmaps must keep the
 * bytes in step.
 */
#pragma once

#include <godot_cpp/classes/ref.hpp>
#include <godot_cpp/classes/resource.hpp>
#include <godot_cpp/core/class_db.hpp>
#include <godot_cpp/variant/color.hpp>
#include <godot_cpp/variant/packed_byte_array.hpp>
#include <godot_cpp/variant/rect2i.hpp>
#include <godot_cpp/variant/string.hpp>
#include <godot_cpp/variant/vector2i.hpp>

namespace godot {

class Image : public Resource {
	GDCLASS(Image, Resource)

public:
	// The numbers are fixed explicitly because they identify formats outside this class too.
	// Values up to 16 store pixels individually, while those from 17 to 38 are block-compressed,
	// so a single pixel there has no bytes of its own. FORMAT_MAX is the count, not a usable
	// format.
	enum Format {
		FORMAT_L8 = 0,
		FORMAT_LA8 = 1,
		FORMAT_R8 = 2,
		FORMAT_RG8 = 3,
		FORMAT_RGB8 = 4,
		FORMAT_RGBA8 = 5,
		FORMAT_RGBA4444 = 6,
		FORMAT_RGB565 = 7,
		FORMAT_RF = 8,
		FORMAT_RGF = 9,
		FORMAT_RGBF = 10,
		FORMAT_RGBAF = 11,
		FORMAT_RH = 12,
		FORMAT_RGH = 13,
		FORMAT_RGBH = 14,
		FORMAT_RGBAH = 15,
		FORMAT_RGBE9995 = 16,
		FORMAT_DXT1 = 17,
		FORMAT_DXT3 = 18,
		FORMAT_DXT5 = 19,
		FORMAT_RGTC_R = 20,
		FORMAT_RGTC_RG = 21,
		FORMAT_BPTC_RGBA = 22,
		FORMAT_BPTC_RGBF = 23,
		FORMAT_BPTC_RGBFU = 24,
		FORMAT_ETC = 25,
		FORMAT_ETC2_R11 = 26,
		FORMAT_ETC2_R11S = 27,
		FORMAT_ETC2_RG11 = 28,
		FORMAT_ETC2_RG11S = 29,
		FORMAT_ETC2_RGB8 = 30,
		FORMAT_ETC2_RGBA8 = 31,
		FORMAT_ETC2_RGB8A1 = 32,
		FORMAT_ETC2_RA_AS_RG = 33,
		FORMAT_DXT5_RA_AS_RG = 34,
		FORMAT_ASTC_4x4 = 35,
		FORMAT_ASTC_4x4_HDR = 36,
		FORMAT_ASTC_8x8 = 37,
		FORMAT_ASTC_8x8_HDR = 38,
		FORMAT_MAX = 39,
	};
	enum Interpolation {
		INTERPOLATE_NEAREST = 0,
		INTERPOLATE_BILINEAR = 1,
		INTERPOLATE_CUBIC = 2,
		INTERPOLATE_TRILINEAR = 3,
		INTERPOLATE_LANCZOS = 4,
	};
	enum AlphaMode {
		ALPHA_NONE = 0,
		ALPHA_BIT = 1,
		ALPHA_BLEND = 2,
	};

	// This is 2^24 for one side alone. The pixel limit below is 2^28, so a full-width image can be
	// at most 16 pixels high, and a square one at most 16384 on a side.
	static const int MAX_WIDTH = 16777216;
	static const int MAX_HEIGHT = 16777216;

private:
	// Not a constant of the binding layer, but the engine's limit all the same.
	static const int64_t MAX_PIXELS = 268435456;

	// A new image is 0 × 0 with no bytes; the L8 format below is just a starting value until data
	// is set.
	int32_t _width = 0;
	int32_t _height = 0;
	bool _mipmaps = false;
	Format _format = FORMAT_L8;
	// The base level followed by the mipmaps, each level half the size of the one before.
	PackedByteArray _data;

	void _initialize_data(int32_t p_width, int32_t p_height, bool p_use_mipmaps, Format p_format);
	void _set_data_checked(int32_t p_width, int32_t p_height, bool p_use_mipmaps, Format p_format, const PackedByteArray &p_data);

protected:
	static void _bind_methods();

	// The source arrives as a plain Resource, so its pixel fields can be reached only after a cast
	// to Image.
	STANDIN_INTERNAL()
	void _standin_copy_from(const Resource &p_source, bool p_subresources) override;

public:
	int32_t get_width() const { return _width; }
	int32_t get_height() const { return _height; }
	Vector2i get_size() const { return Vector2i(_width, _height); }
	bool has_mipmaps() const { return _mipmaps; }
	Format get_format() const { return _format; }
	PackedByteArray get_data() const { return _data; }
	void convert(Format p_format);
	int32_t get_mipmap_count() const;
	// Levels are packed one after another: a 4 × 4 RGBA8 image with mipmaps takes 64 + 16 + 4 = 84
	// bytes, so its levels begin at bytes 0, 64 and 80.
	int32_t get_mipmap_offset(int32_t p_mipmap) const;
	void resize_to_po2(bool p_square = false, Interpolation p_interpolation = INTERPOLATE_BILINEAR);
	void resize(int32_t p_width, int32_t p_height, Interpolation p_interpolation = INTERPOLATE_BILINEAR);
	void crop(int32_t p_width, int32_t p_height);
	void flip_x();
	void flip_y();
	Error generate_mipmaps(bool p_renormalize = false);
	void clear_mipmaps();

	static Ref<Image> create(int32_t p_width, int32_t p_height, bool p_use_mipmaps, Format p_format);
	static Ref<Image> create_empty(int32_t p_width, int32_t p_height, bool p_use_mipmaps, Format p_format);
	static Ref<Image> create_from_data(int32_t p_width, int32_t p_height, bool p_use_mipmaps, Format p_format, const PackedByteArray &p_data);
	void set_data(int32_t p_width, int32_t p_height, bool p_use_mipmaps, Format p_format, const PackedByteArray &p_data);
	// Judged by the byte array, not by the width and height.
	bool is_empty() const { return _data.is_empty(); }

	// Files and PNG buffers.
	Error load(const String &p_path);
	// Unlike load, which fills this image and returns an Error, the static form has just the
	// returned Ref to report with.
	static Ref<Image> load_from_file(const String &p_path);
	Error save_png(const String &p_path) const;
	PackedByteArray save_png_to_buffer() const;
	Error load_png_from_buffer(const PackedByteArray &p_buffer);

	AlphaMode detect_alpha() const;
	bool is_invisible() const;
	void fill(const Color &p_color);
	void fill_rect(const Rect2i &p_rect, const Color &p_color);
	Rect2i get_used_rect() const;
	Ref<Image> get_region(const Rect2i &p_region) const;
	void blit_rect(const Ref<Image> &p_src, const Rect2i &p_src_rect, const Vector2i &p_dst);
	void copy_from(const Ref<Image> &p_src);
	// Forwards to get_pixel, so both forms share the same coordinate rules; set_pixelv does the
	// same with set_pixel.
	Color get_pixelv(const Vector2i &p_point) const { return get_pixel(p_point.x, p_point.y); }
	Color get_pixel(int32_t p_x, int32_t p_y) const;
	void set_pixelv(const Vector2i &p_point, const Color &p_color) { set_pixel(p_point.x, p_point.y, p_color); }
	// 8-bit channels keep trunc(clamp(c * 255, 0, 255)): no rounding, as in the engine.
	void set_pixel(int32_t p_x, int32_t p_y, const Color &p_color);
	bool is_compressed() const;
};

} // namespace godot

VARIANT_ENUM_CAST(godot::Image::Format);
VARIANT_ENUM_CAST(godot::Image::Interpolation);
VARIANT_ENUM_CAST(godot::Image::AlphaMode);
