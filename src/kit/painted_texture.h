#pragma once

#include <godot_cpp/classes/image.hpp>
#include <godot_cpp/classes/image_texture.hpp>
#include <godot_cpp/classes/ref.hpp>
#include <godot_cpp/variant/color.hpp>
#include <godot_cpp/variant/packed_byte_array.hpp>

namespace godot {

// A picture the game asks for again and again, always the same: it is painted once, p_pixel(x, y) for
// each pixel of an RGBA8 image, and every later image starts from those bytes, kept in r_painted. Every
// call still gets a texture and an image of its own.
template <class F>
Ref<ImageTexture> painted_texture(PackedByteArray &r_painted, int p_width, int p_height, const F &p_pixel) {
	Ref<Image> image;
	if (r_painted.is_empty()) {
		image = Image::create_empty(p_width, p_height, false, Image::FORMAT_RGBA8);
		if (image.is_null()) {
			return Ref<ImageTexture>();
		}
		for (int y = 0; y < p_height; y++) {
			for (int x = 0; x < p_width; x++) {
				image->set_pixel(x, y, p_pixel(x, y));
			}
		}
		r_painted = image->get_data();
	} else {
		image = Image::create_from_data(p_width, p_height, false, Image::FORMAT_RGBA8, r_painted);
	}
	return ImageTexture::create_from_image(image);
}

} // namespace godot
