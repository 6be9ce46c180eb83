/*
 * Checks and stores the settings of a text label drawn in 3D space and publishes them to Godot.
 * Each setter here except set_font tests its argument first and, on a bad value, reports an error
 * and returns with the old value still in place. _bind_methods registers the methods, then the
 * properties that reach them by name, then the enum constants, so the editor and scripts go
 * through the same checks as C++ callers. The setters here only store: none of them rebuilds or
 * redraws anything.
 */
#include <godot_cpp/classes/font.hpp>
#include <godot_cpp/classes/label3d.hpp>
#include <godot_cpp/core/class_db.hpp>

#include "core/bind_setget.hpp"

namespace godot {

// A label casts no shadow and takes no part in global illumination unless asked to.
Label3D::Label3D() {
	set_cast_shadows_setting(SHADOW_CASTING_SETTING_OFF);
	set_gi_mode(GI_MODE_DISABLED);
}

// Zero is refused here, unlike in set_outline_size, so a size accepted by this setter is at least
// 1.
void Label3D::set_font_size(int32_t p_size) {
	ERR_FAIL_COND(p_size <= 0);
	_font_size = p_size;
}

void Label3D::set_outline_size(int32_t p_size) {
	// Zero passes, since a label may have no outline; only negative sizes are refused.
	ERR_FAIL_COND(p_size < 0);
	_outline_size = p_size;
}

void Label3D::set_pixel_size(double p_size) {
	// The test is made in single precision: 1e-50 is positive as a double but becomes 0.0f as a
	// float, so it is refused as well.
	ERR_FAIL_COND(float(p_size) <= 0.0f);
	_pixel_size = p_size;
}

void Label3D::set_render_priority(int32_t p_priority) {
	// Both limits are allowed, so -128 and 127 pass while 128 is refused. The property hint in
	// _bind_methods repeats this range and must change with it.
	ERR_FAIL_COND(p_priority < Material::RENDER_PRIORITY_MIN || p_priority > Material::RENDER_PRIORITY_MAX);
	_render_priority = p_priority;
}

void Label3D::set_outline_render_priority(int32_t p_priority) {
	// Checked against the same range as the text's own priority, but the two are not compared, so
	// either may be the higher.
	ERR_FAIL_COND(p_priority < Material::RENDER_PRIORITY_MIN || p_priority > Material::RENDER_PRIORITY_MAX);
	_outline_render_priority = p_priority;
}

void Label3D::set_horizontal_alignment(HorizontalAlignment p_alignment) {
	// ERR_FAIL_INDEX refuses negatives and anything from 4 up, leaving 0 to 3, the order of Left,
	// Center, Right and Fill in the property hint.
	ERR_FAIL_INDEX(int(p_alignment), 4);
	_horizontal_alignment = p_alignment;
}

void Label3D::set_vertical_alignment(VerticalAlignment p_alignment) {
	ERR_FAIL_INDEX(int(p_alignment), 4);
	_vertical_alignment = p_alignment;
}

void Label3D::set_draw_flag(DrawFlags p_flag, bool p_enable) {
	// FLAG_MAX is the bound of the flags, not a flag to set. Without this check a stray value from
	// a script would write outside _flags.
	ERR_FAIL_INDEX(int(p_flag), int(FLAG_MAX));
	_flags[p_flag] = p_enable;
}

bool Label3D::get_draw_flag(DrawFlags p_flag) const {
	// A bad flag reads as false after the error, so the result alone can't be told from a flag
	// that is off.
	ERR_FAIL_INDEX_V(int(p_flag), int(FLAG_MAX), false);
	return _flags[p_flag];
}

void Label3D::set_billboard_mode(BaseMaterial3D::BillboardMode p_mode) {
	// Allows 0 to 2, the three names in the billboard hint. BILLBOARD_PARTICLES, which is 3 in
	// Godot, is refused.
	ERR_FAIL_INDEX(int(p_mode), 3);
	_billboard_mode = p_mode;
}

void Label3D::set_alpha_cut_mode(AlphaCutMode p_mode) {
	// Four modes, 0 to 3, in step with the names in the alpha_cut hint; a new mode needs both
	// places changed.
	ERR_FAIL_INDEX(int(p_mode), 4);
	_alpha_cut = p_mode;
}

void Label3D::set_texture_filter(BaseMaterial3D::TextureFilter p_filter) {
	// This limit follows the engine's enum, while the names in the texture_filter hint are written
	// out by hand.
	ERR_FAIL_INDEX(int(p_filter), int(BaseMaterial3D::TEXTURE_FILTER_MAX));
	_texture_filter = p_filter;
}

// Methods come before properties because ADD_PROPERTY finds its setter and getter by their bound
// names.
void Label3D::_bind_methods() {
	STANDIN_BIND_SETGET(set_horizontal_alignment, get_horizontal_alignment, "alignment")
	STANDIN_BIND_SETGET(set_vertical_alignment, get_vertical_alignment, "alignment")
	STANDIN_BIND_SETGET(set_modulate, get_modulate, "modulate")
	STANDIN_BIND_SETGET(set_outline_modulate, get_outline_modulate, "modulate")
	STANDIN_BIND_SETGET(set_text, get_text, "text")
	STANDIN_BIND_SETGET(set_language, get_language, "language")
	STANDIN_BIND_SETGET(set_uppercase, is_uppercase, "enable")
	STANDIN_BIND_SETGET(set_render_priority, get_render_priority, "priority")
	STANDIN_BIND_SETGET(set_outline_render_priority, get_outline_render_priority, "priority")
	STANDIN_BIND_SETGET(set_font, get_font, "font")
	STANDIN_BIND_SETGET(set_font_size, get_font_size, "size")
	STANDIN_BIND_SETGET(set_outline_size, get_outline_size, "outline_size")
	STANDIN_BIND_SETGET(set_line_spacing, get_line_spacing, "line_spacing")
	STANDIN_BIND_SETGET(set_width, get_width, "width")
	STANDIN_BIND_SETGET(set_pixel_size, get_pixel_size, "pixel_size")
	STANDIN_BIND_SETGET(set_offset, get_offset, "offset")
	ClassDB::bind_method(D_METHOD("set_draw_flag", "flag", "enabled"), &Label3D::set_draw_flag);
	// Getter and setter both take the flag as first argument, the form ADD_PROPERTYI needs to
	// serve several properties with one pair.
	ClassDB::bind_method(D_METHOD("get_draw_flag", "flag"), &Label3D::get_draw_flag);
	STANDIN_BIND_SETGET(set_billboard_mode, get_billboard_mode, "mode")
	STANDIN_BIND_SETGET(set_alpha_cut_mode, get_alpha_cut_mode, "mode")
	STANDIN_BIND_SETGET(set_alpha_scissor_threshold, get_alpha_scissor_threshold, "threshold")
	STANDIN_BIND_SETGET(set_alpha_hash_scale, get_alpha_hash_scale, "threshold")
	STANDIN_BIND_SETGET(set_texture_filter, get_texture_filter, "mode")

	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "pixel_size", PROPERTY_HINT_RANGE, "0.0001,128,0.0001,suffix:m"), "set_pixel_size", "get_pixel_size");
	ADD_PROPERTY(PropertyInfo(Variant::VECTOR2, "offset", PROPERTY_HINT_NONE, "suffix:px"), "set_offset", "get_offset");
	// The empty prefix leaves property names whole; the properties up to the next ADD_GROUP are
	// listed under this heading.
	ADD_GROUP("Flags", "");
	ADD_PROPERTY(PropertyInfo(Variant::INT, "billboard", PROPERTY_HINT_ENUM, "Disabled,Enabled,Y-Billboard"), "set_billboard_mode", "get_billboard_mode");
	// The last argument is passed ahead of the value: setting shaded to true calls
	// set_draw_flag(FLAG_SHADED, true).
	ADD_PROPERTYI(PropertyInfo(Variant::BOOL, "shaded"), "set_draw_flag", "get_draw_flag", FLAG_SHADED);
	ADD_PROPERTYI(PropertyInfo(Variant::BOOL, "double_sided"), "set_draw_flag", "get_draw_flag", FLAG_DOUBLE_SIDED);
	ADD_PROPERTYI(PropertyInfo(Variant::BOOL, "no_depth_test"), "set_draw_flag", "get_draw_flag", FLAG_DISABLE_DEPTH_TEST);
	ADD_PROPERTYI(PropertyInfo(Variant::BOOL, "fixed_size"), "set_draw_flag", "get_draw_flag", FLAG_FIXED_SIZE);
	// An enum hint numbers its names from 0, so their order must match AlphaCutMode: choosing
	// Discard sends 1.
	ADD_PROPERTY(PropertyInfo(Variant::INT, "alpha_cut", PROPERTY_HINT_ENUM, "Disabled,Discard,Opaque Pre-Pass,Alpha Hash"), "set_alpha_cut_mode", "get_alpha_cut_mode");
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "alpha_scissor_threshold", PROPERTY_HINT_RANGE, "0,1,0.01"), "set_alpha_scissor_threshold", "get_alpha_scissor_threshold");
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "alpha_hash_scale", PROPERTY_HINT_RANGE, "0,2,0.01"), "set_alpha_hash_scale", "get_alpha_hash_scale");
	ADD_PROPERTY(PropertyInfo(Variant::INT, "texture_filter", PROPERTY_HINT_ENUM, "Nearest,Linear,Nearest Mipmap,Linear Mipmap,Nearest Mipmap Anisotropic,Linear Mipmap Anisotropic"), "set_texture_filter", "get_texture_filter");
	ADD_PROPERTY(PropertyInfo(Variant::INT, "render_priority", PROPERTY_HINT_RANGE, "-128,127,1"), "set_render_priority", "get_render_priority");
	ADD_PROPERTY(PropertyInfo(Variant::INT, "outline_render_priority", PROPERTY_HINT_RANGE, "-128,127,1"), "set_outline_render_priority", "get_outline_render_priority");
	ADD_GROUP("Text", "");
	ADD_PROPERTY(PropertyInfo(Variant::COLOR, "modulate"), "set_modulate", "get_modulate");
	ADD_PROPERTY(PropertyInfo(Variant::COLOR, "outline_modulate"), "set_outline_modulate", "get_outline_modulate");
	ADD_PROPERTY(PropertyInfo(Variant::STRING, "text", PROPERTY_HINT_MULTILINE_TEXT, ""), "set_text", "get_text");
	ADD_PROPERTY(PropertyInfo(Variant::OBJECT, "font", PROPERTY_HINT_RESOURCE_TYPE, "Font"), "set_font", "get_font");
	// or_greater lets the editor go past 256, which fits set_font_size, as that has no upper
	// limit.
	ADD_PROPERTY(PropertyInfo(Variant::INT, "font_size", PROPERTY_HINT_RANGE, "1,256,1,or_greater,suffix:px"), "set_font_size", "get_font_size");
	ADD_PROPERTY(PropertyInfo(Variant::INT, "outline_size", PROPERTY_HINT_RANGE, "0,127,1,suffix:px"), "set_outline_size", "get_outline_size");
	ADD_PROPERTY(PropertyInfo(Variant::INT, "horizontal_alignment", PROPERTY_HINT_ENUM, "Left,Center,Right,Fill"), "set_horizontal_alignment", "get_horizontal_alignment");
	ADD_PROPERTY(PropertyInfo(Variant::INT, "vertical_alignment", PROPERTY_HINT_ENUM, "Top,Center,Bottom"), "set_vertical_alignment", "get_vertical_alignment");
	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "uppercase"), "set_uppercase", "is_uppercase");
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "line_spacing", PROPERTY_HINT_NONE, "suffix:px"), "set_line_spacing", "get_line_spacing");
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "width", PROPERTY_HINT_NONE, "suffix:px"), "set_width", "get_width");
	ADD_GROUP("BiDi", "");
	ADD_PROPERTY(PropertyInfo(Variant::STRING, "language"), "set_language", "get_language");

	BIND_ENUM_CONSTANT(FLAG_SHADED);
	BIND_ENUM_CONSTANT(FLAG_DOUBLE_SIDED);
	BIND_ENUM_CONSTANT(FLAG_DISABLE_DEPTH_TEST);
	BIND_ENUM_CONSTANT(FLAG_FIXED_SIZE);
	BIND_ENUM_CONSTANT(FLAG_MAX);
	BIND_ENUM_CONSTANT(ALPHA_CUT_DISABLED);
	BIND_ENUM_CONSTANT(ALPHA_CUT_DISCARD);
	BIND_ENUM_CONSTANT(ALPHA_CUT_OPAQUE_PREPASS);
	BIND_ENUM_CONSTANT(ALPHA_CUT_HASH);
}

Label3D::~Label3D() = default;

// A null reference is accepted and clears the font. The label shares the Font rather than copying
// it, so later edits to the resource show through get_font.
void Label3D::set_font(const Ref<Font> &p_font) {
	_font = p_font;
}

Ref<Font> Label3D::get_font() const {
	return _font;
}

} // namespace godot
