#pragma once

#include <godot_cpp/classes/global_constants.hpp>
#include <godot_cpp/classes/resource.hpp>
#include <godot_cpp/classes/text_server.hpp>
#include <godot_cpp/core/class_db.hpp>
#include <godot_cpp/variant/string.hpp>
#include <godot_cpp/variant/typed_array.hpp>
#include <godot_cpp/variant/vector2.hpp>

namespace godot {

// Nothing is shaped or drawn. Every font measures text with the same fixed metrics, which stand in for the
// glyphs' own: an ascent of 17/16 and a descent of 5/16 of the size; wide (CJK, full-width, emoji) characters
// advance by the size, spaces by a quarter of it and every other character by 0.6 of it. Lines break only at
// "\n".
class Font : public Resource {
	GDCLASS(Font, Resource)

	TypedArray<Font> _fallbacks;

protected:
	static void _bind_methods();

	STANDIN_INTERNAL()
	void _standin_copy_from(const Resource &p_source, bool p_subresources) override;

public:
	void set_fallbacks(const TypedArray<Font> &p_fallbacks);
	TypedArray<Font> get_fallbacks() const { return _fallbacks; }
	virtual String get_font_name() const;
	double get_height(int32_t p_font_size = 16) const;
	double get_ascent(int32_t p_font_size = 16) const;
	double get_descent(int32_t p_font_size = 16) const;
	Vector2 get_string_size(const String &p_text, HorizontalAlignment p_alignment = HORIZONTAL_ALIGNMENT_LEFT, double p_width = -1, int32_t p_font_size = 16, BitField<TextServer::JustificationFlag> p_justification_flags = 3, TextServer::Direction p_direction = TextServer::DIRECTION_AUTO, TextServer::Orientation p_orientation = TextServer::ORIENTATION_HORIZONTAL) const;
	Vector2 get_multiline_string_size(const String &p_text, HorizontalAlignment p_alignment = HORIZONTAL_ALIGNMENT_LEFT, double p_width = -1, int32_t p_font_size = 16, int32_t p_max_lines = -1, BitField<TextServer::LineBreakFlag> p_brk_flags = 3, BitField<TextServer::JustificationFlag> p_justification_flags = 3, TextServer::Direction p_direction = TextServer::DIRECTION_AUTO, TextServer::Orientation p_orientation = TextServer::ORIENTATION_HORIZONTAL) const;

	virtual String get_font_style_name() const;

	STANDIN_INTERNAL()
	// The advance of one character at a size, by the fixed metrics above.
	static float _standin_advance(char32_t p_char, int32_t p_font_size);
};

} // namespace godot
