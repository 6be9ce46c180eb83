/*
 * Stores the list of fallback fonts and gives empty-string answers to the name queries. Setting
 * the list and copying from another font both build a new array, so later edits to the caller's or
 * the source's list don't reach this font.
 */
#include <godot_cpp/classes/font.hpp>
#include <godot_cpp/core/class_db.hpp>

namespace godot {

void Font::set_fallbacks(const TypedArray<Font> &p_fallbacks) {
	// The whole list is checked before anything is stored, so a refused call keeps the old
	// fallbacks and emits nothing.
	for (int64_t i = 0; i < p_fallbacks.size(); i++) {
		const Font *fallback = Object::cast_to<Font>(p_fallbacks[i].operator Object *());
		ERR_FAIL_COND_MSG(fallback == this, "Can't set as fallback one of its parents to prevent crashes due to recursive loop.");
	}
	_fallbacks = p_fallbacks.duplicate();
	emit_changed();
}

String Font::get_font_name() const {
	return String();
}

String Font::get_font_style_name() const {
	return String();
}

void Font::_standin_copy_from(const Resource &p_source, bool p_subresources) {
	Resource::_standin_copy_from(p_source, p_subresources);
	const Font &source = static_cast<const Font &>(p_source);
	_fallbacks = TypedArray<Font>();
	for (int64_t i = 0; i < source._fallbacks.size(); i++) {
		Font *fallback = Object::cast_to<Font>(source._fallbacks[i].operator Object *());
		// Without p_subresources, or when an entry isn't a Font (null, for instance), the source's
		// element is kept as it is.
		if (p_subresources && fallback) {
			_fallbacks.push_back(fallback->duplicate(true));
		} else {
			_fallbacks.push_back(source._fallbacks[i]);
		}
	}
}

void Font::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_fallbacks", "fallbacks"), &Font::set_fallbacks);
	ClassDB::bind_method(D_METHOD("get_fallbacks"), &Font::get_fallbacks);
	ClassDB::bind_method(D_METHOD("get_font_name"), &Font::get_font_name);
	ClassDB::bind_method(D_METHOD("get_font_style_name"), &Font::get_font_style_name);

	ADD_PROPERTY(PropertyInfo(Variant::ARRAY, "fallbacks", PROPERTY_HINT_ARRAY_TYPE, "Font"), "set_fallbacks", "get_fallbacks");
}

} // namespace godot
