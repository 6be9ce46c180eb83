/*
 * Presents an Image as a 2D texture. The image can be given at creation, replaced with set_image
 * or refreshed with update, and the overrides answer the base class's questions about size, alpha
 * and pixels.
 */
#pragma once

#include <godot_cpp/classes/image.hpp>
#include <godot_cpp/classes/ref.hpp>
#include <godot_cpp/classes/texture2d.hpp>
#include <godot_cpp/core/class_db.hpp>
#include <godot_cpp/variant/vector2i.hpp>

namespace godot {

class ImageTexture : public Texture2D {
	GDCLASS(ImageTexture, Texture2D)

	// The texture's own copy: changing the image it was made from does not change the texture.
	Ref<Image> _image;
	// Size, format and mipmap flag are kept beside the image, and get_format reads its field
	// without touching _image. They must change together with the image, or the texture would
	// describe pixels it does not hold.
	int32_t _width = 0;
	int32_t _height = 0;
	Image::Format _format = Image::FORMAT_L8;
	bool _mipmaps = false;
	Vector2i _size_override;

protected:
	static void _bind_methods();

	STANDIN_INTERNAL()
	void _standin_copy_from(const Resource &p_source, bool p_subresources) override;

public:
	static Ref<ImageTexture> create_from_image(const Ref<Image> &p_image);
	Image::Format get_format() const { return _format; }
	void set_image(const Ref<Image> &p_image);
	void update(const Ref<Image> &p_image);
	void set_size_override(const Vector2i &p_size);

	int32_t _get_width() const override;
	int32_t _get_height() const override;
	bool _has_alpha() const override;
	bool _is_pixel_opaque(int32_t p_x, int32_t p_y) const override;
	Ref<Image> get_image() const override;
};

} // namespace godot
