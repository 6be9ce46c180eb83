/*
 * Stores the settings of a plain coloured box and of a textured rectangle, and works out the
 * latter's minimum size. That size follows from the texture and the expand mode, so changing
 * either requests an update, and in the fitting modes a resize does too. Colour, stretch mode and
 * flips are simply kept for whoever reads them.
 */
#include <godot_cpp/classes/color_rect.hpp>
#include <godot_cpp/classes/texture2d.hpp>
#include <godot_cpp/classes/texture_rect.hpp>
#include <godot_cpp/core/class_db.hpp>

#include "core/bind_setget.hpp"

namespace godot {

// --- ColorRect

void ColorRect::set_color(const Color &p_color) {
	_color = p_color;
}

void ColorRect::_bind_methods() {
	STANDIN_BIND_SETGET(set_color, get_color, "color")
	ADD_PROPERTY(PropertyInfo(Variant::COLOR, "color"), "set_color", "get_color");
}

// --- TextureRect

TextureRect::TextureRect() {
	// PASS lets the control receive mouse events and still hands unaccepted ones on to its parent.
	set_mouse_filter(MOUSE_FILTER_PASS);
}

// The fitting modes derive one side from the current other side and leave the other at 0. For a
// 200x100 texture in a 50x50 control, the plain width mode asks for 50x0, the proportional width
// mode for 50 * 200 / 100 = 100x0, and the proportional height mode for 0x25.
Vector2 TextureRect::_standin_minimum_size() const {
	if (_texture.is_null()) {
		return Vector2();
	}
	switch (_expand_mode) {
		case EXPAND_KEEP_SIZE:
			return _texture->get_size();
		case EXPAND_IGNORE_SIZE:
			return Vector2();
		case EXPAND_FIT_WIDTH:
			return Vector2(get_size().y, 0);
		case EXPAND_FIT_WIDTH_PROPORTIONAL:
			return Vector2(get_size().y * real_t(_texture->get_width()) / real_t(_texture->get_height()), 0);
		case EXPAND_FIT_HEIGHT:
			return Vector2(0, get_size().x);
		case EXPAND_FIT_HEIGHT_PROPORTIONAL:
			return Vector2(0, get_size().x * real_t(_texture->get_height()) / real_t(_texture->get_width()));
	}
	return Vector2();
}

// Defaulted here, where texture2d.hpp is included, because releasing a Ref needs the complete
// type.
TextureRect::~TextureRect() = default;

Ref<Texture2D> TextureRect::get_texture() const {
	return _texture;
}

// Compares references, not image contents. Passing null is valid and brings the minimum size down
// to zero.
void TextureRect::set_texture(const Ref<Texture2D> &p_texture) {
	if (_texture == p_texture) {
		return;
	}
	_texture = p_texture;
	update_minimum_size();
}

void TextureRect::set_expand_mode(ExpandMode p_expand_mode) {
	ERR_FAIL_INDEX(int(p_expand_mode), 6);
	if (_expand_mode == p_expand_mode) {
		return;
	}
	_expand_mode = p_expand_mode;
	update_minimum_size();
}

void TextureRect::set_stretch_mode(StretchMode p_stretch_mode) {
	ERR_FAIL_INDEX(int(p_stretch_mode), 7);
	_stretch_mode = p_stretch_mode;
}

void TextureRect::set_flip_h(bool p_enable) {
	_flip_h = p_enable;
}

void TextureRect::set_flip_v(bool p_enable) {
	_flip_v = p_enable;
}

// The >= test relies on the fitting modes being numbered after the other two, so a new mode's
// position in the enum matters.
void TextureRect::_notification(int p_what) {
	// The fitting modes take their minimum from the current size.
	if (p_what == NOTIFICATION_RESIZED && _expand_mode >= EXPAND_FIT_WIDTH) {
		update_minimum_size();
	}
}

void TextureRect::_bind_methods() {
	STANDIN_BIND_SETGET(set_texture, get_texture, "texture")
	STANDIN_BIND_SETGET(set_expand_mode, get_expand_mode, "expand_mode")
	STANDIN_BIND_SETGET(set_stretch_mode, get_stretch_mode, "stretch_mode")
	STANDIN_BIND_SETGET(set_flip_h, is_flipped_h, "enable")
	STANDIN_BIND_SETGET(set_flip_v, is_flipped_v, "enable")
	ADD_PROPERTY(PropertyInfo(Variant::OBJECT, "texture", PROPERTY_HINT_RESOURCE_TYPE, "Texture2D"), "set_texture", "get_texture");
	ADD_PROPERTY(PropertyInfo(Variant::INT, "expand_mode"), "set_expand_mode", "get_expand_mode");
	ADD_PROPERTY(PropertyInfo(Variant::INT, "stretch_mode"), "set_stretch_mode", "get_stretch_mode");
	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "flip_h"), "set_flip_h", "is_flipped_h");
	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "flip_v"), "set_flip_v", "is_flipped_v");
	BIND_ENUM_CONSTANT(EXPAND_KEEP_SIZE);
	BIND_ENUM_CONSTANT(EXPAND_IGNORE_SIZE);
	BIND_ENUM_CONSTANT(EXPAND_FIT_WIDTH);
	BIND_ENUM_CONSTANT(EXPAND_FIT_WIDTH_PROPORTIONAL);
	BIND_ENUM_CONSTANT(EXPAND_FIT_HEIGHT);
	BIND_ENUM_CONSTANT(EXPAND_FIT_HEIGHT_PROPORTIONAL);
	BIND_ENUM_CONSTANT(STRETCH_SCALE);
	BIND_ENUM_CONSTANT(STRETCH_TILE);
	BIND_ENUM_CONSTANT(STRETCH_KEEP);
	BIND_ENUM_CONSTANT(STRETCH_KEEP_CENTERED);
	BIND_ENUM_CONSTANT(STRETCH_KEEP_ASPECT);
	BIND_ENUM_CONSTANT(STRETCH_KEEP_ASPECT_CENTERED);
	BIND_ENUM_CONSTANT(STRETCH_KEEP_ASPECT_COVERED);
}

} // namespace godot
