/*
 * Estimates text size from character codes and the font size alone, without glyph data.
 * get_string_size adds up a fixed advance per character and pairs the sum with the line height,
 * and get_multiline_string_size stacks those results line by line.
 */
#include <godot_cpp/classes/font.hpp>

#include <algorithm>
#include <cmath>

namespace godot {

namespace {

// Code points in these ranges, such as Hangul, CJK ideographs and emoji, advance by the full font
// size instead of 0.6 of it.
bool is_wide(char32_t p_char) {
	return (p_char >= 0x1100 && p_char <= 0x115F) || (p_char >= 0x2E80 && p_char <= 0xA4CF) || (p_char >= 0xAC00 && p_char <= 0xD7A3) ||
			(p_char >= 0xF900 && p_char <= 0xFAFF) || (p_char >= 0xFE30 && p_char <= 0xFE4F) || (p_char >= 0xFF00 && p_char <= 0xFF60) ||
			(p_char >= 0xFFE0 && p_char <= 0xFFE6) || (p_char >= 0x1F000 && p_char <= 0x1FAFF) || (p_char >= 0x20000 && p_char <= 0x3FFFD);
}

} // namespace

float Font::_standin_advance(char32_t p_char, int32_t p_font_size) {
	if (p_char == U'\n' || p_char == U'\r' || p_char == 0x200B || p_char == 0xFE0F) {
		return 0.0f;
	}
	if (p_char == U' ' || p_char == U'\t') {
		return 0.25f * float(p_font_size);
	}
	return (is_wide(p_char) ? 1.0f : 0.6f) * float(p_font_size);
}

double Font::get_ascent(int32_t p_font_size) const {
	return std::round(17.0f * float(p_font_size) / 16.0f);
}

double Font::get_descent(int32_t p_font_size) const {
	return std::round(5.0f * float(p_font_size) / 16.0f);
}

double Font::get_height(int32_t p_font_size) const {
	// Adds two values that are already rounded: size 10 gives round(10.625) + round(3.125) = 11 +
	// 3 = 14.
	return get_ascent(p_font_size) + get_descent(p_font_size);
}

Vector2 Font::get_string_size(const String &p_text, HorizontalAlignment p_alignment, double p_width, int32_t p_font_size, BitField<TextServer::JustificationFlag>, TextServer::Direction, TextServer::Orientation) const {
	float width = 0.0f;
	for (int64_t i = 0; i < p_text.length(); i++) {
		width += _standin_advance(p_text[i], p_font_size);
	}
	// FILL can widen short text to p_width but never narrows longer text; other alignments ignore
	// p_width.
	if (p_alignment == HORIZONTAL_ALIGNMENT_FILL && float(p_width) > 0.0f) {
		width = std::max(width, float(p_width));
	}
	return Vector2(width, get_height(p_font_size));
}

Vector2 Font::get_multiline_string_size(const String &p_text, HorizontalAlignment p_alignment, double p_width, int32_t p_font_size, int32_t p_max_lines, BitField<TextServer::LineBreakFlag>, BitField<TextServer::JustificationFlag> p_justification_flags, TextServer::Direction p_direction, TextServer::Orientation p_orientation) const {
	const PackedStringArray lines = p_text.split("\n");
	Vector2 size;
	int64_t count = lines.size();
	// A negative limit means all lines, while 0 gives a zero size.
	if (p_max_lines >= 0) {
		count = std::min<int64_t>(count, p_max_lines);
	}
	for (int64_t i = 0; i < count; i++) {
		const Vector2 line = get_string_size(lines[i], p_alignment, float(p_width), p_font_size, p_justification_flags, p_direction, p_orientation);
		// An empty line still adds its height. At size 10, "a\nabc" measures about 18 by 28.
		size.x = std::max(size.x, line.x);
		size.y += line.y;
	}
	return size;
}

} // namespace godot
