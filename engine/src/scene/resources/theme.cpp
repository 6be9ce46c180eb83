/*
 * Stores theme items in one map per kind, each keyed by the pair of item name and theme type. A
 * macro generates the setters, presence checks and removers, while the getters are written by hand
 * because their fallbacks differ: fonts and font sizes fall back to the theme's defaults, the
 * other kinds to fixed values. Changes made through the setters and clear methods end with the
 * changed signal.
 */
#include <godot_cpp/classes/font.hpp>
#include <godot_cpp/classes/style_box.hpp>
#include <godot_cpp/classes/texture2d.hpp>
#include <godot_cpp/classes/theme.hpp>
#include <godot_cpp/core/class_db.hpp>

namespace godot {

namespace {

// The key order is name first, then type, and must match the order used when storing. Swapped
// arguments would compile, as both are StringName, but find nothing.
template <class T>
bool has_item(const std::map<std::pair<StringName, StringName>, T> &p_items, const StringName &p_name, const StringName &p_type) {
	return p_items.count(std::make_pair(p_name, p_type)) > 0;
}

// Uses find() because operator[] would insert an entry and can't be called on a const map. T is
// deduced from both the map and the fallback, so the fallback must have exactly the map's value
// type.
template <class T>
T get_item(const std::map<std::pair<StringName, StringName>, T> &p_items, const StringName &p_name, const StringName &p_type, const T &p_fallback) {
	auto it = p_items.find(std::make_pair(p_name, p_type));
	return it == p_items.end() ? p_fallback : it->second;
}

} // namespace

// Setting an existing key overwrites its value. A null font, style box or icon can be stored too
// and then counts as present: has_font() is true and get_font() returns null instead of the
// default font. Clearing a missing key reports an error and returns before the signal is emitted.
#define STANDIN_THEME_ITEM(m_kind, m_type, m_arg, m_map, m_fallback)                                                  \
	void Theme::set_##m_kind(const StringName &p_name, const StringName &p_theme_type, m_type m_arg) {                \
		_data.m_map[std::make_pair(p_name, p_theme_type)] = m_arg;                                                    \
		emit_changed();                                                                                               \
	}                                                                                                                 \
	bool Theme::has_##m_kind(const StringName &p_name, const StringName &p_theme_type) const {                        \
		return has_item(_data.m_map, p_name, p_theme_type);                                                           \
	}                                                                                                                 \
	void Theme::clear_##m_kind(const StringName &p_name, const StringName &p_theme_type) {                            \
		ERR_FAIL_COND_MSG(!has_item(_data.m_map, p_name, p_theme_type), "Cannot clear the item: it does not exist."); \
		_data.m_map.erase(std::make_pair(p_name, p_theme_type));                                                      \
		emit_changed();                                                                                               \
	}

// This line yields set_color(), has_color() and clear_color() working on _data.colors, and the
// following ones do the same for their kinds. A new kind also needs its own getter and bindings.
STANDIN_THEME_ITEM(color, const Color &, p_color, colors, Color())
STANDIN_THEME_ITEM(constant, int32_t, p_constant, constants, 0)
STANDIN_THEME_ITEM(font, const Ref<Font> &, p_font, fonts, Ref<Font>())
STANDIN_THEME_ITEM(font_size, int32_t, p_font_size, font_sizes, -1)
STANDIN_THEME_ITEM(stylebox, const Ref<StyleBox> &, p_style, styleboxes, Ref<StyleBox>())
STANDIN_THEME_ITEM(icon, const Ref<Texture2D> &, p_texture, icons, Ref<Texture2D>())

#undef STANDIN_THEME_ITEM

Color Theme::get_color(const StringName &p_name, const StringName &p_theme_type) const {
	// A missing color reads as the default Color, the same as a stored one of that value. Use
	// has_color() to tell them apart.
	return get_item(_data.colors, p_name, p_theme_type, Color());
}

// A result of 0 can mean a stored 0 or no entry; has_constant() settles which.
int32_t Theme::get_constant(const StringName &p_name, const StringName &p_theme_type) const {
	return get_item(_data.constants, p_name, p_theme_type, 0);
}

// A missing font falls back to the theme's default font, a missing size to its default size.
Ref<Font> Theme::get_font(const StringName &p_name, const StringName &p_theme_type) const {
	return get_item(_data.fonts, p_name, p_theme_type, _data.default_font);
}

// With a default size of 16 and a stored 12 this returns 12, and after clear_font_size() it
// returns 16. A stored value is returned as it is, whatever its range.
int32_t Theme::get_font_size(const StringName &p_name, const StringName &p_theme_type) const {
	return get_item(_data.font_sizes, p_name, p_theme_type, _data.default_font_size);
}

// Null means that there is no entry or that null was stored, so callers must check the reference
// either way.
Ref<StyleBox> Theme::get_stylebox(const StringName &p_name, const StringName &p_theme_type) const {
	return get_item(_data.styleboxes, p_name, p_theme_type, Ref<StyleBox>());
}

Ref<Texture2D> Theme::get_icon(const StringName &p_name, const StringName &p_theme_type) const {
	return get_item(_data.icons, p_name, p_theme_type, Ref<Texture2D>());
}

// Affects get_font() for every name and type without an entry of its own, while has_font() still
// reports those as missing.
void Theme::set_default_font(const Ref<Font> &p_font) {
	_data.default_font = p_font;
	emit_changed();
}

void Theme::set_default_font_size(int32_t p_font_size) {
	_data.default_font_size = p_font_size;
	emit_changed();
}

void Theme::set_default_base_scale(double p_base_scale) {
	_data.default_base_scale = p_base_scale;
	emit_changed();
}

// Replaces the whole struct, so the default font, size and base scale are reset along with the
// items. Listeners get one signal instead of one per item.
void Theme::clear() {
	_data = Data();
	emit_changed();
}

// Assigning the struct copies the maps but not the objects they refer to, so both themes share
// fonts, icons and style boxes at first. With p_subresources the style boxes are then replaced by
// copies, while fonts and icons stay shared. The source must be a Theme, as the cast is unchecked.
void Theme::_standin_copy_from(const Resource &p_source, bool p_subresources) {
	Resource::_standin_copy_from(p_source, p_subresources);
	_data = static_cast<const Theme &>(p_source)._data;
	if (!p_subresources) {
		return;
	}
	// Iterates by reference so that the duplicate is written back into this theme's map; the
	// source keeps its own.
	for (auto &style : _data.styleboxes) {
		// Stored entries may be null, and duplicate() can't be called on those. A style box stored
		// under two keys becomes two separate copies.
		if (style.second.is_valid()) {
			style.second = style.second->duplicate(true);
		}
	}
}

// The argument names given to D_METHOD are what scripts and documentation see, and their number
// has to match the parameters of the bound method.
void Theme::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_color", "name", "theme_type", "color"), &Theme::set_color);
	ClassDB::bind_method(D_METHOD("get_color", "name", "theme_type"), &Theme::get_color);
	ClassDB::bind_method(D_METHOD("has_color", "name", "theme_type"), &Theme::has_color);
	ClassDB::bind_method(D_METHOD("clear_color", "name", "theme_type"), &Theme::clear_color);
	ClassDB::bind_method(D_METHOD("set_constant", "name", "theme_type", "constant"), &Theme::set_constant);
	ClassDB::bind_method(D_METHOD("get_constant", "name", "theme_type"), &Theme::get_constant);
	ClassDB::bind_method(D_METHOD("has_constant", "name", "theme_type"), &Theme::has_constant);
	ClassDB::bind_method(D_METHOD("clear_constant", "name", "theme_type"), &Theme::clear_constant);
	ClassDB::bind_method(D_METHOD("set_font", "name", "theme_type", "font"), &Theme::set_font);
	ClassDB::bind_method(D_METHOD("get_font", "name", "theme_type"), &Theme::get_font);
	ClassDB::bind_method(D_METHOD("has_font", "name", "theme_type"), &Theme::has_font);
	ClassDB::bind_method(D_METHOD("clear_font", "name", "theme_type"), &Theme::clear_font);
	ClassDB::bind_method(D_METHOD("set_font_size", "name", "theme_type", "font_size"), &Theme::set_font_size);
	ClassDB::bind_method(D_METHOD("get_font_size", "name", "theme_type"), &Theme::get_font_size);
	ClassDB::bind_method(D_METHOD("has_font_size", "name", "theme_type"), &Theme::has_font_size);
	ClassDB::bind_method(D_METHOD("clear_font_size", "name", "theme_type"), &Theme::clear_font_size);
	ClassDB::bind_method(D_METHOD("set_stylebox", "name", "theme_type", "texture"), &Theme::set_stylebox);
	ClassDB::bind_method(D_METHOD("get_stylebox", "name", "theme_type"), &Theme::get_stylebox);
	ClassDB::bind_method(D_METHOD("has_stylebox", "name", "theme_type"), &Theme::has_stylebox);
	ClassDB::bind_method(D_METHOD("clear_stylebox", "name", "theme_type"), &Theme::clear_stylebox);
	ClassDB::bind_method(D_METHOD("set_icon", "name", "theme_type", "texture"), &Theme::set_icon);
	ClassDB::bind_method(D_METHOD("get_icon", "name", "theme_type"), &Theme::get_icon);
	ClassDB::bind_method(D_METHOD("has_icon", "name", "theme_type"), &Theme::has_icon);
	ClassDB::bind_method(D_METHOD("clear_icon", "name", "theme_type"), &Theme::clear_icon);
	ClassDB::bind_method(D_METHOD("set_default_font", "font"), &Theme::set_default_font);
	ClassDB::bind_method(D_METHOD("get_default_font"), &Theme::get_default_font);
	ClassDB::bind_method(D_METHOD("has_default_font"), &Theme::has_default_font);
	ClassDB::bind_method(D_METHOD("set_default_font_size", "font_size"), &Theme::set_default_font_size);
	ClassDB::bind_method(D_METHOD("get_default_font_size"), &Theme::get_default_font_size);
	ClassDB::bind_method(D_METHOD("has_default_font_size"), &Theme::has_default_font_size);
	ClassDB::bind_method(D_METHOD("set_default_base_scale", "base_scale"), &Theme::set_default_base_scale);
	ClassDB::bind_method(D_METHOD("get_default_base_scale"), &Theme::get_default_base_scale);
	ClassDB::bind_method(D_METHOD("has_default_base_scale"), &Theme::has_default_base_scale);
	ClassDB::bind_method(D_METHOD("clear"), &Theme::clear);
	// Only the three defaults become properties; single items need a name and a type, so they are
	// reached through the methods above. The accessors must already be bound here, and the hint
	// limits the editor's choice to Font resources.
	ADD_PROPERTY(PropertyInfo(Variant::OBJECT, "default_font", PROPERTY_HINT_RESOURCE_TYPE, "Font"), "set_default_font", "get_default_font");
	ADD_PROPERTY(PropertyInfo(Variant::INT, "default_font_size"), "set_default_font_size", "get_default_font_size");
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "default_base_scale"), "set_default_base_scale", "get_default_base_scale");
}

Theme::Theme() = default;

Theme::~Theme() = default;

// Returns the stored reference without any further fallback, so it is null while no default font
// is set.
Ref<Font> Theme::get_default_font() const {
	return _data.default_font;
}

} // namespace godot
