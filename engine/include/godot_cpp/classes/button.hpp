#pragma once

#include <godot_cpp/classes/base_button.hpp>
#include <godot_cpp/classes/control.hpp>
#include <godot_cpp/classes/text_server.hpp>

namespace godot {

class Texture2D;

// A button with a text and an icon; its minimum size is the text's size (see Font) with the icon, inside the
// largest of its "normal", "hover", "pressed", "disabled" and "hover_pressed" style boxes.
class Button : public BaseButton {
	GDCLASS(Button, BaseButton)

	String _text;
	Ref<Texture2D> _icon;
	bool _flat = false;
	bool _clip_text = false;
	bool _expand_icon = false;
	HorizontalAlignment _alignment = HORIZONTAL_ALIGNMENT_CENTER;
	HorizontalAlignment _icon_alignment = HORIZONTAL_ALIGNMENT_LEFT;
	VerticalAlignment _vertical_icon_alignment = VERTICAL_ALIGNMENT_CENTER;
	TextServer::OverrunBehavior _overrun_behavior = TextServer::OVERRUN_NO_TRIMMING;
	TextServer::AutowrapMode _autowrap_mode = TextServer::AUTOWRAP_OFF;
	String _language;

protected:
	static void _bind_methods();
	Vector2 _standin_minimum_size() const override;

public:
	// Out of line, so that the header only names what the generated one names.
	Button();
	~Button() override;

	void set_text(const String &p_text);
	String get_text() const { return _text; }
	void set_button_icon(const Ref<Texture2D> &p_texture);
	Ref<Texture2D> get_button_icon() const;
	void set_flat(bool p_enabled);
	bool is_flat() const { return _flat; }
	void set_clip_text(bool p_enabled);
	bool get_clip_text() const { return _clip_text; }
	void set_expand_icon(bool p_enabled);
	bool is_expand_icon() const { return _expand_icon; }
	void set_text_alignment(HorizontalAlignment p_alignment);
	HorizontalAlignment get_text_alignment() const { return _alignment; }
	void set_icon_alignment(HorizontalAlignment p_alignment);
	HorizontalAlignment get_icon_alignment() const { return _icon_alignment; }
	void set_vertical_icon_alignment(VerticalAlignment p_alignment);
	VerticalAlignment get_vertical_icon_alignment() const { return _vertical_icon_alignment; }
	void set_text_overrun_behavior(TextServer::OverrunBehavior p_behavior);
	TextServer::OverrunBehavior get_text_overrun_behavior() const { return _overrun_behavior; }
	void set_autowrap_mode(TextServer::AutowrapMode p_mode);
	TextServer::AutowrapMode get_autowrap_mode() const { return _autowrap_mode; }
	void set_language(const String &p_language);
	String get_language() const { return _language; }

	STANDIN_INTERNAL()
	explicit Button(const String &p_text);
};

} // namespace godot
