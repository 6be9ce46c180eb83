#pragma once

#include <godot_cpp/classes/control.hpp>
#include <godot_cpp/classes/text_server.hpp>
#include <godot_cpp/variant/packed_string_array.hpp>

namespace godot {

// Text in the theme's (or the overridden) font. Lines break at "\n" and, with an autowrap mode, where the
// next word (or, for CJK text and ARBITRARY, the next character) would pass the control's width; the
// minimum size follows from the font's metrics (see Font).
class Label : public Control {
	GDCLASS(Label, Control)

	String _text;
	HorizontalAlignment _horizontal_alignment = HORIZONTAL_ALIGNMENT_LEFT;
	VerticalAlignment _vertical_alignment = VERTICAL_ALIGNMENT_TOP;
	TextServer::AutowrapMode _autowrap_mode = TextServer::AUTOWRAP_OFF;
	TextServer::OverrunBehavior _overrun_behavior = TextServer::OVERRUN_NO_TRIMMING;
	bool _clip_text = false;
	bool _uppercase = false;
	int32_t _visible_characters = -1;
	float _visible_ratio = 1.0f;
	TextServer::VisibleCharactersBehavior _visible_characters_behavior = TextServer::VC_CHARS_BEFORE_SHAPING;
	int32_t _lines_skipped = 0;
	int32_t _max_lines_visible = -1;
	String _language;

	String _shown_text() const;
	float _line_height() const;
	float _line_spacing() const;

protected:
	static void _bind_methods();
	void _notification(int p_what);
	Vector2 _standin_minimum_size() const override;

public:
	Label();

	void set_text(const String &p_text);
	String get_text() const { return _text; }
	void set_horizontal_alignment(HorizontalAlignment p_alignment);
	HorizontalAlignment get_horizontal_alignment() const { return _horizontal_alignment; }
	void set_vertical_alignment(VerticalAlignment p_alignment);
	VerticalAlignment get_vertical_alignment() const { return _vertical_alignment; }
	void set_autowrap_mode(TextServer::AutowrapMode p_mode);
	TextServer::AutowrapMode get_autowrap_mode() const { return _autowrap_mode; }
	void set_text_overrun_behavior(TextServer::OverrunBehavior p_behavior);
	TextServer::OverrunBehavior get_text_overrun_behavior() const { return _overrun_behavior; }
	void set_clip_text(bool p_enable);
	bool is_clipping_text() const { return _clip_text; }
	void set_uppercase(bool p_enable);
	bool is_uppercase() const { return _uppercase; }
	void set_language(const String &p_language);
	String get_language() const { return _language; }
	void set_visible_characters(int32_t p_amount);
	int32_t get_visible_characters() const { return _visible_characters; }
	void set_visible_ratio(double p_ratio);
	double get_visible_ratio() const { return _visible_ratio; }
	void set_visible_characters_behavior(TextServer::VisibleCharactersBehavior p_behavior);
	TextServer::VisibleCharactersBehavior get_visible_characters_behavior() const { return _visible_characters_behavior; }
	void set_lines_skipped(int32_t p_lines);
	int32_t get_lines_skipped() const { return _lines_skipped; }
	void set_max_lines_visible(int32_t p_lines);
	int32_t get_max_lines_visible() const { return _max_lines_visible; }
	int32_t get_line_height(int32_t p_line = -1) const;
	int32_t get_line_count() const;
	int32_t get_visible_line_count() const;
	int32_t get_total_character_count() const;

	STANDIN_INTERNAL()
	// The lines the text is laid out in at the current width.
	PackedStringArray _standin_lines() const;
	explicit Label(const String &p_text);
};

} // namespace godot
