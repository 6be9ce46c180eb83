/*
 * Builds a one-pixel-high image by sampling a gradient along its width. The setters store a value
 * and emit the changed signal, while get_image() samples from scratch on each call, so nothing is
 * cached here and edits to the gradient show up in the next image. Without a gradient it returns a
 * null reference.
 */
#include <godot_cpp/classes/gradient.hpp>
#include <godot_cpp/classes/gradient_texture1_d.hpp>
#include <godot_cpp/classes/image.hpp>
#include <godot_cpp/core/class_db.hpp>

namespace godot {

void GradientTexture1D::set_gradient(const Ref<Gradient> &p_gradient) {
	// References are compared, not contents: an equal but separate Gradient still counts as a
	// change.
	if (_gradient == p_gradient) {
		return;
	}
	_gradient = p_gradient;
	emit_changed();
}

void GradientTexture1D::set_width(int32_t p_width) {
	// A width out of range is rejected, not clamped: the old width stays and no signal goes out.
	ERR_FAIL_COND_MSG(p_width <= 0 || p_width > 16384, "Texture dimensions have to be within 1 to 16384 range.");
	_width = p_width;
	emit_changed();
}

void GradientTexture1D::set_use_hdr(bool p_enabled) {
	if (_use_hdr == p_enabled) {
		return;
	}
	_use_hdr = p_enabled;
	emit_changed();
}

int32_t GradientTexture1D::_get_width() const {
	return _width;
}

int32_t GradientTexture1D::_get_height() const {
	return 1;
}

bool GradientTexture1D::_has_alpha() const {
	return true;
}

Ref<Image> GradientTexture1D::get_image() const {
	if (_gradient.is_null()) {
		return Ref<Image>();
	}
	Ref<Image> image = Image::create_empty(_width, 1, false, _use_hdr ? Image::FORMAT_RGBAF : Image::FORMAT_RGBA8);
	// The last pixel takes the colour at offset 1 exactly.
	const float last = _width > 1 ? float(_width - 1) : 1.0f;
	// With a width of 5, last is 4 and the offsets are 0, 0.25, 0.5, 0.75 and 1. With a width of 1
	// the divisor is 1 instead of 0, so the lone pixel samples offset 0.
	for (int32_t x = 0; x < _width; x++) {
		image->set_pixel(x, 0, _gradient->sample(float(x) / last));
	}
	return image;
}

void GradientTexture1D::_standin_copy_from(const Resource &p_source, bool p_subresources) {
	Texture2D::_standin_copy_from(p_source, p_subresources);
	const GradientTexture1D &source = static_cast<const GradientTexture1D &>(p_source);
	// Without p_subresources both textures hold the same Gradient, so a later edit to it affects
	// both.
	_gradient = (p_subresources && source._gradient.is_valid()) ? Ref<Gradient>(source._gradient->duplicate(true)) : source._gradient;
	_width = source._width;
	_use_hdr = source._use_hdr;
}

void GradientTexture1D::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_gradient", "gradient"), &GradientTexture1D::set_gradient);
	ClassDB::bind_method(D_METHOD("get_gradient"), &GradientTexture1D::get_gradient);
	ClassDB::bind_method(D_METHOD("set_width", "width"), &GradientTexture1D::set_width);
	ClassDB::bind_method(D_METHOD("set_use_hdr", "enabled"), &GradientTexture1D::set_use_hdr);
	ClassDB::bind_method(D_METHOD("is_using_hdr"), &GradientTexture1D::is_using_hdr);

	ADD_PROPERTY(PropertyInfo(Variant::OBJECT, "gradient", PROPERTY_HINT_RESOURCE_TYPE, "Gradient"), "set_gradient", "get_gradient");
	ADD_PROPERTY(PropertyInfo(Variant::INT, "width", PROPERTY_HINT_RANGE, "1,16384,suffix:px"), "set_width", "get_width");
	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "use_hdr"), "set_use_hdr", "is_using_hdr");
}

GradientTexture1D::GradientTexture1D() = default;

GradientTexture1D::~GradientTexture1D() = default;

Ref<Gradient> GradientTexture1D::get_gradient() const {
	return _gradient;
}

} // namespace godot
