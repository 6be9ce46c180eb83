/*
 * Renders a gradient into a two-dimensional image. For each pixel, get_image() asks
 * _standin_offset_at() for a position on the gradient and samples the colour there. The offset
 * comes from the fill shape spanned by _fill_from and _fill_to in UV space, and is then brought
 * into the range 0 to 1 by the repeat mode. The setters only store values and emit the changed
 * signal; the image is computed anew on every get_image() call.
 */
#include <godot_cpp/classes/gradient.hpp>
#include <godot_cpp/classes/gradient_texture2d.hpp>
#include <godot_cpp/classes/image.hpp>
#include <godot_cpp/core/class_db.hpp>

#include <algorithm>
#include <cmath>

namespace godot {

void GradientTexture2D::set_gradient(const Ref<Gradient> &p_gradient) {
	if (_gradient == p_gradient) {
		return;
	}
	_gradient = p_gradient;
	emit_changed();
}

void GradientTexture2D::set_width(int32_t p_width) {
	ERR_FAIL_COND_MSG(p_width <= 0 || p_width > 16384, "Texture dimensions have to be within 1 to 16384 range.");
	_width = p_width;
	emit_changed();
}

void GradientTexture2D::set_height(int32_t p_height) {
	ERR_FAIL_COND_MSG(p_height <= 0 || p_height > 16384, "Texture dimensions have to be within 1 to 16384 range.");
	_height = p_height;
	emit_changed();
}

void GradientTexture2D::set_use_hdr(bool p_enabled) {
	if (_use_hdr == p_enabled) {
		return;
	}
	_use_hdr = p_enabled;
	emit_changed();
}

void GradientTexture2D::set_fill(Fill p_fill) {
	// The enum may arrive from a script as a plain integer, so negative values and values from 3
	// up are refused. The switch in _standin_offset_at() has no default case and relies on this.
	ERR_FAIL_INDEX(int(p_fill), 3);
	_fill = p_fill;
	emit_changed();
}

void GradientTexture2D::set_fill_from(const Vector2 &p_fill_from) {
	_fill_from = p_fill_from;
	emit_changed();
}

void GradientTexture2D::set_fill_to(const Vector2 &p_fill_to) {
	_fill_to = p_fill_to;
	emit_changed();
}

void GradientTexture2D::set_repeat(Repeat p_repeat) {
	ERR_FAIL_INDEX(int(p_repeat), 3);
	_repeat = p_repeat;
	emit_changed();
}

// Pixel centres are not used: the first and last pixel of a row sit exactly at UV 0 and 1.
float GradientTexture2D::_standin_offset_at(int32_t p_x, int32_t p_y) const {
	// Equal points give a span of zero length, and each fill formula below divides by a measure of
	// that span. The whole image then takes the colour at offset 0.
	if (_fill_to == _fill_from) {
		return 0.0f;
	}
	Vector2 pos;
	// A texture one pixel wide would divide by zero here, so pos.x keeps its initial 0. The height
	// is treated the same way.
	if (_width > 1) {
		pos.x = float(p_x) / float(_width - 1);
	}
	if (_height > 1) {
		pos.y = float(p_y) / float(_height - 1);
	}
	const Vector2 span = _fill_to - _fill_from;
	float offset = 0.0f;
	switch (_fill) {
		case FILL_LINEAR: {
			// The signed distance along the line from fill_from, measured in lengths of the line.
			const Vector2 rel = pos - _fill_from;
			// With fill_from (0, 0) and fill_to (0.5, 0), a pixel at UV (0.75, 0.3) gives 0.375 /
			// 0.25 = 1.5. The part of rel at right angles to the line drops out, so the colour
			// bands run across it. Pixels behind fill_from get a negative offset.
			offset = rel.dot(span) / span.length_squared();
		} break;
		case FILL_RADIAL: {
			// The distance from fill_from in units of the radius, so it is 1 on the circle through
			// fill_to and never negative.
			offset = (pos - _fill_from).length() / span.length();
		} break;
		case FILL_SQUARE: {
			// The larger of the two axis distances makes the lines of equal offset square. With
			// fill_from (0.5, 0.5) and fill_to (1, 0.5), the corner (0, 0) gives 0.5 / 0.5 = 1,
			// where the radial fill gives about 1.41.
			const float reach = std::max(std::abs(pos.x - _fill_from.x), std::abs(pos.y - _fill_from.y));
			offset = reach / std::max(std::abs(span.x), std::abs(span.y));
		} break;
	}
	switch (_repeat) {
		case REPEAT_NONE:
			offset = std::clamp(offset, 0.0f, 1.0f);
			break;
		case REPEAT:
			// fmod keeps the sign of its input: 1.25 becomes 0.25, but -0.25 stays -0.25 and needs
			// the added 1 to become 0.75. An offset of exactly 1 wraps to 0, the start of the
			// gradient.
			offset = std::fmod(offset, 1.0f);
			if (offset < 0.0f) {
				offset += 1.0f;
			}
			break;
		case REPEAT_MIRROR:
			// The pattern has a period of 2, running forward and then back: 1.25 becomes 0.75 and
			// 2.25 becomes 0.25. Taking the absolute value first mirrors it around fill_from as
			// well, so -0.25 becomes 0.25.
			offset = std::fmod(std::abs(offset), 2.0f);
			if (offset > 1.0f) {
				offset = 2.0f - offset;
			}
			break;
	}
	return offset;
}

int32_t GradientTexture2D::_get_width() const {
	return _width;
}

int32_t GradientTexture2D::_get_height() const {
	return _height;
}

bool GradientTexture2D::_has_alpha() const {
	return true;
}

Ref<Image> GradientTexture2D::get_image() const {
	if (_gradient.is_null()) {
		return Ref<Image>();
	}
	// The float format keeps colour components above 1, which the 8-bit format cannot hold.
	Ref<Image> image = Image::create_empty(_width, _height, false, _use_hdr ? Image::FORMAT_RGBAF : Image::FORMAT_RGBA8);
	for (int32_t y = 0; y < _height; y++) {
		for (int32_t x = 0; x < _width; x++) {
			image->set_pixel(x, y, _gradient->sample(_standin_offset_at(x, y)));
		}
	}
	return image;
}

void GradientTexture2D::_standin_copy_from(const Resource &p_source, bool p_subresources) {
	Texture2D::_standin_copy_from(p_source, p_subresources);
	// The cast is unchecked, so the caller must pass a GradientTexture2D. The fields are assigned
	// directly, without the range checks and signals of the setters.
	const GradientTexture2D &source = static_cast<const GradientTexture2D &>(p_source);
	_gradient = (p_subresources && source._gradient.is_valid()) ? Ref<Gradient>(source._gradient->duplicate(true)) : source._gradient;
	_width = source._width;
	_height = source._height;
	_use_hdr = source._use_hdr;
	_fill = source._fill;
	_fill_from = source._fill_from;
	_fill_to = source._fill_to;
	_repeat = source._repeat;
}

void GradientTexture2D::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_gradient", "gradient"), &GradientTexture2D::set_gradient);
	ClassDB::bind_method(D_METHOD("get_gradient"), &GradientTexture2D::get_gradient);
	ClassDB::bind_method(D_METHOD("set_width", "width"), &GradientTexture2D::set_width);
	ClassDB::bind_method(D_METHOD("set_height", "height"), &GradientTexture2D::set_height);
	ClassDB::bind_method(D_METHOD("set_use_hdr", "enabled"), &GradientTexture2D::set_use_hdr);
	ClassDB::bind_method(D_METHOD("is_using_hdr"), &GradientTexture2D::is_using_hdr);
	ClassDB::bind_method(D_METHOD("set_fill", "fill"), &GradientTexture2D::set_fill);
	ClassDB::bind_method(D_METHOD("get_fill"), &GradientTexture2D::get_fill);
	ClassDB::bind_method(D_METHOD("set_fill_from", "fill_from"), &GradientTexture2D::set_fill_from);
	ClassDB::bind_method(D_METHOD("get_fill_from"), &GradientTexture2D::get_fill_from);
	ClassDB::bind_method(D_METHOD("set_fill_to", "fill_to"), &GradientTexture2D::set_fill_to);
	ClassDB::bind_method(D_METHOD("get_fill_to"), &GradientTexture2D::get_fill_to);
	ClassDB::bind_method(D_METHOD("set_repeat", "repeat"), &GradientTexture2D::set_repeat);
	ClassDB::bind_method(D_METHOD("get_repeat"), &GradientTexture2D::get_repeat);

	ADD_PROPERTY(PropertyInfo(Variant::OBJECT, "gradient", PROPERTY_HINT_RESOURCE_TYPE, "Gradient"), "set_gradient", "get_gradient");
	// The editor's slider ends at 2048, but or_greater lets larger values be typed in, up to the
	// 16384 that set_width() accepts.
	ADD_PROPERTY(PropertyInfo(Variant::INT, "width", PROPERTY_HINT_RANGE, "1,2048,or_greater,suffix:px"), "set_width", "get_width");
	ADD_PROPERTY(PropertyInfo(Variant::INT, "height", PROPERTY_HINT_RANGE, "1,2048,or_greater,suffix:px"), "set_height", "get_height");
	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "use_hdr"), "set_use_hdr", "is_using_hdr");
	ADD_GROUP("Fill", "fill_");
	// The names stand for 0, 1 and 2 by position, so their order has to follow the Fill enum.
	ADD_PROPERTY(PropertyInfo(Variant::INT, "fill", PROPERTY_HINT_ENUM, "Linear,Radial,Square"), "set_fill", "get_fill");
	ADD_PROPERTY(PropertyInfo(Variant::VECTOR2, "fill_from"), "set_fill_from", "get_fill_from");
	ADD_PROPERTY(PropertyInfo(Variant::VECTOR2, "fill_to"), "set_fill_to", "get_fill_to");
	ADD_GROUP("Repeat", "repeat_");
	ADD_PROPERTY(PropertyInfo(Variant::INT, "repeat", PROPERTY_HINT_ENUM, "No Repeat,Repeat,Mirror Repeat"), "set_repeat", "get_repeat");

	BIND_ENUM_CONSTANT(FILL_LINEAR);
	BIND_ENUM_CONSTANT(FILL_RADIAL);
	BIND_ENUM_CONSTANT(FILL_SQUARE);
	BIND_ENUM_CONSTANT(REPEAT_NONE);
	BIND_ENUM_CONSTANT(REPEAT);
	BIND_ENUM_CONSTANT(REPEAT_MIRROR);
}

GradientTexture2D::GradientTexture2D() = default;

GradientTexture2D::~GradientTexture2D() = default;

Ref<Gradient> GradientTexture2D::get_gradient() const {
	return _gradient;
}

} // namespace godot
