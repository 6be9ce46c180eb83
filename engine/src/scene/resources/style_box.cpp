/*
 * Implements the margin logic shared by style boxes and the stored settings of the flat and
 * textured kinds. A negative content margin means the side is unset, and get_margin() then asks
 * _standin_style_margin(), which gives 0 in the base, the border width in the flat box and the
 * texture margin in the textured one. Minimum size and offset are built on that resolved margin.
 * Setters write their value first and then call emit_changed(), so listeners read the new state.
 * Copying runs from the base class down and assigns fields directly.
 */
#include <godot_cpp/classes/style_box.hpp>
#include <godot_cpp/classes/style_box_empty.hpp>
#include <godot_cpp/classes/style_box_flat.hpp>
#include <godot_cpp/classes/style_box_texture.hpp>
#include <godot_cpp/classes/texture2d.hpp>
#include <godot_cpp/core/class_db.hpp>

#include "core/bind_setget.hpp"

#include <algorithm>

namespace godot {

// --- StyleBox

void StyleBox::set_content_margin(Side p_margin, double p_offset) {
	// The macro reports a bad side and returns, so neither the array nor listeners are touched.
	// The offset itself is not limited, because negative values carry a meaning in get_margin().
	ERR_FAIL_INDEX(int(p_margin), 4);
	_content_margin[p_margin] = p_offset;
	emit_changed();
}

void StyleBox::set_content_margin_all(double p_offset) {
	for (float &margin : _content_margin) {
		margin = p_offset;
	}
	// Emitted once after the loop, so listeners never see a mix of old and new sides and react
	// once instead of four times.
	emit_changed();
}

// Returns the stored value as it is, including a negative one that marks the side as unset. Layout
// code that needs the effective distance should use get_margin().
double StyleBox::get_content_margin(Side p_margin) const {
	ERR_FAIL_INDEX_V(int(p_margin), 4, 0.0f);
	return _content_margin[p_margin];
}

double StyleBox::get_margin(Side p_margin) const {
	ERR_FAIL_INDEX_V(int(p_margin), 4, 0.0f);
	// The content margin replaces the style margin rather than adding to it. In a flat box with a
	// left border of 3, a content margin of -1 yields 3, 0 yields 0 and 8 yields 8.
	return _content_margin[p_margin] < 0.0f ? _standin_style_margin(p_margin) : _content_margin[p_margin];
}

// Fallback for boxes with no border or texture margin of their own: an unset side takes up no
// space.
float StyleBox::_standin_style_margin(Side) const {
	return 0.0f;
}

// Sums opposite sides after each has been resolved separately. With left set to 4, right unset and
// a right border of 2, the width is 6. Expand margins do not count towards it.
Vector2 StyleBox::get_minimum_size() const {
	return Vector2(get_margin(SIDE_LEFT) + get_margin(SIDE_RIGHT), get_margin(SIDE_TOP) + get_margin(SIDE_BOTTOM));
}

// Top-left corner of the content area relative to the box, using the same resolved margins as the
// minimum size so that the two agree.
Vector2 StyleBox::get_offset() const {
	return Vector2(get_margin(SIDE_LEFT), get_margin(SIDE_TOP));
}

void StyleBox::_standin_copy_from(const Resource &p_source, bool p_subresources) {
	Resource::_standin_copy_from(p_source, p_subresources);
	// A built-in array cannot be assigned as a whole, hence the element copy. Negative entries are
	// carried over unchanged, so a side that is unset in the source remains unset in the copy.
	std::copy(std::begin(static_cast<const StyleBox &>(p_source)._content_margin), std::end(static_cast<const StyleBox &>(p_source)._content_margin), std::begin(_content_margin));
}

void StyleBox::_bind_methods() {
	ClassDB::bind_method(D_METHOD("get_minimum_size"), &StyleBox::get_minimum_size);
	ClassDB::bind_method(D_METHOD("set_content_margin", "margin", "offset"), &StyleBox::set_content_margin);
	ClassDB::bind_method(D_METHOD("set_content_margin_all", "offset"), &StyleBox::set_content_margin_all);
	ClassDB::bind_method(D_METHOD("get_content_margin", "margin"), &StyleBox::get_content_margin);
	ClassDB::bind_method(D_METHOD("get_margin", "margin"), &StyleBox::get_margin);
	ClassDB::bind_method(D_METHOD("get_offset"), &StyleBox::get_offset);
	// The indexed form passes the side as the first argument to both accessors, which lets four
	// properties share one setter and getter pair.
	ADD_PROPERTYI(PropertyInfo(Variant::FLOAT, "content_margin_left"), "set_content_margin", "get_content_margin", SIDE_LEFT);
	ADD_PROPERTYI(PropertyInfo(Variant::FLOAT, "content_margin_top"), "set_content_margin", "get_content_margin", SIDE_TOP);
	ADD_PROPERTYI(PropertyInfo(Variant::FLOAT, "content_margin_right"), "set_content_margin", "get_content_margin", SIDE_RIGHT);
	ADD_PROPERTYI(PropertyInfo(Variant::FLOAT, "content_margin_bottom"), "set_content_margin", "get_content_margin", SIDE_BOTTOM);
}

// --- StyleBoxFlat

void StyleBoxFlat::set_bg_color(const Color &p_color) {
	_data.bg_color = p_color;
	emit_changed();
}

void StyleBoxFlat::set_border_color(const Color &p_color) {
	_data.border_color = p_color;
	emit_changed();
}

// Besides the drawn border, this changes get_margin(), and so the minimum size and offset, on each
// side whose content margin is negative.
void StyleBoxFlat::set_border_width_all(int32_t p_width) {
	for (int32_t &width : _data.border_width) {
		width = p_width;
	}
	emit_changed();
}

// Smallest of the four sides: widths 1, 3, 0 and 2 give 0, so a positive result means that each
// side has a border.
int32_t StyleBoxFlat::get_border_width_min() const {
	return *std::min_element(std::begin(_data.border_width), std::end(_data.border_width));
}

void StyleBoxFlat::set_border_width(Side p_margin, int32_t p_width) {
	ERR_FAIL_INDEX(int(p_margin), 4);
	// The width is stored without a range limit. A side with a non-negative content margin keeps
	// its layout distance whatever is written here.
	_data.border_width[p_margin] = p_width;
	emit_changed();
}

int32_t StyleBoxFlat::get_border_width(Side p_margin) const {
	ERR_FAIL_INDEX_V(int(p_margin), 4, 0);
	return _data.border_width[p_margin];
}

void StyleBoxFlat::set_border_blend(bool p_blend) {
	_data.blend_border = p_blend;
	emit_changed();
}

void StyleBoxFlat::set_corner_radius_all(int32_t p_radius) {
	for (int32_t &radius : _data.corner_radius) {
		radius = p_radius;
	}
	emit_changed();
}

// Indexed by Corner, not Side. Both enums have four values, so the bounds check alone would not
// catch one cast to the other.
void StyleBoxFlat::set_corner_radius(Corner p_corner, int32_t p_radius) {
	ERR_FAIL_INDEX(int(p_corner), 4);
	_data.corner_radius[p_corner] = p_radius;
	emit_changed();
}

int32_t StyleBoxFlat::get_corner_radius(Corner p_corner) const {
	ERR_FAIL_INDEX_V(int(p_corner), 4, 0);
	return _data.corner_radius[p_corner];
}

// Kept apart from the content and border margins: get_margin() does not read it, so changing it
// leaves the minimum size and offset as they were.
void StyleBoxFlat::set_expand_margin(Side p_margin, double p_size) {
	ERR_FAIL_INDEX(int(p_margin), 4);
	_data.expand_margin[p_margin] = p_size;
	emit_changed();
}

void StyleBoxFlat::set_expand_margin_all(double p_size) {
	for (float &margin : _data.expand_margin) {
		margin = p_size;
	}
	emit_changed();
}

double StyleBoxFlat::get_expand_margin(Side p_margin) const {
	ERR_FAIL_INDEX_V(int(p_margin), 4, 0.0f);
	return _data.expand_margin[p_margin];
}

void StyleBoxFlat::set_draw_center(bool p_draw_center) {
	_data.draw_center = p_draw_center;
	emit_changed();
}

void StyleBoxFlat::set_skew(const Vector2 &p_skew) {
	_data.skew = p_skew;
	emit_changed();
}

void StyleBoxFlat::set_shadow_color(const Color &p_color) {
	_data.shadow_color = p_color;
	emit_changed();
}

void StyleBoxFlat::set_shadow_size(int32_t p_size) {
	_data.shadow_size = p_size;
	emit_changed();
}

void StyleBoxFlat::set_shadow_offset(const Vector2 &p_offset) {
	_data.shadow_offset = p_offset;
	emit_changed();
}

void StyleBoxFlat::set_anti_aliased(bool p_anti_aliased) {
	_data.anti_aliased = p_anti_aliased;
	emit_changed();
}

void StyleBoxFlat::set_aa_size(double p_size) {
	// The cast gives std::clamp three arguments of one type, which its template needs. A size of 0
	// is stored as 0.01 and 25 as 10, so the getter may return something other than what was set.
	_data.aa_size = std::clamp(float(p_size), 0.01f, 10.0f);
	emit_changed();
}

void StyleBoxFlat::set_corner_detail(int32_t p_detail) {
	// Out-of-range values are pulled in silently instead of being rejected: 0 becomes 1 and 64
	// becomes 20.
	_data.corner_detail = std::clamp(p_detail, 1, 20);
	emit_changed();
}

// Makes content start inside the border when no content margin is set. There is no index check
// here because get_margin() has already validated the side.
float StyleBoxFlat::_standin_style_margin(Side p_side) const {
	return float(_data.border_width[p_side]);
}

void StyleBoxFlat::_standin_copy_from(const Resource &p_source, bool p_subresources) {
	StyleBox::_standin_copy_from(p_source, p_subresources);
	// The flat settings live in one struct, so this assignment includes its arrays, and a field
	// added to the struct is copied without further work. The source must really be a
	// StyleBoxFlat, as the cast does not check.
	_data = static_cast<const StyleBoxFlat &>(p_source)._data;
}

void StyleBoxFlat::_bind_methods() {
	STANDIN_BIND_SETGET(set_bg_color, get_bg_color, "color")
	STANDIN_BIND_SETGET(set_border_color, get_border_color, "color")
	ClassDB::bind_method(D_METHOD("set_border_width_all", "width"), &StyleBoxFlat::set_border_width_all);
	ClassDB::bind_method(D_METHOD("get_border_width_min"), &StyleBoxFlat::get_border_width_min);
	ClassDB::bind_method(D_METHOD("set_border_width", "margin", "width"), &StyleBoxFlat::set_border_width);
	ClassDB::bind_method(D_METHOD("get_border_width", "margin"), &StyleBoxFlat::get_border_width);
	STANDIN_BIND_SETGET(set_border_blend, get_border_blend, "blend")
	ClassDB::bind_method(D_METHOD("set_corner_radius_all", "radius"), &StyleBoxFlat::set_corner_radius_all);
	ClassDB::bind_method(D_METHOD("set_corner_radius", "corner", "radius"), &StyleBoxFlat::set_corner_radius);
	ClassDB::bind_method(D_METHOD("get_corner_radius", "corner"), &StyleBoxFlat::get_corner_radius);
	ClassDB::bind_method(D_METHOD("set_expand_margin", "margin", "size"), &StyleBoxFlat::set_expand_margin);
	ClassDB::bind_method(D_METHOD("set_expand_margin_all", "size"), &StyleBoxFlat::set_expand_margin_all);
	ClassDB::bind_method(D_METHOD("get_expand_margin", "margin"), &StyleBoxFlat::get_expand_margin);
	STANDIN_BIND_SETGET(set_draw_center, is_draw_center_enabled, "draw_center")
	STANDIN_BIND_SETGET(set_skew, get_skew, "skew")
	STANDIN_BIND_SETGET(set_shadow_color, get_shadow_color, "color")
	STANDIN_BIND_SETGET(set_shadow_size, get_shadow_size, "size")
	STANDIN_BIND_SETGET(set_shadow_offset, get_shadow_offset, "offset")
	STANDIN_BIND_SETGET(set_anti_aliased, is_anti_aliased, "anti_aliased")
	STANDIN_BIND_SETGET(set_aa_size, get_aa_size, "size")
	STANDIN_BIND_SETGET(set_corner_detail, get_corner_detail, "detail")

	ADD_PROPERTY(PropertyInfo(Variant::COLOR, "bg_color"), "set_bg_color", "get_bg_color");
	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "draw_center"), "set_draw_center", "is_draw_center_enabled");
	ADD_PROPERTY(PropertyInfo(Variant::VECTOR2, "skew"), "set_skew", "get_skew");
	ADD_PROPERTYI(PropertyInfo(Variant::INT, "border_width_left"), "set_border_width", "get_border_width", SIDE_LEFT);
	ADD_PROPERTYI(PropertyInfo(Variant::INT, "border_width_top"), "set_border_width", "get_border_width", SIDE_TOP);
	ADD_PROPERTYI(PropertyInfo(Variant::INT, "border_width_right"), "set_border_width", "get_border_width", SIDE_RIGHT);
	ADD_PROPERTYI(PropertyInfo(Variant::INT, "border_width_bottom"), "set_border_width", "get_border_width", SIDE_BOTTOM);
	ADD_PROPERTY(PropertyInfo(Variant::COLOR, "border_color"), "set_border_color", "get_border_color");
	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "border_blend"), "set_border_blend", "get_border_blend");
	// The Corner constant selects the array slot, so the clockwise order of these lines affects
	// only the order of registration.
	ADD_PROPERTYI(PropertyInfo(Variant::INT, "corner_radius_top_left"), "set_corner_radius", "get_corner_radius", CORNER_TOP_LEFT);
	ADD_PROPERTYI(PropertyInfo(Variant::INT, "corner_radius_top_right"), "set_corner_radius", "get_corner_radius", CORNER_TOP_RIGHT);
	ADD_PROPERTYI(PropertyInfo(Variant::INT, "corner_radius_bottom_right"), "set_corner_radius", "get_corner_radius", CORNER_BOTTOM_RIGHT);
	ADD_PROPERTYI(PropertyInfo(Variant::INT, "corner_radius_bottom_left"), "set_corner_radius", "get_corner_radius", CORNER_BOTTOM_LEFT);
	ADD_PROPERTY(PropertyInfo(Variant::INT, "corner_detail"), "set_corner_detail", "get_corner_detail");
	ADD_PROPERTYI(PropertyInfo(Variant::FLOAT, "expand_margin_left"), "set_expand_margin", "get_expand_margin", SIDE_LEFT);
	ADD_PROPERTYI(PropertyInfo(Variant::FLOAT, "expand_margin_top"), "set_expand_margin", "get_expand_margin", SIDE_TOP);
	ADD_PROPERTYI(PropertyInfo(Variant::FLOAT, "expand_margin_right"), "set_expand_margin", "get_expand_margin", SIDE_RIGHT);
	ADD_PROPERTYI(PropertyInfo(Variant::FLOAT, "expand_margin_bottom"), "set_expand_margin", "get_expand_margin", SIDE_BOTTOM);
	ADD_PROPERTY(PropertyInfo(Variant::COLOR, "shadow_color"), "set_shadow_color", "get_shadow_color");
	ADD_PROPERTY(PropertyInfo(Variant::INT, "shadow_size"), "set_shadow_size", "get_shadow_size");
	ADD_PROPERTY(PropertyInfo(Variant::VECTOR2, "shadow_offset"), "set_shadow_offset", "get_shadow_offset");
	// The property names here differ from the accessor names: anti_aliasing maps to
	// set_anti_aliased and anti_aliasing_size to set_aa_size. Scripts and saved resources depend
	// on the property spelling.
	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "anti_aliasing"), "set_anti_aliased", "is_anti_aliased");
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "anti_aliasing_size"), "set_aa_size", "get_aa_size");
}

// --- StyleBoxTexture

void StyleBoxTexture::set_texture(const Ref<Texture2D> &p_texture) {
	// Assigning the same texture again is a no-op, which also preserves a region chosen since the
	// first assignment.
	if (_data.texture == p_texture) {
		return;
	}
	_data.texture = p_texture;
	// A null reference has no size to ask for, so the region becomes empty. Otherwise it covers
	// the whole image: a 64 by 32 texture gives a rectangle at the origin of that size. Any custom
	// region is lost, so set_region_rect() has to come after set_texture().
	if (p_texture.is_null()) {
		_data.region_rect = Rect2();
	} else {
		_data.region_rect = Rect2(Vector2(), p_texture->get_size());
	}
	// Sent only when texture and region match again, so a listener cannot combine the new texture
	// with the old region.
	emit_changed();
}

void StyleBoxTexture::set_texture_margin(Side p_margin, double p_size) {
	ERR_FAIL_INDEX(int(p_margin), 4);
	// Also acts as the layout margin for this side while its content margin is negative, through
	// _standin_style_margin().
	_data.texture_margin[p_margin] = p_size;
	emit_changed();
}

void StyleBoxTexture::set_texture_margin_all(double p_size) {
	for (float &margin : _data.texture_margin) {
		margin = p_size;
	}
	emit_changed();
}

double StyleBoxTexture::get_texture_margin(Side p_margin) const {
	ERR_FAIL_INDEX_V(int(p_margin), 4, 0.0f);
	return _data.texture_margin[p_margin];
}

// As in the flat box, this is independent of get_margin() and does not alter the minimum size.
void StyleBoxTexture::set_expand_margin(Side p_margin, double p_size) {
	ERR_FAIL_INDEX(int(p_margin), 4);
	_data.expand_margin[p_margin] = p_size;
	emit_changed();
}

void StyleBoxTexture::set_expand_margin_all(double p_size) {
	for (float &margin : _data.expand_margin) {
		margin = p_size;
	}
	emit_changed();
}

double StyleBoxTexture::get_expand_margin(Side p_margin) const {
	ERR_FAIL_INDEX_V(int(p_margin), 4, 0.0f);
	return _data.expand_margin[p_margin];
}

// Stored as given, with no clipping to the texture's size, and it stays in force until a different
// texture is assigned.
void StyleBoxTexture::set_region_rect(const Rect2 &p_region) {
	_data.region_rect = p_region;
	emit_changed();
}

void StyleBoxTexture::set_draw_center(bool p_enable) {
	_data.draw_center = p_enable;
	emit_changed();
}

void StyleBoxTexture::set_h_axis_stretch_mode(AxisStretchMode p_mode) {
	// The limit matches the three stretch modes registered below. A value outside it, such as an
	// integer cast from a script, reports an error and leaves the current mode in place. A new
	// mode would need this limit raised here and in the vertical setter.
	ERR_FAIL_INDEX(int(p_mode), 3);
	_data.axis_h = p_mode;
	emit_changed();
}

void StyleBoxTexture::set_v_axis_stretch_mode(AxisStretchMode p_mode) {
	ERR_FAIL_INDEX(int(p_mode), 3);
	_data.axis_v = p_mode;
	emit_changed();
}

void StyleBoxTexture::set_modulate(const Color &p_color) {
	_data.modulate = p_color;
	emit_changed();
}

// Keeps content clear of the texture's margins by default: with a texture margin of 12 and an
// unset content margin, get_margin() returns 12. Its caller has already checked the side.
float StyleBoxTexture::_standin_style_margin(Side p_side) const {
	return _data.texture_margin[p_side];
}

void StyleBoxTexture::_standin_copy_from(const Resource &p_source, bool p_subresources) {
	StyleBox::_standin_copy_from(p_source, p_subresources);
	// Copies the texture reference, not the image, so both boxes share one texture. Going around
	// set_texture() also matters: the source's region arrives intact instead of being reset to the
	// full texture.
	_data = static_cast<const StyleBoxTexture &>(p_source)._data;
}

void StyleBoxTexture::_bind_methods() {
	STANDIN_BIND_SETGET(set_texture, get_texture, "texture")
	ClassDB::bind_method(D_METHOD("set_texture_margin", "margin", "size"), &StyleBoxTexture::set_texture_margin);
	ClassDB::bind_method(D_METHOD("set_texture_margin_all", "size"), &StyleBoxTexture::set_texture_margin_all);
	ClassDB::bind_method(D_METHOD("get_texture_margin", "margin"), &StyleBoxTexture::get_texture_margin);
	ClassDB::bind_method(D_METHOD("set_expand_margin", "margin", "size"), &StyleBoxTexture::set_expand_margin);
	ClassDB::bind_method(D_METHOD("set_expand_margin_all", "size"), &StyleBoxTexture::set_expand_margin_all);
	ClassDB::bind_method(D_METHOD("get_expand_margin", "margin"), &StyleBoxTexture::get_expand_margin);
	STANDIN_BIND_SETGET(set_region_rect, get_region_rect, "region")
	STANDIN_BIND_SETGET(set_draw_center, is_draw_center_enabled, "enable")
	STANDIN_BIND_SETGET(set_h_axis_stretch_mode, get_h_axis_stretch_mode, "mode")
	STANDIN_BIND_SETGET(set_v_axis_stretch_mode, get_v_axis_stretch_mode, "mode")
	STANDIN_BIND_SETGET(set_modulate, get_modulate, "color")

	ADD_PROPERTY(PropertyInfo(Variant::OBJECT, "texture", PROPERTY_HINT_RESOURCE_TYPE, "Texture2D"), "set_texture", "get_texture");
	ADD_PROPERTYI(PropertyInfo(Variant::FLOAT, "texture_margin_left"), "set_texture_margin", "get_texture_margin", SIDE_LEFT);
	ADD_PROPERTYI(PropertyInfo(Variant::FLOAT, "texture_margin_top"), "set_texture_margin", "get_texture_margin", SIDE_TOP);
	ADD_PROPERTYI(PropertyInfo(Variant::FLOAT, "texture_margin_right"), "set_texture_margin", "get_texture_margin", SIDE_RIGHT);
	ADD_PROPERTYI(PropertyInfo(Variant::FLOAT, "texture_margin_bottom"), "set_texture_margin", "get_texture_margin", SIDE_BOTTOM);
	ADD_PROPERTYI(PropertyInfo(Variant::FLOAT, "expand_margin_left"), "set_expand_margin", "get_expand_margin", SIDE_LEFT);
	ADD_PROPERTYI(PropertyInfo(Variant::FLOAT, "expand_margin_top"), "set_expand_margin", "get_expand_margin", SIDE_TOP);
	ADD_PROPERTYI(PropertyInfo(Variant::FLOAT, "expand_margin_right"), "set_expand_margin", "get_expand_margin", SIDE_RIGHT);
	ADD_PROPERTYI(PropertyInfo(Variant::FLOAT, "expand_margin_bottom"), "set_expand_margin", "get_expand_margin", SIDE_BOTTOM);
	ADD_PROPERTY(PropertyInfo(Variant::INT, "axis_stretch_horizontal"), "set_h_axis_stretch_mode", "get_h_axis_stretch_mode");
	ADD_PROPERTY(PropertyInfo(Variant::INT, "axis_stretch_vertical"), "set_v_axis_stretch_mode", "get_v_axis_stretch_mode");
	ADD_PROPERTY(PropertyInfo(Variant::RECT2, "region_rect"), "set_region_rect", "get_region_rect");
	// The property is called modulate_color although its accessors are set_modulate and
	// get_modulate.
	ADD_PROPERTY(PropertyInfo(Variant::COLOR, "modulate_color"), "set_modulate", "get_modulate");
	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "draw_center"), "set_draw_center", "is_draw_center_enabled");

	// Exposes the mode names to scripts; these are the values that both axis setters accept.
	BIND_ENUM_CONSTANT(AXIS_STRETCH_MODE_STRETCH);
	BIND_ENUM_CONSTANT(AXIS_STRETCH_MODE_TILE);
	BIND_ENUM_CONSTANT(AXIS_STRETCH_MODE_TILE_FIT);
}

// Constructor and destructor are defined where texture2d.hpp is included, because cleaning up the
// texture reference held in _data needs the complete Texture2D type.
StyleBoxTexture::StyleBoxTexture() = default;

StyleBoxTexture::~StyleBoxTexture() = default;

// Returns a new reference to the same texture, or a null one when none is set, so callers must
// check before using it.
Ref<Texture2D> StyleBoxTexture::get_texture() const {
	return _data.texture;
}

} // namespace godot
