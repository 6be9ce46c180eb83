/*
 * Implements press, toggle and hover logic in BaseButton and size calculation in Button. Input
 * enters through _standin_gui_input, which filters it and hands presses and releases to
 * _on_action_event; that method tracks the attempt and fires the virtual hooks and signals.
 * get_draw_mode derives the visual state from the same flags, so they must be cleared whenever an
 * attempt is abandoned. Button's setters request a new minimum size when a value used by
 * _standin_minimum_size changes.
 */
#include <godot_cpp/classes/base_button.hpp>
#include <godot_cpp/classes/button.hpp>
#include <godot_cpp/classes/font.hpp>
#include <godot_cpp/classes/input_event_mouse_button.hpp>
#include <godot_cpp/classes/input_event_mouse_motion.hpp>
#include <godot_cpp/classes/style_box.hpp>
#include <godot_cpp/classes/texture2d.hpp>
#include <godot_cpp/core/class_db.hpp>

#include "core/bind_setget.hpp"

#include <algorithm>

namespace godot {

// --- BaseButton

BaseButton::BaseButton() {
	// Allows focus by click and by keyboard, which a button needs to receive ui_accept.
	set_focus_mode(FOCUS_ALL);
}

void BaseButton::_pressed() {}

void BaseButton::_toggled(bool) {}

// Runs the virtual hook before the signal. The hook may free this button, so the id is taken
// beforehand and looked up afterwards; the lookup doesn't touch the object, and the signal is
// skipped if it is gone.
void BaseButton::_emit_pressed() {
	const uint64_t id = get_instance_id();
	_pressed();
	if (ObjectDB::get_instance(id)) {
		emit_signal("pressed");
	}
}

void BaseButton::_emit_toggled(bool p_pressed) {
	const uint64_t id = get_instance_id();
	_toggled(p_pressed);
	if (ObjectDB::get_instance(id)) {
		emit_signal("toggled", p_pressed);
	}
}

// Handles one press or release. A press emits button_down and, in press mode, acts at once; in
// release mode the action waits for a release inside. A toggle button's release then emits
// toggled, pressed and button_up in that order. Handlers may free the node, so its id is checked
// before members are used again.
void BaseButton::_on_action_event(const Ref<InputEvent> &p_event) {
	const uint64_t id = get_instance_id();
	const bool is_pressed = p_event->is_pressed();
	if (is_pressed) {
		_press_attempt = true;
		_pressing_inside = true;
		emit_signal("button_down");
		if (!ObjectDB::get_instance(id)) {
			return;
		}
	}
	if (_press_attempt && _pressing_inside) {
		// The event's direction must match the action mode, so one click acts once: on the way
		// down in press mode, on the way up in release mode.
		const bool acts = (is_pressed && _action_mode == ACTION_MODE_BUTTON_PRESS) || (!is_pressed && _action_mode == ACTION_MODE_BUTTON_RELEASE);
		if (acts) {
			// In press mode the attempt is over already; clearing it keeps the later release from
			// being treated as part of it and lets get_draw_mode show the new state.
			if (_action_mode == ACTION_MODE_BUTTON_PRESS) {
				_press_attempt = false;
				_pressing_inside = false;
			}
			if (_toggle_mode) {
				// The state flips before the signals, so toggled and pressed handlers both read
				// the new value.
				_pressed_state = !_pressed_state;
				_emit_toggled(_pressed_state);
				if (!ObjectDB::get_instance(id)) {
					return;
				}
			}
			_emit_pressed();
			if (!ObjectDB::get_instance(id)) {
				return;
			}
		}
	}
	if (!is_pressed) {
		// A mouse release outside the button ends hovering too, so it isn't drawn as hovered
		// afterwards. Keyboard releases have no position and leave the flag alone.
		if (const InputEventMouseButton *mb = Object::cast_to<InputEventMouseButton>(p_event.ptr())) {
			if (!_has_point(mb->get_position())) {
				_hovering = false;
			}
		}
		_press_attempt = false;
		_pressing_inside = false;
		emit_signal("button_up");
	}
}

void BaseButton::_standin_gui_input(const Ref<InputEvent> &p_event) {
	if (_disabled) {
		return;
	}
	const InputEventMouseButton *mb = Object::cast_to<InputEventMouseButton>(p_event.ptr());
	// Exact matching rejects extra modifier keys, and dropping echoes keeps a held key from
	// pressing repeatedly. Releases match as well, so the keyboard follows the same press and
	// release path as the mouse.
	const bool ui_accept = p_event->is_action("ui_accept", true) && !p_event->is_echo();
	// Button index n tests mask bit n - 1: the left button, index 1, tests value 1, and the right
	// button, index 2, tests value 2.
	const bool button_masked = mb && (_button_mask & (int64_t(1) << (int64_t(mb->get_button_index()) - 1))) != 0;
	if (button_masked || ui_accept) {
		_on_action_event(p_event);
		if (ui_accept) {
			accept_event();
		}
		return;
	}
	if (const InputEventMouseMotion *mm = Object::cast_to<InputEventMouseMotion>(p_event.ptr())) {
		if (_press_attempt) {
			// Dragging out suspends the press and dragging back in restores it, since release mode
			// acts only while this is true. With _keep_pressed_outside set, leaving has no effect.
			_pressing_inside = _keep_pressed_outside || _has_point(mm->get_position());
		}
	}
}

// Ignored outside toggle mode. The equality test avoids repeated signals and stops handlers that
// set the same value from recursing. It emits toggled but not pressed.
void BaseButton::set_pressed(bool p_pressed) {
	if (!_toggle_mode || _pressed_state == p_pressed) {
		return;
	}
	_pressed_state = p_pressed;
	_emit_toggled(p_pressed);
}

void BaseButton::set_pressed_no_signal(bool p_pressed) {
	if (_toggle_mode) {
		_pressed_state = p_pressed;
	}
}

void BaseButton::set_toggle_mode(bool p_enabled) {
	// Must run before the flag is cleared, because set_pressed ignores calls once toggle mode is
	// off. A pressed button thus emits toggled(false) on its way out.
	if (!p_enabled) {
		set_pressed(false);
	}
	_toggle_mode = p_enabled;
}

void BaseButton::set_disabled(bool p_disabled) {
	if (_disabled == p_disabled) {
		return;
	}
	_disabled = p_disabled;
	if (p_disabled) {
		// A toggle button keeps its on or off state while disabled. The pending attempt is dropped
		// in either case, so enabling the button again before the release doesn't complete the old
		// click.
		if (!_toggle_mode) {
			_pressed_state = false;
		}
		_press_attempt = false;
		_pressing_inside = false;
	}
}

void BaseButton::set_action_mode(ActionMode p_mode) {
	ERR_FAIL_INDEX(int(p_mode), 2);
	_action_mode = p_mode;
}

void BaseButton::set_button_mask(BitField<MouseButtonMask> p_mask) {
	_button_mask = int64_t(p_mask);
}

void BaseButton::set_keep_pressed_outside(bool p_enabled) {
	_keep_pressed_outside = p_enabled;
}

// Disabled wins over everything, and hover counts only when no press is in progress.
BaseButton::DrawMode BaseButton::get_draw_mode() const {
	if (_disabled) {
		return DRAW_DISABLED;
	}
	if (!_press_attempt && _hovering) {
		return _pressed_state ? DRAW_HOVER_PRESSED : DRAW_HOVER;
	}
	// During a press this previews the result: an unpressed button held inside draws pressed,
	// while a toggled-on one held inside gives true != true and draws normal. Dragging outside
	// shows the current state again.
	const bool pressing = _press_attempt ? (_pressing_inside != _pressed_state) : _pressed_state;
	if (pressing) {
		return DRAW_PRESSED;
	}
	return DRAW_NORMAL;
}

void BaseButton::_notification(int p_what) {
	switch (p_what) {
		case NOTIFICATION_MOUSE_ENTER:
			_hovering = true;
			break;
		case NOTIFICATION_MOUSE_EXIT:
			_hovering = false;
			break;
		case NOTIFICATION_FOCUS_EXIT:
		case NOTIFICATION_EXIT_TREE:
		case NOTIFICATION_VISIBILITY_CHANGED:
			// Visibility changes are also reported when the button appears, so that case resets
			// only when it is hidden. Losing focus or leaving the tree always cancels the attempt,
			// without emitting button_up.
			if (p_what != NOTIFICATION_VISIBILITY_CHANGED || !is_visible_in_tree()) {
				_press_attempt = false;
				_pressing_inside = false;
				_hovering = false;
			}
			break;
		default:
			break;
	}
}

void BaseButton::_bind_methods() {
	STANDIN_BIND_SETGET(set_pressed, is_pressed, "pressed")
	ClassDB::bind_method(D_METHOD("set_pressed_no_signal", "pressed"), &BaseButton::set_pressed_no_signal);
	ClassDB::bind_method(D_METHOD("is_hovered"), &BaseButton::is_hovered);
	STANDIN_BIND_SETGET(set_toggle_mode, is_toggle_mode, "enabled")
	STANDIN_BIND_SETGET(set_disabled, is_disabled, "disabled")
	STANDIN_BIND_SETGET(set_action_mode, get_action_mode, "mode")
	STANDIN_BIND_SETGET(set_button_mask, get_button_mask, "mask")
	STANDIN_BIND_SETGET(set_keep_pressed_outside, is_keep_pressed_outside, "enabled")
	ClassDB::bind_method(D_METHOD("get_draw_mode"), &BaseButton::get_draw_mode);
	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "disabled"), "set_disabled", "is_disabled");
	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "toggle_mode"), "set_toggle_mode", "is_toggle_mode");
	// The property is "button_pressed", distinct from the "pressed" signal, though it uses the
	// set_pressed accessors.
	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "button_pressed"), "set_pressed", "is_pressed");
	ADD_PROPERTY(PropertyInfo(Variant::INT, "action_mode"), "set_action_mode", "get_action_mode");
	ADD_PROPERTY(PropertyInfo(Variant::INT, "button_mask"), "set_button_mask", "get_button_mask");
	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "keep_pressed_outside"), "set_keep_pressed_outside", "is_keep_pressed_outside");
	ADD_SIGNAL(MethodInfo("pressed"));
	ADD_SIGNAL(MethodInfo("button_up"));
	ADD_SIGNAL(MethodInfo("button_down"));
	ADD_SIGNAL(MethodInfo("toggled", PropertyInfo(Variant::BOOL, "toggled_on")));
	BIND_ENUM_CONSTANT(DRAW_NORMAL);
	BIND_ENUM_CONSTANT(DRAW_PRESSED);
	BIND_ENUM_CONSTANT(DRAW_HOVER);
	BIND_ENUM_CONSTANT(DRAW_DISABLED);
	BIND_ENUM_CONSTANT(DRAW_HOVER_PRESSED);
	BIND_ENUM_CONSTANT(ACTION_MODE_BUTTON_PRESS);
	BIND_ENUM_CONSTANT(ACTION_MODE_BUTTON_RELEASE);
}

// --- Button

Button::Button() {}

Button::~Button() = default;

Button::Button(const String &p_text) {
	set_text(p_text);
}

// Adds the content size to the largest stylebox minimum. For text 40x16, a 16x16 icon and
// separation 4, a side icon gives 60x16 and a centred one 40x32; a style minimum of 8x8 makes
// these 68x24 and 48x40.
Vector2 Button::_standin_minimum_size() const {
	const Ref<Font> font = get_theme_font("font");
	const int32_t font_size = get_theme_font_size("font_size");
	Vector2 minsize = _text.is_empty() ? Vector2() : font->get_string_size(_text, HORIZONTAL_ALIGNMENT_LEFT, -1, font_size);
	// Text that can be clipped, trimmed or wrapped no longer dictates the width, but its measured
	// height still counts.
	if (_clip_text || _overrun_behavior != TextServer::OVERRUN_NO_TRIMMING || _autowrap_mode != TextServer::AUTOWRAP_OFF) {
		minsize.x = 0;
	}
	if (!_expand_icon && _icon.is_valid()) {
		const Vector2 icon_size = _icon->get_size();
		if (_icon_alignment == HORIZONTAL_ALIGNMENT_CENTER) {
			minsize.y += icon_size.y;
			minsize.x = std::max(minsize.x, icon_size.x);
		} else {
			minsize.x += icon_size.x;
			if (!_text.is_empty()) {
				// The gap is needed only between icon and text, and a negative theme value counts
				// as 0.
				minsize.x += std::max(0, get_theme_constant("h_separation"));
			}
			minsize.y = std::max(minsize.y, icon_size.y);
		}
	}
	// Takes the largest width and height over all states, so the button doesn't change size when
	// hovered, pressed or disabled.
	Vector2 style_size;
	for (const char *name : { "normal", "hover", "pressed", "disabled", "hover_pressed" }) {
		const Ref<StyleBox> style = get_theme_stylebox(name);
		if (style.is_valid()) {
			style_size = style_size.max(style->get_minimum_size());
		}
	}
	return style_size + minsize;
}

// Unchanged text returns early and avoids a needless layout update.
void Button::set_text(const String &p_text) {
	if (_text == p_text) {
		return;
	}
	_text = p_text;
	update_minimum_size();
}

Ref<Texture2D> Button::get_button_icon() const {
	return _icon;
}

void Button::set_button_icon(const Ref<Texture2D> &p_texture) {
	if (_icon == p_texture) {
		return;
	}
	_icon = p_texture;
	update_minimum_size();
}

// Needs no size update, since the minimum size calculation doesn't read this flag.
void Button::set_flat(bool p_enabled) {
	_flat = p_enabled;
}

void Button::set_clip_text(bool p_enabled) {
	if (_clip_text == p_enabled) {
		return;
	}
	_clip_text = p_enabled;
	update_minimum_size();
}

// An expanding icon adds nothing to the minimum size, so switching this can shrink or grow the
// button.
void Button::set_expand_icon(bool p_enabled) {
	if (_expand_icon == p_enabled) {
		return;
	}
	_expand_icon = p_enabled;
	update_minimum_size();
}

void Button::set_text_alignment(HorizontalAlignment p_alignment) {
	ERR_FAIL_INDEX(int(p_alignment), 4);
	_alignment = p_alignment;
}

// Accepts values 0 to 3. Centring stacks the icon's height on the text, while the other values
// place widths side by side, so the size must be recomputed.
void Button::set_icon_alignment(HorizontalAlignment p_alignment) {
	ERR_FAIL_INDEX(int(p_alignment), 4);
	_icon_alignment = p_alignment;
	update_minimum_size();
}

void Button::set_vertical_icon_alignment(VerticalAlignment p_alignment) {
	ERR_FAIL_INDEX(int(p_alignment), 4);
	_vertical_icon_alignment = p_alignment;
	update_minimum_size();
}

void Button::set_text_overrun_behavior(TextServer::OverrunBehavior p_behavior) {
	_overrun_behavior = p_behavior;
	update_minimum_size();
}

void Button::set_autowrap_mode(TextServer::AutowrapMode p_mode) {
	_autowrap_mode = p_mode;
	update_minimum_size();
}

void Button::set_language(const String &p_language) {
	_language = p_language;
}

void Button::_bind_methods() {
	STANDIN_BIND_SETGET(set_text, get_text, "text")
	STANDIN_BIND_SETGET(set_button_icon, get_button_icon, "texture")
	STANDIN_BIND_SETGET(set_flat, is_flat, "enabled")
	STANDIN_BIND_SETGET(set_clip_text, get_clip_text, "enabled")
	STANDIN_BIND_SETGET(set_expand_icon, is_expand_icon, "enabled")
	STANDIN_BIND_SETGET(set_text_alignment, get_text_alignment, "alignment")
	STANDIN_BIND_SETGET(set_icon_alignment, get_icon_alignment, "icon_alignment")
	STANDIN_BIND_SETGET(set_vertical_icon_alignment, get_vertical_icon_alignment, "vertical_icon_alignment")
	STANDIN_BIND_SETGET(set_text_overrun_behavior, get_text_overrun_behavior, "overrun_behavior")
	STANDIN_BIND_SETGET(set_autowrap_mode, get_autowrap_mode, "autowrap_mode")
	STANDIN_BIND_SETGET(set_language, get_language, "language")
	ADD_PROPERTY(PropertyInfo(Variant::STRING, "text"), "set_text", "get_text");
	// The resource hint limits the editor's picker to Texture2D. The property is "icon", while its
	// accessors are named button_icon.
	ADD_PROPERTY(PropertyInfo(Variant::OBJECT, "icon", PROPERTY_HINT_RESOURCE_TYPE, "Texture2D"), "set_button_icon", "get_button_icon");
	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "flat"), "set_flat", "is_flat");
	ADD_PROPERTY(PropertyInfo(Variant::INT, "alignment"), "set_text_alignment", "get_text_alignment");
	ADD_PROPERTY(PropertyInfo(Variant::INT, "text_overrun_behavior"), "set_text_overrun_behavior", "get_text_overrun_behavior");
	ADD_PROPERTY(PropertyInfo(Variant::INT, "autowrap_mode"), "set_autowrap_mode", "get_autowrap_mode");
	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "clip_text"), "set_clip_text", "get_clip_text");
	ADD_PROPERTY(PropertyInfo(Variant::INT, "icon_alignment"), "set_icon_alignment", "get_icon_alignment");
	ADD_PROPERTY(PropertyInfo(Variant::INT, "vertical_icon_alignment"), "set_vertical_icon_alignment", "get_vertical_icon_alignment");
	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "expand_icon"), "set_expand_icon", "is_expand_icon");
	ADD_PROPERTY(PropertyInfo(Variant::STRING, "language"), "set_language", "get_language");
}

} // namespace godot
