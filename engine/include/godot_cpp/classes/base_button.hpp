#pragma once

#include <godot_cpp/classes/control.hpp>

namespace godot {

// A clickable control. A left click pressed and released over an enabled button emits "pressed" (on the press
// instead with ACTION_MODE_BUTTON_PRESS), with "button_down" and "button_up" around it; "ui_accept" does the
// same for the focused button. A toggle button flips its state and also emits "toggled".
class BaseButton : public Control {
	GDCLASS(BaseButton, Control)

public:
	enum DrawMode {
		DRAW_NORMAL = 0,
		DRAW_PRESSED = 1,
		DRAW_HOVER = 2,
		DRAW_DISABLED = 3,
		DRAW_HOVER_PRESSED = 4,
	};
	enum ActionMode {
		ACTION_MODE_BUTTON_PRESS = 0,
		ACTION_MODE_BUTTON_RELEASE = 1,
	};

private:
	bool _toggle_mode = false;
	bool _pressed_state = false;
	bool _disabled = false;
	bool _keep_pressed_outside = false;
	ActionMode _action_mode = ACTION_MODE_BUTTON_RELEASE;
	int64_t _button_mask = MOUSE_BUTTON_MASK_LEFT;
	bool _hovering = false;
	bool _press_attempt = false;
	bool _pressing_inside = false;

	void _on_action_event(const Ref<InputEvent> &p_event);
	void _emit_pressed();
	void _emit_toggled(bool p_pressed);

protected:
	static void _bind_methods();
	void _notification(int p_what);
	void _standin_gui_input(const Ref<InputEvent> &p_event) override;

public:
	BaseButton();

	// Virtuals an extension class may override.
	virtual void _pressed();
	virtual void _toggled(bool p_toggled_on);

	void set_pressed(bool p_pressed);
	bool is_pressed() const { return _pressed_state; }
	void set_pressed_no_signal(bool p_pressed);
	bool is_hovered() const { return _hovering; }
	void set_toggle_mode(bool p_enabled);
	bool is_toggle_mode() const { return _toggle_mode; }
	void set_disabled(bool p_disabled);
	bool is_disabled() const { return _disabled; }
	void set_action_mode(ActionMode p_mode);
	ActionMode get_action_mode() const { return _action_mode; }
	void set_button_mask(BitField<MouseButtonMask> p_mask);
	BitField<MouseButtonMask> get_button_mask() const { return BitField<MouseButtonMask>(_button_mask); }
	void set_keep_pressed_outside(bool p_enabled);
	bool is_keep_pressed_outside() const { return _keep_pressed_outside; }
	DrawMode get_draw_mode() const;
};

} // namespace godot

VARIANT_ENUM_CAST(godot::BaseButton::DrawMode);
VARIANT_ENUM_CAST(godot::BaseButton::ActionMode);
