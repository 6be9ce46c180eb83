/*
 * Supplies the default answers of a texture without pixel data: zero width and height, alpha
 * present, pixels opaque and no image.
 */
#include <godot_cpp/classes/image.hpp>
#include <godot_cpp/classes/texture2d.hpp>
#include <godot_cpp/core/class_db.hpp>

namespace godot {

int32_t Texture2D::_get_width() const {
	return 0;
}

int32_t Texture2D::_get_height() const {
	return 0;
}

bool Texture2D::_has_alpha() const {
	return true;
}

bool Texture2D::_is_pixel_opaque(int32_t, int32_t) const {
	return true;
}

Vector2 Texture2D::get_size() const {
	return Vector2(get_width(), get_height());
}

// The result is a null reference, so callers need to check is_valid() before using it.
Ref<Image> Texture2D::get_image() const {
	return Ref<Image>();
}

void Texture2D::_bind_methods() {
	ClassDB::bind_method(D_METHOD("get_width"), &Texture2D::get_width);
	ClassDB::bind_method(D_METHOD("get_height"), &Texture2D::get_height);
	ClassDB::bind_method(D_METHOD("get_size"), &Texture2D::get_size);
	ClassDB::bind_method(D_METHOD("has_alpha"), &Texture2D::has_alpha);
	ClassDB::bind_method(D_METHOD("get_image"), &Texture2D::get_image);
}

} // namespace godot
