/*
 * Holds the settings that describe a font to be taken from the system, and announces changes to
 * them. Each setter writes one field of the shared _data struct and then emits the changed signal,
 * so listeners that react to it already see the new value. Copying a resource moves the whole
 * struct at once, and the bindings at the end expose the fields as properties.
 */
#include <godot_cpp/classes/system_font.hpp>
#include <godot_cpp/core/class_db.hpp>

#include "core/bind_setget.hpp"

#include <algorithm>

namespace godot {

// The order of the names matters, since get_font_name() reports the first. The signal is emitted
// even if the list is the same as before, and this holds for the other setters too.
void SystemFont::set_font_names(const PackedStringArray &p_names) {
	_data.font_names = p_names;
	emit_changed();
}

void SystemFont::set_font_italic(bool p_italic) {
	_data.italic = p_italic;
	emit_changed();
}

// Out of range weights are pulled to the nearest limit without an error: 50 is stored as 100 and
// 1000 as 999. The getter can thus return something other than what was passed.
void SystemFont::set_font_weight(int32_t p_weight) {
	_data.weight = std::clamp(p_weight, 100, 999);
	emit_changed();
}

// Limited in the same silent way, so 20 becomes 50 and 300 becomes 200.
void SystemFont::set_font_stretch(int32_t p_stretch) {
	_data.stretch = std::clamp(p_stretch, 50, 200);
	emit_changed();
}

void SystemFont::set_allow_system_fallback(bool p_allow) {
	_data.allow_system_fallback = p_allow;
	emit_changed();
}

void SystemFont::set_force_autohinter(bool p_force) {
	_data.force_autohinter = p_force;
	emit_changed();
}

void SystemFont::set_generate_mipmaps(bool p_generate) {
	_data.generate_mipmaps = p_generate;
	emit_changed();
}

void SystemFont::set_multichannel_signed_distance_field(bool p_msdf) {
	_data.multichannel_signed_distance_field = p_msdf;
	emit_changed();
}

void SystemFont::set_antialiasing(TextServer::FontAntialiasing p_antialiasing) {
	_data.antialiasing = p_antialiasing;
	emit_changed();
}

void SystemFont::set_hinting(TextServer::Hinting p_hinting) {
	_data.hinting = p_hinting;
	emit_changed();
}

void SystemFont::set_subpixel_positioning(TextServer::SubpixelPositioning p_positioning) {
	_data.subpixel_positioning = p_positioning;
	emit_changed();
}

void SystemFont::set_oversampling(double p_oversampling) {
	_data.oversampling = p_oversampling;
	emit_changed();
}

// The check for an empty list is needed because element 0 wouldn't exist; the result is then an
// empty string.
String SystemFont::get_font_name() const {
	return _data.font_names.is_empty() ? String() : _data.font_names[0];
}

// The source must really be a SystemFont, since the static_cast doesn't check it. The base class
// copies its own part first. The struct is assigned whole whatever p_subresources says, so a field
// added to it is copied without a change here.
void SystemFont::_standin_copy_from(const Resource &p_source, bool p_subresources) {
	Font::_standin_copy_from(p_source, p_subresources);
	_data = static_cast<const SystemFont &>(p_source)._data;
}

void SystemFont::_bind_methods() {
	STANDIN_BIND_SETGET(set_font_names, get_font_names, "names")
	STANDIN_BIND_SETGET(set_font_italic, get_font_italic, "italic")
	STANDIN_BIND_SETGET(set_font_weight, get_font_weight, "weight")
	STANDIN_BIND_SETGET(set_font_stretch, get_font_stretch, "stretch")
	STANDIN_BIND_SETGET(set_allow_system_fallback, is_allow_system_fallback, "allow_system_fallback")
	STANDIN_BIND_SETGET(set_force_autohinter, is_force_autohinter, "force_autohinter")
	STANDIN_BIND_SETGET(set_generate_mipmaps, get_generate_mipmaps, "generate_mipmaps")
	STANDIN_BIND_SETGET(set_multichannel_signed_distance_field, is_multichannel_signed_distance_field, "msdf")
	STANDIN_BIND_SETGET(set_antialiasing, get_antialiasing, "antialiasing")
	STANDIN_BIND_SETGET(set_hinting, get_hinting, "hinting")
	STANDIN_BIND_SETGET(set_subpixel_positioning, get_subpixel_positioning, "subpixel_positioning")
	STANDIN_BIND_SETGET(set_oversampling, get_oversampling, "oversampling")
	ADD_PROPERTY(PropertyInfo(Variant::PACKED_STRING_ARRAY, "font_names"), "set_font_names", "get_font_names");
	// Properties refer to their setter and getter by name, so both must be bound before this
	// point, and a renamed method has to be changed in both places.
	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "font_italic"), "set_font_italic", "get_font_italic");
	ADD_PROPERTY(PropertyInfo(Variant::INT, "font_weight"), "set_font_weight", "get_font_weight");
	ADD_PROPERTY(PropertyInfo(Variant::INT, "font_stretch"), "set_font_stretch", "get_font_stretch");
	ADD_PROPERTY(PropertyInfo(Variant::INT, "antialiasing"), "set_antialiasing", "get_antialiasing");
	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "generate_mipmaps"), "set_generate_mipmaps", "get_generate_mipmaps");
	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "allow_system_fallback"), "set_allow_system_fallback", "is_allow_system_fallback");
	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "force_autohinter"), "set_force_autohinter", "is_force_autohinter");
	ADD_PROPERTY(PropertyInfo(Variant::INT, "hinting"), "set_hinting", "get_hinting");
	ADD_PROPERTY(PropertyInfo(Variant::INT, "subpixel_positioning"), "set_subpixel_positioning", "get_subpixel_positioning");
	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "multichannel_signed_distance_field"), "set_multichannel_signed_distance_field", "is_multichannel_signed_distance_field");
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "oversampling"), "set_oversampling", "get_oversampling");
}

} // namespace godot
