/*
 * Holds a private copy of an image and presents it as a texture. set_image() takes over the size,
 * format and mipmap state, whereas update() only swaps the pixels and demands that all of these
 * match. The reported size can differ from the image's own through a size override, and
 * _is_pixel_opaque() scales coordinates back to the image to allow for that.
 */
#include <godot_cpp/classes/image_texture.hpp>
#include <godot_cpp/core/class_db.hpp>

namespace godot {

namespace {

Ref<Image> copy_of(const Ref<Image> &p_image) {
	return Ref<Image>(p_image->duplicate());
}

bool image_texture_format_has_alpha(Image::Format p_format) {
	// Formats outside this list count as having no alpha, which makes _is_pixel_opaque() answer
	// true without reading a pixel.
	return p_format == Image::FORMAT_LA8 || p_format == Image::FORMAT_RGBA8 || p_format == Image::FORMAT_RGBA4444 || p_format == Image::FORMAT_RGBAH || p_format == Image::FORMAT_RGBAF;
}

} // namespace

Ref<ImageTexture> ImageTexture::create_from_image(const Ref<Image> &p_image) {
	// set_image() checks the same conditions but returns nothing. Testing them here first lets the
	// caller receive a null reference instead of a texture without an image.
	ERR_FAIL_COND_V_MSG(p_image.is_null(), Ref<ImageTexture>(), "Invalid image: null");
	ERR_FAIL_COND_V_MSG(p_image->is_empty(), Ref<ImageTexture>(), "Invalid image: image is empty");
	Ref<ImageTexture> texture;
	texture.instantiate();
	texture->set_image(p_image);
	return texture;
}

void ImageTexture::set_image(const Ref<Image> &p_image) {
	ERR_FAIL_COND_MSG(p_image.is_null() || p_image->is_empty(), "Invalid image");
	_image = copy_of(p_image);
	_width = p_image->get_width();
	_height = p_image->get_height();
	_format = p_image->get_format();
	_mipmaps = p_image->has_mipmaps();
	// Applied after the image's size has been stored, so an override outlives a change of image.
	// An override of (64, 0) on a 100 by 50 image reports 64 by 50.
	if (_size_override.x != 0) {
		_width = _size_override.x;
	}
	if (_size_override.y != 0) {
		_height = _size_override.y;
	}
	emit_changed();
}

void ImageTexture::update(const Ref<Image> &p_image) {
	ERR_FAIL_COND_MSG(p_image.is_null(), "Invalid image");
	ERR_FAIL_COND_MSG(_image.is_null(), "Texture is not initialized.");
	// Compared with the stored image and not with _width and _height, which may hold an override.
	ERR_FAIL_COND_MSG(p_image->get_width() != _image->get_width() || p_image->get_height() != _image->get_height(), "The new image dimensions must match the texture size.");
	ERR_FAIL_COND_MSG(p_image->get_format() != _format, "The new image format must match the texture's image format.");
	ERR_FAIL_COND_MSG(_mipmaps != p_image->has_mipmaps(), "The new image mipmaps configuration must match the texture's image mipmaps configuration");
	// A new copy rather than a write into the old one: duplicates may share it.
	_image = copy_of(p_image);
	emit_changed();
}

void ImageTexture::set_size_override(const Vector2i &p_size) {
	_size_override = p_size;
	// A zero component leaves the current dimension alone; the image's own size is read again only
	// in set_image().
	if (p_size.x != 0) {
		_width = p_size.x;
	}
	if (p_size.y != 0) {
		_height = p_size.y;
	}
	emit_changed();
}

int32_t ImageTexture::_get_width() const {
	return _width;
}

int32_t ImageTexture::_get_height() const {
	return _height;
}

bool ImageTexture::_has_alpha() const {
	return image_texture_format_has_alpha(_format);
}

bool ImageTexture::_is_pixel_opaque(int32_t p_x, int32_t p_y) const {
	if (_image.is_null() || !image_texture_format_has_alpha(_format) || _width <= 0 || _height <= 0) {
		return true;
	}
	// The engine keeps an alpha bitmap of the image with a threshold of 0.1, scaled to the texture's size.
	const int32_t x = int32_t(int64_t(p_x) * _image->get_width() / _width);
	// For a texture 200 high over an image 100 high, row 51 maps to 51 * 100 / 200 = 25. The
	// 64-bit product avoids overflow before the division.
	const int32_t y = int32_t(int64_t(p_y) * _image->get_height() / _height);
	if (x < 0 || y < 0 || x >= _image->get_width() || y >= _image->get_height()) {
		return true;
	}
	return _image->get_pixel(x, y).a > 0.1f;
}

Ref<Image> ImageTexture::get_image() const {
	if (_image.is_null()) {
		return Ref<Image>();
	}
	// Handing out _image itself would let a caller write into pixels that other textures may
	// share.
	return copy_of(_image);
}

void ImageTexture::_standin_copy_from(const Resource &p_source, bool p_subresources) {
	Texture2D::_standin_copy_from(p_source, p_subresources);
	const ImageTexture &source = static_cast<const ImageTexture &>(p_source);
	// The image is never written in place, so sharing it is safe either way.
	_image = source._image;
	_width = source._width;
	_height = source._height;
	_format = source._format;
	_mipmaps = source._mipmaps;
	_size_override = source._size_override;
}

void ImageTexture::_bind_methods() {
	ClassDB::bind_static_method("ImageTexture", D_METHOD("create_from_image", "image"), &ImageTexture::create_from_image);
	ClassDB::bind_method(D_METHOD("get_format"), &ImageTexture::get_format);
	ClassDB::bind_method(D_METHOD("set_image", "image"), &ImageTexture::set_image);
	ClassDB::bind_method(D_METHOD("update", "image"), &ImageTexture::update);
	ClassDB::bind_method(D_METHOD("set_size_override", "size"), &ImageTexture::set_size_override);
}

} // namespace godot
