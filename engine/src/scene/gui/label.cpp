/*
 * Keeps the text and display options of a label and works out how much room they need. Setters
 * that affect layout store their value and call update_minimum_size(). Measuring runs from
 * _standin_minimum_size() through _standin_lines(), which applies uppercase and takes the style
 * box off the width, down to wrap(), which breaks the text by per-character advances. The line
 * counts use the same path, so they agree with the measured lines.
 */
#include <godot_cpp/classes/font.hpp>
#include <godot_cpp/classes/label.hpp>
#include <godot_cpp/classes/style_box.hpp>
#include <godot_cpp/core/class_db.hpp>

#include "core/bind_setget.hpp"

#include <algorithm>
#include <cmath>

namespace godot {

namespace {

// The test has no upper bound, so Hangul syllables and emoji count as breakable too, not just
// ideographs.
bool breaks_anywhere(char32_t p_char) {
	// CJK text has no spaces: a line may break before any of its characters.
	return p_char >= 0x2E80;
}

// Greedy line breaking by the fixed advances; a word longer than the width is cut where it overflows.
PackedStringArray wrap(const String &p_text, float p_width, int32_t p_font_size, TextServer::AutowrapMode p_mode) {
	// A paragraph yields at least one line, so blank lines in the text keep their height.
	PackedStringArray lines;
	const PackedStringArray paragraphs = p_text.split("\n");
	for (int64_t p = 0; p < paragraphs.size(); p++) {
		const String paragraph = paragraphs[p];
		// Without a positive width the paragraph stays whole; otherwise nearly every character
		// would overflow and get a line of its own.
		if (p_mode == TextServer::AUTOWRAP_OFF || p_width <= 0.0f) {
			lines.push_back(paragraph);
			continue;
		}
		String line;
		float line_width = 0.0f;
		// Index of the last character that may end the current line; -1 means no break has been
		// found yet.
		int64_t last_break = -1;
		int64_t i = 0;
		const int64_t length = paragraph.length();
		int64_t line_start = 0;
		while (i < length) {
			const char32_t c = paragraph[i];
			const float advance = Font::_standin_advance(c, p_font_size);
			if (c == U' ') {
				last_break = i;
			} else if (p_mode == TextServer::AUTOWRAP_ARBITRARY || breaks_anywhere(c)) {
				// The break lies before this character, so the line would end at i - 1. At the
				// start of a line that falls below line_start and is rejected when the cut is
				// chosen.
				last_break = i - 1;
			}
			// Requiring i > line_start guarantees progress: a character wider than the whole width
			// still gets a line. Spaces may overhang, because they are stripped at the cut. With
			// advances of 10 and a width of 45, "aa bbb" overflows at the second b (50),
			// last_break is 2, so the cut is 3 and the lines are "aa" and "bbb".
			if (line_width + advance > p_width && i > line_start && c != U' ') {
				int64_t cut = i;
				if (p_mode != TextServer::AUTOWRAP_ARBITRARY && last_break >= line_start && last_break < i) {
					cut = last_break + 1;
				}
				lines.push_back(paragraph.substr(line_start, cut - line_start).strip_edges(false, true));
				line_start = cut;
				while (line_start < length && paragraph[line_start] == U' ') {
					line_start++;
				}
				// Go back to the new line's start. Characters of a word carried over were already
				// added to the old width, so they are measured again from zero.
				i = line_start;
				line_width = 0.0f;
				last_break = -1;
				continue;
			}
			line_width += advance;
			i++;
		}
		// The remainder, or the whole paragraph if nothing overflowed. Unlike the cut lines, it
		// keeps its trailing spaces.
		lines.push_back(paragraph.substr(line_start));
	}
	return lines;
}

} // namespace

// Ignoring the mouse lets clicks reach the controls behind the text.
Label::Label() {
	set_mouse_filter(MOUSE_FILTER_IGNORE);
}

Label::Label(const String &p_text)
		: Label() {
	set_text(p_text);
}

// Uppercase is applied on reading and _text is never altered, so switching the option off brings
// back the original spelling.
String Label::_shown_text() const {
	return _uppercase ? _text.to_upper() : _text;
}

float Label::_line_height() const {
	return get_theme_font("font")->get_height(get_theme_font_size("font_size"));
}

float Label::_line_spacing() const {
	return float(get_theme_constant("line_spacing"));
}

// Wraps against the current size less the style box's minimum. Nothing is cached, so every call,
// including those made for a line count, wraps the whole text again.
PackedStringArray Label::_standin_lines() const {
	const Ref<StyleBox> style = get_theme_stylebox("normal");
	const float width = get_size().x - (style.is_valid() ? style->get_minimum_size().x : 0.0f);
	return wrap(_shown_text(), width, get_theme_font_size("font_size"), _autowrap_mode);
}

// Height follows the visible lines, with spacing between them but not after the last. With 5
// lines, 1 skipped and at most 3 visible, 3 are shown; at height 20 and spacing 3 that gives 60 +
// 6 = 66.
Vector2 Label::_standin_minimum_size() const {
	const Ref<Font> font = get_theme_font("font");
	const int32_t font_size = get_theme_font_size("font_size");
	const PackedStringArray lines = _standin_lines();
	Vector2 text_size;
	// The width covers all lines, including those that are skipped or over the limit.
	for (int64_t i = 0; i < lines.size(); i++) {
		text_size.x = std::max(text_size.x, font->get_string_size(lines[i], HORIZONTAL_ALIGNMENT_LEFT, -1, font_size).x);
	}
	int64_t shown = lines.size() - _lines_skipped;
	// A negative limit means unlimited.
	if (_max_lines_visible >= 0) {
		shown = std::min<int64_t>(shown, _max_lines_visible);
	}
	// One line is reserved even if more lines are skipped than exist, which also keeps the spacing
	// count from going negative.
	shown = std::max<int64_t>(shown, 1);
	text_size.y = float(shown) * _line_height() + float(shown - 1) * _line_spacing();
	text_size.y = std::max(text_size.y, float(font->get_height(font_size)));
	const Ref<StyleBox> style = get_theme_stylebox("normal");
	const Vector2 style_size = style.is_valid() ? style->get_minimum_size() : Vector2();
	const bool trims = _clip_text || _overrun_behavior != TextServer::OVERRUN_NO_TRIMMING;
	// A wrapping label asks for a width of 1, since demanding its present line width would keep a
	// container from narrowing it. Trimming drops the height demand to 1 as well.
	if (_autowrap_mode != TextServer::AUTOWRAP_OFF) {
		return Vector2(1, trims ? 1 : text_size.y) + style_size;
	}
	// Text that can be cut needs no width of its own, but its height still counts.
	if (trims) {
		text_size.x = 1;
	}
	return text_size + style_size;
}

void Label::set_text(const String &p_text) {
	if (_text == p_text) {
		return;
	}
	_text = p_text;
	update_minimum_size();
}

// Accepts 0 to 3; other values report an error and change nothing. Alignment doesn't affect the
// size, so no update is requested.
void Label::set_horizontal_alignment(HorizontalAlignment p_alignment) {
	ERR_FAIL_INDEX(int(p_alignment), 4);
	_horizontal_alignment = p_alignment;
}

void Label::set_vertical_alignment(VerticalAlignment p_alignment) {
	ERR_FAIL_INDEX(int(p_alignment), 4);
	_vertical_alignment = p_alignment;
}

void Label::set_autowrap_mode(TextServer::AutowrapMode p_mode) {
	if (_autowrap_mode == p_mode) {
		return;
	}
	_autowrap_mode = p_mode;
	update_minimum_size();
}

void Label::set_text_overrun_behavior(TextServer::OverrunBehavior p_behavior) {
	if (_overrun_behavior == p_behavior) {
		return;
	}
	_overrun_behavior = p_behavior;
	update_minimum_size();
}

void Label::set_clip_text(bool p_enable) {
	if (_clip_text == p_enable) {
		return;
	}
	_clip_text = p_enable;
	update_minimum_size();
}

void Label::set_uppercase(bool p_enable) {
	if (_uppercase == p_enable) {
		return;
	}
	_uppercase = p_enable;
	update_minimum_size();
}

void Label::set_language(const String &p_language) {
	_language = p_language;
}

// Keeps the ratio in step with the count: 5 of 20 characters gives 0.25. A negative amount or an
// empty text gives 1, and an amount beyond the total is stored as it is while the ratio stops at
// 1.
void Label::set_visible_characters(int32_t p_amount) {
	_visible_characters = p_amount;
	const int32_t total = get_total_character_count();
	_visible_ratio = (p_amount < 0 || total == 0) ? 1.0f : std::min(1.0f, float(p_amount) / float(total));
}

// The reverse of set_visible_characters(). Full visibility is stored as -1, so it doesn't depend
// on the text length. In between, the count is truncated but the ratio is kept as given: 0.5 of 7
// characters stores 3 and 0.5.
void Label::set_visible_ratio(double p_ratio) {
	if (float(p_ratio) >= 1.0f) {
		_visible_characters = -1;
		_visible_ratio = 1.0f;
	} else if (float(p_ratio) < 0.0f) {
		_visible_characters = 0;
		_visible_ratio = 0.0f;
	} else {
		_visible_characters = int32_t(float(get_total_character_count()) * float(p_ratio));
		_visible_ratio = p_ratio;
	}
}

void Label::set_visible_characters_behavior(TextServer::VisibleCharactersBehavior p_behavior) {
	_visible_characters_behavior = p_behavior;
}

void Label::set_lines_skipped(int32_t p_lines) {
	ERR_FAIL_COND(p_lines < 0);
	_lines_skipped = p_lines;
	update_minimum_size();
}

void Label::set_max_lines_visible(int32_t p_lines) {
	_max_lines_visible = p_lines;
	update_minimum_size();
}

// The line index is ignored because all lines share one font and size; a fractional height is
// truncated.
int32_t Label::get_line_height(int32_t) const {
	return int32_t(_line_height());
}

int32_t Label::get_line_count() const {
	return int32_t(_standin_lines().size());
}

// Unlike the minimum size, this can reach 0: with 2 lines and 3 skipped, -1 is raised to 0.
int32_t Label::get_visible_line_count() const {
	int32_t count = get_line_count() - _lines_skipped;
	if (_max_lines_visible >= 0) {
		count = std::min(count, _max_lines_visible);
	}
	return std::max(count, 0);
}

// Counts the stored text, line breaks included.
int32_t Label::get_total_character_count() const {
	return int32_t(_text.length());
}

void Label::_notification(int p_what) {
	if (p_what == NOTIFICATION_RESIZED && _autowrap_mode != TextServer::AUTOWRAP_OFF) {
		// Wrapped lines depend on the width.
		update_minimum_size();
	}
}

// Properties refer to their accessors by name, so the methods are bound first and a rename must
// change both strings. The default of -1 lets scripts call get_line_height() without an argument.
void Label::_bind_methods() {
	STANDIN_BIND_SETGET(set_text, get_text, "text")
	STANDIN_BIND_SETGET(set_horizontal_alignment, get_horizontal_alignment, "alignment")
	STANDIN_BIND_SETGET(set_vertical_alignment, get_vertical_alignment, "alignment")
	STANDIN_BIND_SETGET(set_autowrap_mode, get_autowrap_mode, "autowrap_mode")
	STANDIN_BIND_SETGET(set_text_overrun_behavior, get_text_overrun_behavior, "overrun_behavior")
	STANDIN_BIND_SETGET(set_clip_text, is_clipping_text, "enable")
	STANDIN_BIND_SETGET(set_uppercase, is_uppercase, "enable")
	STANDIN_BIND_SETGET(set_language, get_language, "language")
	STANDIN_BIND_SETGET(set_visible_characters, get_visible_characters, "amount")
	STANDIN_BIND_SETGET(set_visible_ratio, get_visible_ratio, "ratio")
	STANDIN_BIND_SETGET(set_visible_characters_behavior, get_visible_characters_behavior, "behavior")
	STANDIN_BIND_SETGET(set_lines_skipped, get_lines_skipped, "lines_skipped")
	STANDIN_BIND_SETGET(set_max_lines_visible, get_max_lines_visible, "lines_visible")
	ClassDB::bind_method(D_METHOD("get_line_height", "line"), &Label::get_line_height, DEFVAL(-1));
	ClassDB::bind_method(D_METHOD("get_line_count"), &Label::get_line_count);
	ClassDB::bind_method(D_METHOD("get_visible_line_count"), &Label::get_visible_line_count);
	ClassDB::bind_method(D_METHOD("get_total_character_count"), &Label::get_total_character_count);
	ADD_PROPERTY(PropertyInfo(Variant::STRING, "text"), "set_text", "get_text");
	ADD_PROPERTY(PropertyInfo(Variant::INT, "horizontal_alignment"), "set_horizontal_alignment", "get_horizontal_alignment");
	ADD_PROPERTY(PropertyInfo(Variant::INT, "vertical_alignment"), "set_vertical_alignment", "get_vertical_alignment");
	ADD_PROPERTY(PropertyInfo(Variant::INT, "autowrap_mode"), "set_autowrap_mode", "get_autowrap_mode");
	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "clip_text"), "set_clip_text", "is_clipping_text");
	ADD_PROPERTY(PropertyInfo(Variant::INT, "text_overrun_behavior"), "set_text_overrun_behavior", "get_text_overrun_behavior");
	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "uppercase"), "set_uppercase", "is_uppercase");
	ADD_PROPERTY(PropertyInfo(Variant::INT, "lines_skipped"), "set_lines_skipped", "get_lines_skipped");
	ADD_PROPERTY(PropertyInfo(Variant::INT, "max_lines_visible"), "set_max_lines_visible", "get_max_lines_visible");
	ADD_PROPERTY(PropertyInfo(Variant::INT, "visible_characters"), "set_visible_characters", "get_visible_characters");
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "visible_ratio"), "set_visible_ratio", "get_visible_ratio");
	ADD_PROPERTY(PropertyInfo(Variant::STRING, "language"), "set_language", "get_language");
}

} // namespace godot
