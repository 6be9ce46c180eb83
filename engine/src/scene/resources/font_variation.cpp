/*
 * Wraps a base font with variation settings such as OpenType coordinates, embolden strength and a
 * transform. The code here stores the settings and signals each change, while name queries are
 * forwarded to the base font. The settings sit together in _data, so a copy takes them over in one
 * assignment and then separates what would otherwise be shared.
 */
#include <godot_cpp/classes/font_variation.hpp>
#include <godot_cpp/core/class_db.hpp>

#include "core/bind_setget.hpp"

namespace godot {

void FontVariation::set_base_font(const Ref<Font> &p_font) {
	// A font that was its own base would forward name queries to itself without end.
	ERR_FAIL_COND_MSG(p_font.ptr() == this, "Can't set as base font one of its parents to prevent crashes due to recursive loop.");
	// A null p_font is accepted and clears the base, after which both name queries return empty
	// strings.
	_data.base_font = p_font;
	emit_changed();
}

void FontVariation::set_variation_opentype(const Dictionary &p_coords) {
	// Dictionary copies by reference, so without duplicate() the caller could alter the
	// coordinates later with no change signal.
	_data.variation_opentype = p_coords.duplicate();
	emit_changed();
}

void FontVariation::set_variation_face_index(int32_t p_face_index) {
	_data.variation_face_index = p_face_index;
	emit_changed();
}

void FontVariation::set_variation_embolden(double p_strength) {
	_data.variation_embolden = p_strength;
	emit_changed();
}

void FontVariation::set_variation_transform(const Transform2D &p_transform) {
	_data.variation_transform = p_transform;
	emit_changed();
}

void FontVariation::set_baseline_offset(double p_baseline_offset) {
	_data.baseline_offset = p_baseline_offset;
	emit_changed();
}

String FontVariation::get_font_name() const {
	return _data.base_font.is_valid() ? _data.base_font->get_font_name() : String();
}

String FontVariation::get_font_style_name() const {
	return _data.base_font.is_valid() ? _data.base_font->get_font_style_name() : String();
}

void FontVariation::_standin_copy_from(const Resource &p_source, bool p_subresources) {
	Font::_standin_copy_from(p_source, p_subresources);
	_data = static_cast<const FontVariation &>(p_source)._data;
	// The assignment above left both fonts on one dictionary; duplicating it keeps their
	// coordinates apart.
	_data.variation_opentype = _data.variation_opentype.duplicate();
	// Without p_subresources both variations keep the same base font.
	if (p_subresources && _data.base_font.is_valid()) {
		_data.base_font = _data.base_font->duplicate(true);
	}
}

void FontVariation::_bind_methods() {
	// Accessors are bound before the properties, because ClassDB looks up the named setter and
	// getter when a property is added.
	STANDIN_BIND_SETGET(set_base_font, get_base_font, "font")
	STANDIN_BIND_SETGET(set_variation_opentype, get_variation_opentype, "coords")
	STANDIN_BIND_SETGET(set_variation_face_index, get_variation_face_index, "face_index")
	STANDIN_BIND_SETGET(set_variation_embolden, get_variation_embolden, "strength")
	STANDIN_BIND_SETGET(set_variation_transform, get_variation_transform, "transform")
	STANDIN_BIND_SETGET(set_baseline_offset, get_baseline_offset, "baseline_offset")
	ADD_PROPERTY(PropertyInfo(Variant::OBJECT, "base_font", PROPERTY_HINT_RESOURCE_TYPE, "Font"), "set_base_font", "get_base_font");
	ADD_PROPERTY(PropertyInfo(Variant::DICTIONARY, "variation_opentype"), "set_variation_opentype", "get_variation_opentype");
	ADD_PROPERTY(PropertyInfo(Variant::INT, "variation_face_index"), "set_variation_face_index", "get_variation_face_index");
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "variation_embolden"), "set_variation_embolden", "get_variation_embolden");
	ADD_PROPERTY(PropertyInfo(Variant::TRANSFORM2D, "variation_transform"), "set_variation_transform", "get_variation_transform");
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "baseline_offset"), "set_baseline_offset", "get_baseline_offset");
}

} // namespace godot
