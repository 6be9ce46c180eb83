/*
 * Implements a bounded number and the controls built on it, a draggable slider and a progress bar.
 * Value changes funnel through Range::_set_value_no_signal(), which snaps, rounds and clamps;
 * set_value() adds the _value_changed() hook and the signal, and the setters of the limits run it
 * again after moving a bound. Slider input turns pixels into a ratio, which set_as_ratio()
 * converts back to a value. A drag's state lives in _grab_active, _grab_pos and _grab_ratio from
 * press to release.
 */
#include <godot_cpp/classes/font.hpp>
#include <godot_cpp/classes/h_slider.hpp>
#include <godot_cpp/classes/input_event_mouse_button.hpp>
#include <godot_cpp/classes/input_event_mouse_motion.hpp>
#include <godot_cpp/classes/progress_bar.hpp>
#include <godot_cpp/classes/range.hpp>
#include <godot_cpp/classes/slider.hpp>
#include <godot_cpp/classes/style_box.hpp>
#include <godot_cpp/classes/texture2d.hpp>
#include <godot_cpp/classes/v_slider.hpp>
#include <godot_cpp/core/class_db.hpp>
#include <godot_cpp/core/math.hpp>

#include "core/bind_setget.hpp"

#include <algorithm>
#include <cmath>

namespace godot {

// --- Range

void Range::_value_changed(double) {}

// Returns true only if the stored value changed, which is what set_value() relies on to stay
// silent otherwise. With range 0 to 100, page 10 and step 5, an input of 97 snaps to 95 and is
// then capped at 90.
bool Range::_set_value_no_signal(double p_value) {
	// NaN and infinities leave the old value in place. NaN differs even from itself, so it would
	// otherwise count as a change on each call.
	if (!std::isfinite(p_value)) {
		return false;
	}
	// Steps are counted from _min, not from zero: with _min 1 and step 2, 4.2 becomes round(1.6) *
	// 2 + 1 = 5.
	if (_step > 0) {
		p_value = Math::round((p_value - _min) / _step) * _step + _min;
	}
	if (_rounded) {
		p_value = Math::round(p_value);
	}
	// Clamping comes after snapping, so the bounds win over the step. With range 0 to 10 and step
	// 4, 10 snaps to 12 and is brought back to 10, which is off the grid.
	if (!_allow_greater && p_value > _max - _page) {
		p_value = _max - _page;
	}
	if (!_allow_lesser && p_value < _min) {
		p_value = _min;
	}
	if (_value == p_value) {
		return false;
	}
	_value = p_value;
	return true;
}

// The hook runs before the signal and may free this object, so the id is taken beforehand and
// looked up before emitting. The signal carries _value as the hook left it.
void Range::set_value(double p_value) {
	if (!_set_value_no_signal(p_value)) {
		return;
	}
	const uint64_t id = get_instance_id();
	_value_changed(_value);
	if (ObjectDB::get_instance(id)) {
		emit_signal("value_changed", _value);
	}
}

void Range::set_value_no_signal(double p_value) {
	_set_value_no_signal(p_value);
}

// The order matters: _max is raised first so that the page's clamp never gets an upper bound below
// 0, which std::clamp doesn't allow. Then the value is checked against the new limits. Moving the
// minimum to 120 with a maximum of 100 makes both 120.
void Range::set_min(double p_minimum) {
	if (_min == p_minimum) {
		return;
	}
	_min = p_minimum;
	_max = std::max(_max, _min);
	_page = std::clamp(_page, 0.0, _max - _min);
	set_value(_value);
	emit_signal("changed");
}

// The maximum can't fall below the minimum: with _min 10, asking for 5 stores 10. The comparison
// uses the corrected number, so repeating such a call does nothing.
void Range::set_max(double p_maximum) {
	const double validated = std::max(p_maximum, _min);
	if (_max == validated) {
		return;
	}
	_max = validated;
	_page = std::clamp(_page, 0.0, _max - _min);
	set_value(_value);
	emit_signal("changed");
}

// The current value isn't snapped again here; the new step takes effect the next time a value is
// set.
void Range::set_step(double p_step) {
	if (_step == p_step) {
		return;
	}
	_step = p_step;
	emit_signal("changed");
}

// The page takes room from the top of the range: a page of 20 in 0 to 100 caps the value at 80, so
// the value is checked again.
void Range::set_page(double p_pagesize) {
	const double validated = std::clamp(p_pagesize, 0.0, _max - _min);
	if (_page == validated) {
		return;
	}
	_page = validated;
	set_value(_value);
	emit_signal("changed");
}

// In exponential mode the ratio moves through powers of two: for 1 to 1024, 0.5 gives 2^5 = 32.
// Zero has no logarithm, so a _min of 0 starts at exponent 0, and a negative _min falls back to
// the linear form. There, 0.5 of 0 to 10 with step 3 rounds to 2 steps, which is 6.
void Range::set_as_ratio(double p_value) {
	double v;
	if (_exp_ratio && _min >= 0) {
		const double exp_min = _min == 0 ? 0.0 : std::log(_min) / std::log(2.0);
		const double exp_max = std::log(_max) / std::log(2.0);
		v = std::pow(2, exp_min + (exp_max - exp_min) * p_value);
	} else {
		const double percent = (_max - _min) * p_value;
		if (_step > 0) {
			const double steps = Math::round(percent / _step);
			v = steps * _step + _min;
		} else {
			v = percent + _min;
		}
	}
	set_value(std::clamp(v, _min, _max));
}

// The inverse of set_as_ratio(). An empty range counts as full, which also avoids dividing by
// zero. For 1 to 1024 on the exponential scale, 32 gives 5 / 10 = 0.5.
double Range::get_as_ratio() const {
	if (Math::is_equal_approx(_max, _min)) {
		return 1.0;
	}
	if (_exp_ratio && _min >= 0) {
		const double exp_min = _min == 0 ? 0.0 : std::log(_min) / std::log(2.0);
		const double exp_max = std::log(_max) / std::log(2.0);
		const double value = std::clamp(_value, _min, _max);
		// For a value of 0 this is minus infinity, which the clamp below turns into 0 as long as
		// _max is above 1.
		const double v = std::log(value) / std::log(2.0);
		return std::clamp((v - exp_min) / (exp_max - exp_min), 0.0, 1.0);
	}
	const double value = std::clamp(_value, _min, _max);
	return std::clamp((value - _min) / (_max - _min), 0.0, 1.0);
}

// The flag is applied the next time a value is set; the current value isn't rounded here and no
// signal is sent. The allow flags below work the same way.
void Range::set_use_rounded_values(bool p_enabled) {
	_rounded = p_enabled;
}

// Changes how ratios and values convert into each other; the stored value stays the same.
void Range::set_exp_ratio(bool p_enabled) {
	_exp_ratio = p_enabled;
}

void Range::set_allow_greater(bool p_allow) {
	_allow_greater = p_allow;
}

void Range::set_allow_lesser(bool p_allow) {
	_allow_lesser = p_allow;
}

void Range::_bind_methods() {
	STANDIN_BIND_SETGET(set_value, get_value, "value")
	ClassDB::bind_method(D_METHOD("set_value_no_signal", "value"), &Range::set_value_no_signal);
	STANDIN_BIND_SETGET(set_min, get_min, "minimum")
	STANDIN_BIND_SETGET(set_max, get_max, "maximum")
	STANDIN_BIND_SETGET(set_step, get_step, "step")
	STANDIN_BIND_SETGET(set_page, get_page, "pagesize")
	STANDIN_BIND_SETGET(set_as_ratio, get_as_ratio, "value")
	STANDIN_BIND_SETGET(set_use_rounded_values, is_using_rounded_values, "enabled")
	STANDIN_BIND_SETGET(set_exp_ratio, is_ratio_exp, "enabled")
	STANDIN_BIND_SETGET(set_allow_greater, is_greater_allowed, "allow")
	STANDIN_BIND_SETGET(set_allow_lesser, is_lesser_allowed, "allow")
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "min_value"), "set_min", "get_min");
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "max_value"), "set_max", "get_max");
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "step"), "set_step", "get_step");
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "page"), "set_page", "get_page");
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "value"), "set_value", "get_value");
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "ratio"), "set_as_ratio", "get_as_ratio");
	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "exp_edit"), "set_exp_ratio", "is_ratio_exp");
	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "rounded"), "set_use_rounded_values", "is_using_rounded_values");
	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "allow_greater"), "set_allow_greater", "is_greater_allowed");
	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "allow_lesser"), "set_allow_lesser", "is_lesser_allowed");
	// Signal names must match the strings passed to emit_signal() above.
	ADD_SIGNAL(MethodInfo("value_changed", PropertyInfo(Variant::FLOAT, "value")));
	ADD_SIGNAL(MethodInfo("changed"));
}

// --- Slider

HSlider::HSlider()
		: Slider(HORIZONTAL) {
	// Flags of 0 keep a container from stretching the slider across its thickness; VSlider does
	// the same for its width.
	set_v_size_flags(0);
}

VSlider::VSlider()
		: Slider(VERTICAL) {
	set_h_size_flags(0);
}

// Focus is needed for the arrow keys handled in _standin_gui_input().
Slider::Slider(Orientation p_orientation)
		: _orientation(p_orientation) {
	set_focus_mode(FOCUS_ALL);
	set_step(1.0);
}

// The icon depends on _editable, which is why set_editable() requests a new minimum size. A
// missing icon counts as zero size.
Vector2 Slider::_grabber_size() const {
	const Ref<Texture2D> grabber = get_theme_icon(_editable ? "grabber" : "grabber_disabled");
	return grabber.is_valid() ? grabber->get_size() : Vector2();
}

// Along the track the style box alone counts; across it, the thicker of style box and grabber. A
// horizontal slider with an 8x6 style and a 16x16 grabber needs 8x16.
Vector2 Slider::_standin_minimum_size() const {
	const Ref<StyleBox> style = get_theme_stylebox("slider");
	const Vector2 ss = style.is_valid() ? style->get_minimum_size() : Vector2();
	const Vector2 rs = _grabber_size();
	if (_orientation == HORIZONTAL) {
		return Vector2(int(ss.x), std::max(int(ss.y), int(rs.y)));
	}
	return Vector2(std::max(int(ss.x), int(rs.x)), int(ss.y));
}

// A left press jumps to the pointer and starts a drag, motion moves it, and release ends it. Mouse
// button and motion events return early, so the action checks at the end see other events such as
// keys.
void Slider::_standin_gui_input(const Ref<InputEvent> &p_event) {
	if (!_editable) {
		return;
	}
	const bool vertical = _orientation == VERTICAL;
	if (const InputEventMouseButton *mb = Object::cast_to<InputEventMouseButton>(p_event.ptr())) {
		if (mb->get_button_index() == MOUSE_BUTTON_LEFT) {
			if (mb->is_pressed()) {
				// The value under the grabber's centre, over a track shortened by the grabber.
				const Vector2 grabber = _grabber_size();
				_grab_pos = vertical ? mb->get_position().y : mb->get_position().x;
				const double max = vertical ? get_size().y - grabber.y : get_size().x - grabber.x;
				if (vertical) {
					// Screen y grows downwards, so the ratio is flipped to put the maximum at the
					// top.
					set_as_ratio(1 - ((_grab_pos - grabber.y / 2.0) / max));
				} else {
					// Half a grabber is taken off so that its centre lands under the pointer:
					// width 216, grabber 16 and a click at 66 give (66 - 8) / 200 = 0.29.
					set_as_ratio((_grab_pos - grabber.x / 2.0) / max);
				}
				_grab_active = true;
				// Read back after the jump, so the drag starts from the snapped value rather than
				// the raw pointer position.
				_grab_ratio = get_as_ratio();
				emit_signal("drag_started");
			} else if (_grab_active) {
				_grab_active = false;
				// Compares with the ratio just after the press, so a click that jumps but doesn't
				// move afterwards reports false.
				emit_signal("drag_ended", !Math::is_equal_approx(_grab_ratio, get_as_ratio()));
			}
		} else if (_scrollable && mb->is_pressed()) {
			if (mb->get_button_index() == MOUSE_BUTTON_WHEEL_UP) {
				set_value(get_value() + get_step());
				// Accepting the event keeps a parent, such as a scrolling container, from reacting
				// to the same wheel turn.
				accept_event();
			} else if (mb->get_button_index() == MOUSE_BUTTON_WHEEL_DOWN) {
				set_value(get_value() - get_step());
				accept_event();
			}
		}
		return;
	}
	if (const InputEventMouseMotion *mm = Object::cast_to<InputEventMouseMotion>(p_event.ptr())) {
		if (_grab_active) {
			const Vector2 grabber = _grabber_size();
			// Motion is measured from the press position, not the previous event, so snapping
			// errors don't add up. Moving from 66 to 106 on a track of 200 adds 0.2 to the
			// starting ratio.
			double motion = (vertical ? mm->get_position().y : mm->get_position().x) - _grab_pos;
			if (vertical) {
				motion = -motion;
			}
			const double area = vertical ? get_size().y - grabber.y : get_size().x - grabber.x;
			// With no track left beside the grabber there is nothing to divide by.
			if (area <= 0) {
				return;
			}
			set_as_ratio(_grab_ratio + motion / area);
		}
		return;
	}
	if (!p_event->is_pressed()) {
		return;
	}
	// Without a step, a key press moves by a sixteenth of the range: 6.25 for 0 to 100.
	const double step = get_step() > 0 ? get_step() : (get_max() - get_min()) / 16.0;
	// Arrows across the slider's axis are not accepted, so they stay available to other handlers.
	// The exact match rejects presses with extra modifiers.
	if (p_event->is_action("ui_left", true) && !vertical) {
		set_value(get_value() - step);
		accept_event();
	} else if (p_event->is_action("ui_right", true) && !vertical) {
		set_value(get_value() + step);
		accept_event();
	} else if (p_event->is_action("ui_up", true) && vertical) {
		set_value(get_value() + step);
		accept_event();
	} else if (p_event->is_action("ui_down", true) && vertical) {
		set_value(get_value() - step);
		accept_event();
	}
}

void Slider::set_ticks(int32_t p_count) {
	_ticks = p_count;
}

void Slider::set_ticks_on_borders(bool p_ticks_on_border) {
	_ticks_on_borders = p_ticks_on_border;
}

void Slider::set_editable(bool p_editable) {
	_editable = p_editable;
	update_minimum_size();
}

void Slider::set_scrollable(bool p_scrollable) {
	_scrollable = p_scrollable;
}

// Ends a drag when the slider is hidden or leaves the tree, as the release may never arrive. No
// drag_ended is emitted in this case.
void Slider::_notification(int p_what) {
	if (p_what == NOTIFICATION_VISIBILITY_CHANGED || p_what == NOTIFICATION_EXIT_TREE) {
		if (p_what == NOTIFICATION_EXIT_TREE || !is_visible_in_tree()) {
			_grab_active = false;
		}
	}
}

void Slider::_bind_methods() {
	STANDIN_BIND_SETGET(set_ticks, get_ticks, "count")
	STANDIN_BIND_SETGET(set_ticks_on_borders, get_ticks_on_borders, "ticks_on_border")
	STANDIN_BIND_SETGET(set_editable, is_editable, "editable")
	STANDIN_BIND_SETGET(set_scrollable, is_scrollable, "scrollable")
	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "editable"), "set_editable", "is_editable");
	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "scrollable"), "set_scrollable", "is_scrollable");
	ADD_PROPERTY(PropertyInfo(Variant::INT, "tick_count"), "set_ticks", "get_ticks");
	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "ticks_on_borders"), "set_ticks_on_borders", "get_ticks_on_borders");
	ADD_SIGNAL(MethodInfo("drag_started"));
	ADD_SIGNAL(MethodInfo("drag_ended", PropertyInfo(Variant::BOOL, "value_changed")));
}

// --- ProgressBar

ProgressBar::ProgressBar() {
	// Flags of 0 prevent vertical stretching; the step below snaps progress to hundredths instead
	// of whole units.
	set_v_size_flags(0);
	set_step(0.01);
}

// The height must fit the text on top of the background's own minimum, while the text's width
// isn't demanded. With a background of 4x4, a fill of 2x6 and text 20 high, the result is 4x24.
Vector2 ProgressBar::_standin_minimum_size() const {
	const Ref<StyleBox> background = get_theme_stylebox("background");
	const Ref<StyleBox> fill = get_theme_stylebox("fill");
	const Vector2 background_size = background.is_valid() ? background->get_minimum_size() : Vector2();
	Vector2 minimum = background_size;
	if (fill.is_valid()) {
		minimum = minimum.max(fill->get_minimum_size());
	}
	if (_show_percentage) {
		const Ref<Font> font = get_theme_font("font");
		// Measuring a fixed string keeps the minimum size independent of the current value.
		const Vector2 text = font->get_string_size("100%", HORIZONTAL_ALIGNMENT_LEFT, -1, get_theme_font_size("font_size"));
		minimum.y = std::max(minimum.y, background_size.y + text.y);
	} else {
		// Without the text the bar would collapse.
		minimum = minimum.max(Vector2(1, 1));
	}
	return minimum;
}

// Takes a plain integer and checks it against 0 to 3 before the cast, so no undefined mode is
// stored.
void ProgressBar::set_fill_mode(int32_t p_mode) {
	ERR_FAIL_INDEX(p_mode, 4);
	_fill_mode = FillMode(p_mode);
}

int32_t ProgressBar::get_fill_mode() {
	return _fill_mode;
}

void ProgressBar::set_show_percentage(bool p_visible) {
	if (_show_percentage == p_visible) {
		return;
	}
	_show_percentage = p_visible;
	update_minimum_size();
}

void ProgressBar::set_indeterminate(bool p_indeterminate) {
	_indeterminate = p_indeterminate;
}

void ProgressBar::_bind_methods() {
	STANDIN_BIND_SETGET(set_fill_mode, get_fill_mode, "mode")
	STANDIN_BIND_SETGET(set_show_percentage, is_percentage_shown, "visible")
	STANDIN_BIND_SETGET(set_indeterminate, is_indeterminate, "indeterminate")
	ADD_PROPERTY(PropertyInfo(Variant::INT, "fill_mode"), "set_fill_mode", "get_fill_mode");
	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "show_percentage"), "set_show_percentage", "is_percentage_shown");
	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "indeterminate"), "set_indeterminate", "is_indeterminate");
	BIND_ENUM_CONSTANT(FILL_BEGIN_TO_END);
	BIND_ENUM_CONSTANT(FILL_END_TO_BEGIN);
	BIND_ENUM_CONSTANT(FILL_TOP_TO_BOTTOM);
	BIND_ENUM_CONSTANT(FILL_BOTTOM_TO_TOP);
}

} // namespace godot
