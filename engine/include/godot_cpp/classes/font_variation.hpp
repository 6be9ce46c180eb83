/*
 * Wraps a base font and keeps the settings that would vary it. Font's measuring methods are not
 * virtual, so a variation measures text like any other font, whatever emboldening or transform is
 * set.
 */
#pragma once

#include <godot_cpp/classes/font.hpp>
#include <godot_cpp/classes/ref.hpp>
#include <godot_cpp/classes/text_server.hpp>
#include <godot_cpp/variant/dictionary.hpp>
#include <godot_cpp/variant/transform2d.hpp>

namespace godot {

// Another font with variation axes, emboldening and a glyph transform; the settings are kept as given.
class FontVariation : public Font {
	GDCLASS(FontVariation, Font)

	struct Data {
		// Null in a new object. The Ref shares ownership, so the base font stays alive while it is
		// held here.
		Ref<Font> base_font;
		Dictionary variation_opentype;
		int32_t variation_face_index = 0;
		float variation_embolden = 0.0f;
		Transform2D variation_transform;
		float baseline_offset = 0.0f;
	} _data;

protected:
	static void _bind_methods();

	STANDIN_INTERNAL()
	void _standin_copy_from(const Resource &p_source, bool p_subresources) override;

public:
	void set_base_font(const Ref<Font> &p_font);
	Ref<Font> get_base_font() const { return _data.base_font; }
	void set_variation_opentype(const Dictionary &p_coords);
	// A Dictionary refers to shared contents, so editing the returned one changes the stored
	// coordinates without going through the setter.
	Dictionary get_variation_opentype() const { return _data.variation_opentype; }
	void set_variation_face_index(int32_t p_face_index);
	int32_t get_variation_face_index() const { return _data.variation_face_index; }
	void set_variation_embolden(double p_strength);
	double get_variation_embolden() const { return _data.variation_embolden; }
	void set_variation_transform(const Transform2D &p_transform);
	Transform2D get_variation_transform() const { return _data.variation_transform; }
	void set_baseline_offset(double p_baseline_offset);
	double get_baseline_offset() const { return _data.baseline_offset; }
	// Both names are overridden without a field to back them, as this class stores no name.
	String get_font_name() const override;
	String get_font_style_name() const override;
};

} // namespace godot
