/*
 * Stores the look of controls as items looked up by an item name and a theme type. Each of the six
 * kinds of item has a map of its own with a matching set, get, has and clear method. Beside the
 * maps stand three theme-wide defaults, which have no key and use an empty reference or a number
 * that is not positive to mean unset.
 */
#pragma once

#include <godot_cpp/classes/ref.hpp>
#include <godot_cpp/classes/resource.hpp>
#include <godot_cpp/variant/color.hpp>
#include <godot_cpp/variant/string_name.hpp>

#include <map>
#include <utility>

namespace godot {

class Font;
class StyleBox;
class Texture2D;

class Theme : public Resource {
	GDCLASS(Theme, Resource)

	using Key = std::pair<StringName, StringName>;
	// The theme's state sits in this one struct, so a single assignment copies all of it. The
	// copied maps are separate, but their Ref values still point at the same fonts, style boxes
	// and icons.
	struct Data {
		// The key is an ordered pair of names, so every access has to build it in the same order:
		// ("font_color", "Button") and ("Button", "font_color") are different entries. The same
		// pair may be present in several maps at once, as the kinds do not share a map.
		std::map<Key, Color> colors;
		std::map<Key, int32_t> constants;
		std::map<Key, Ref<Font>> fonts;
		std::map<Key, int32_t> font_sizes;
		std::map<Key, Ref<StyleBox>> styleboxes;
		std::map<Key, Ref<Texture2D>> icons;
		Ref<Font> default_font;
		// Any size that is not positive counts as unset: has_default_font_size is false for -1 and
		// for 0, and true for 16.
		int32_t default_font_size = -1;
		// Zero counts as unset. The accessors use double but the value is kept as float, so 1.1
		// reads back as about 1.10000002.
		float default_base_scale = 0.0f;
	} _data;

protected:
	static void _bind_methods();

	// The source arrives as a plain Resource, so reaching its _data takes a cast to Theme.
	STANDIN_INTERNAL()
	void _standin_copy_from(const Resource &p_source, bool p_subresources) override;

public:
	// Out of line, so that the header only names what the generated one names.
	Theme();
	~Theme() override;

	void set_color(const StringName &p_name, const StringName &p_theme_type, const Color &p_color);
	Color get_color(const StringName &p_name, const StringName &p_theme_type) const;
	bool has_color(const StringName &p_name, const StringName &p_theme_type) const;
	void clear_color(const StringName &p_name, const StringName &p_theme_type);
	void set_constant(const StringName &p_name, const StringName &p_theme_type, int32_t p_constant);
	int32_t get_constant(const StringName &p_name, const StringName &p_theme_type) const;
	bool has_constant(const StringName &p_name, const StringName &p_theme_type) const;
	void clear_constant(const StringName &p_name, const StringName &p_theme_type);
	void set_font(const StringName &p_name, const StringName &p_theme_type, const Ref<Font> &p_font);
	Ref<Font> get_font(const StringName &p_name, const StringName &p_theme_type) const;
	bool has_font(const StringName &p_name, const StringName &p_theme_type) const;
	void clear_font(const StringName &p_name, const StringName &p_theme_type);
	void set_font_size(const StringName &p_name, const StringName &p_theme_type, int32_t p_font_size);
	int32_t get_font_size(const StringName &p_name, const StringName &p_theme_type) const;
	bool has_font_size(const StringName &p_name, const StringName &p_theme_type) const;
	void clear_font_size(const StringName &p_name, const StringName &p_theme_type);
	void set_stylebox(const StringName &p_name, const StringName &p_theme_type, const Ref<StyleBox> &p_style);
	Ref<StyleBox> get_stylebox(const StringName &p_name, const StringName &p_theme_type) const;
	bool has_stylebox(const StringName &p_name, const StringName &p_theme_type) const;
	void clear_stylebox(const StringName &p_name, const StringName &p_theme_type);
	void set_icon(const StringName &p_name, const StringName &p_theme_type, const Ref<Texture2D> &p_texture);
	Ref<Texture2D> get_icon(const StringName &p_name, const StringName &p_theme_type) const;
	bool has_icon(const StringName &p_name, const StringName &p_theme_type) const;
	void clear_icon(const StringName &p_name, const StringName &p_theme_type);

	void set_default_font(const Ref<Font> &p_font);
	Ref<Font> get_default_font() const;
	bool has_default_font() const { return _data.default_font.is_valid(); }
	void set_default_font_size(int32_t p_font_size);
	int32_t get_default_font_size() const { return _data.default_font_size; }
	bool has_default_font_size() const { return _data.default_font_size > 0; }
	void set_default_base_scale(double p_base_scale);
	double get_default_base_scale() const { return _data.default_base_scale; }
	bool has_default_base_scale() const { return _data.default_base_scale > 0.0f; }
	void clear();
};

} // namespace godot
