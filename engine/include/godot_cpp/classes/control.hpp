/*
 * Declares the user interface node: it stores layout inputs, caches the rectangle computed from
 * them, and holds input, focus and theme settings. Setters change anchors, offsets or minimum
 * sizes; _standin_size_changed turns these into _pos_cache and _size_cache, which get_position,
 * get_size and get_rect return without recomputing. Pointer and key events enter through
 * _standin_call_gui_input and stop there once handled. Theme lookups combine the override maps of
 * this control with Theme resources.
 */
#pragma once

#include <godot_cpp/classes/canvas_item.hpp>
#include <godot_cpp/classes/global_constants.hpp>
#include <godot_cpp/classes/ref.hpp>
#include <godot_cpp/core/type_info.hpp>
#include <godot_cpp/variant/color.hpp>
#include <godot_cpp/variant/rect2.hpp>
#include <godot_cpp/variant/string_name.hpp>
#include <godot_cpp/variant/vector2.hpp>

#include <map>

namespace godot {

// These classes stay incomplete here, so code that copies or destroys a Ref to one of them must
// include that class's own header.
class Font;
class InputEvent;
class StyleBox;
class Texture2D;
class Theme;

// The base of the user interface. Anchors and offsets place the control against its parent control (or the
// viewport), containers lay out their children, and the viewport routes mouse and key events to the control
// under the pointer or holding the focus, as the engine does. Nothing is drawn.
class Control : public CanvasItem {
	GDCLASS(Control, CanvasItem)

public:
	enum FocusMode {
		FOCUS_NONE = 0,
		FOCUS_CLICK = 1,
		FOCUS_ALL = 2,
	};
	enum CursorShape {
		CURSOR_ARROW = 0,
		CURSOR_IBEAM = 1,
		CURSOR_POINTING_HAND = 2,
		CURSOR_CROSS = 3,
		CURSOR_WAIT = 4,
		CURSOR_BUSY = 5,
		CURSOR_DRAG = 6,
		CURSOR_CAN_DROP = 7,
		CURSOR_FORBIDDEN = 8,
		CURSOR_VSIZE = 9,
		CURSOR_HSIZE = 10,
		CURSOR_BDIAGSIZE = 11,
		CURSOR_FDIAGSIZE = 12,
		CURSOR_MOVE = 13,
		CURSOR_VSPLIT = 14,
		CURSOR_HSPLIT = 15,
		CURSOR_HELP = 16,
	};
	// Values 0 to 3 are corners, 4 to 7 edge centres, 8 the centre, 9 to 14 strips along one axis
	// and 15 the whole parent. PRESET_BOTTOM_WIDE, for example, stands for the anchors left 0, top
	// 1, right 1, bottom 1.
	enum LayoutPreset {
		PRESET_TOP_LEFT = 0,
		PRESET_TOP_RIGHT = 1,
		PRESET_BOTTOM_LEFT = 2,
		PRESET_BOTTOM_RIGHT = 3,
		PRESET_CENTER_LEFT = 4,
		PRESET_CENTER_TOP = 5,
		PRESET_CENTER_RIGHT = 6,
		PRESET_CENTER_BOTTOM = 7,
		PRESET_CENTER = 8,
		PRESET_LEFT_WIDE = 9,
		PRESET_TOP_WIDE = 10,
		PRESET_RIGHT_WIDE = 11,
		PRESET_BOTTOM_WIDE = 12,
		PRESET_VCENTER_WIDE = 13,
		PRESET_HCENTER_WIDE = 14,
		PRESET_FULL_RECT = 15,
	};
	// The values combine as bits: KEEP_SIZE (3) is KEEP_WIDTH (1) plus KEEP_HEIGHT (2), so a test
	// of one bit covers both modes that keep that axis.
	enum LayoutPresetMode {
		PRESET_MODE_MINSIZE = 0,
		PRESET_MODE_KEEP_WIDTH = 1,
		PRESET_MODE_KEEP_HEIGHT = 2,
		PRESET_MODE_KEEP_SIZE = 3,
	};
	// Bits that may be combined: EXPAND_FILL (3) is FILL (1) plus EXPAND (2). SHRINK_BEGIN is 0,
	// the absence of the other bits, so it cannot be found with a bitwise AND.
	enum SizeFlags {
		SIZE_SHRINK_BEGIN = 0,
		SIZE_FILL = 1,
		SIZE_EXPAND = 2,
		SIZE_EXPAND_FILL = 3,
		SIZE_SHRINK_CENTER = 4,
		SIZE_SHRINK_END = 8,
	};
	// STOP ends a mouse event at this control, PASS lets an unhandled one go on to the parent
	// control, and IGNORE leaves the control out of the search for what is under the pointer.
	enum MouseFilter {
		MOUSE_FILTER_STOP = 0,
		MOUSE_FILTER_PASS = 1,
		MOUSE_FILTER_IGNORE = 2,
	};
	// Says which edge gives way when the minimum size is larger than the anchored rectangle. With
	// 40 units of width and a minimum of 100, END adds 60 on the right, BEGIN adds 60 on the left
	// and BOTH adds 30 on each side.
	enum GrowDirection {
		GROW_DIRECTION_BEGIN = 0,
		GROW_DIRECTION_END = 1,
		GROW_DIRECTION_BOTH = 2,
	};
	// The two ends of the parent's range. Anchors are stored as real numbers, so values between
	// them, such as 0.5 for the middle, are valid too.
	enum Anchor {
		ANCHOR_BEGIN = 0,
		ANCHOR_END = 1,
	};
	enum LayoutDirection {
		LAYOUT_DIRECTION_INHERITED = 0,
		LAYOUT_DIRECTION_LOCALE = 1,
		LAYOUT_DIRECTION_LTR = 2,
		LAYOUT_DIRECTION_RTL = 3,
	};

	// Notification numbers are shared along the inheritance chain, so they must not collide with
	// those of derived classes: Container already uses 50 and 51.
	static constexpr int NOTIFICATION_RESIZED = 40;
	static constexpr int NOTIFICATION_MOUSE_ENTER = 41;
	static constexpr int NOTIFICATION_MOUSE_EXIT = 42;
	static constexpr int NOTIFICATION_MOUSE_ENTER_SELF = 60;
	static constexpr int NOTIFICATION_MOUSE_EXIT_SELF = 61;
	static constexpr int NOTIFICATION_FOCUS_ENTER = 43;
	static constexpr int NOTIFICATION_FOCUS_EXIT = 44;
	static constexpr int NOTIFICATION_THEME_CHANGED = 45;
	static constexpr int NOTIFICATION_SCROLL_BEGIN = 47;
	static constexpr int NOTIFICATION_SCROLL_END = 48;
	static constexpr int NOTIFICATION_LAYOUT_DIRECTION_CHANGED = 49;

private:
	// Indexed by Side, like _offset. An edge lies at anchor * parent extent + offset: in a parent
	// 200 wide, a right anchor of 1 with an offset of -10 puts the right edge at 190.
	real_t _anchor[4] = { 0, 0, 0, 0 };
	real_t _offset[4] = { 0, 0, 0, 0 };
	// Derived from the anchors, offsets and minimum size together with _size_cache. Code that
	// changes one of those inputs must have the layout recomputed, or the getters keep returning
	// the old rectangle.
	Vector2 _pos_cache;
	Vector2 _size_cache;
	Vector2 _custom_minimum_size;
	Vector2 _last_minimum_size;
	bool _minimum_size_update_queued = false;
	// Kept as an integer because a combination of flags need not be a named SizeFlags value; the
	// getters wrap it in a BitField again.
	int64_t _h_size_flags = SIZE_FILL;
	int64_t _v_size_flags = SIZE_FILL;
	// Matters to a container when it shares spare room among children with SIZE_EXPAND: a ratio of
	// 2 beside a ratio of 1 asks for twice the share.
	real_t _stretch_ratio = 1;
	GrowDirection _h_grow = GROW_DIRECTION_END;
	GrowDirection _v_grow = GROW_DIRECTION_END;
	real_t _rotation = 0;
	Vector2 _scale = Vector2(1, 1);
	// The local point that rotation and scale leave in place. For a control of 100 by 40, a pivot
	// of (50, 20) turns it about its centre.
	Vector2 _pivot_offset;
	MouseFilter _mouse_filter = MOUSE_FILTER_STOP;
	// Lets scroll wheel events go on to the parent even under MOUSE_FILTER_STOP, so a scrolling
	// ancestor still moves while the pointer is over this control.
	bool _force_pass_scroll_events = true;
	FocusMode _focus_mode = FOCUS_NONE;
	CursorShape _default_cursor_shape = CURSOR_ARROW;
	bool _clip_contents = false;
	LayoutDirection _layout_direction = LAYOUT_DIRECTION_INHERITED;
	String _tooltip_text;
	Ref<Theme> _theme;
	StringName _theme_type_variation;
	int _bulk_theme_override = 0;

	// One map for each kind of item, so the same name can be overridden in several kinds at once.
	// The key has no theme type, because an override belongs to this control alone.
	std::map<StringName, Color> _color_overrides;
	std::map<StringName, int32_t> _constant_overrides;
	std::map<StringName, Ref<Font>> _font_overrides;
	std::map<StringName, int32_t> _font_size_overrides;
	std::map<StringName, Ref<StyleBox>> _stylebox_overrides;
	std::map<StringName, Ref<Texture2D>> _icon_overrides;

	void _set_anchor(Side p_side, real_t p_anchor);
	// Solves the edge formula for the offset: with a parent 200 wide, an edge at 190 and an anchor
	// of 1, the offset is 190 - 200 = -10. The result goes to r_offsets, so the caller chooses the
	// array to fill.
	void _compute_offsets(const Rect2 &p_rect, const real_t p_anchors[4], real_t r_offsets[4]) const;
	// The reverse of _compute_offsets: the anchor is (edge - offset) / parent extent, here (190 +
	// 10) / 200 = 1. The division needs a parent whose extent is not zero.
	void _compute_anchors(const Rect2 &p_rect, const real_t p_offsets[4], real_t r_anchors[4]) const;
	void _update_minimum_size();
	void _theme_changed();
	void _propagate_theme_changed();
	// Shared lookup for the different item kinds: the caller passes the matching pair of Theme
	// member functions, one to test and one to read. The return value tells whether the item was
	// found and r_value carries it, so the caller can supply its own fallback.
	template <class T>
	bool _find_theme_item(const StringName &p_name, const StringName &p_theme_type, bool (Theme::*p_has)(const StringName &, const StringName &) const, T (Theme::*p_get)(const StringName &, const StringName &) const, T &r_value) const;

protected:
	static void _bind_methods();
	void _notification(int p_what);

	STANDIN_INTERNAL()
	// The engine's own handling of an event that reached this control, after "gui_input" and _gui_input.
	virtual void _standin_gui_input(const Ref<InputEvent> &p_event);
	// The engine class's own minimum size; the base asks _get_minimum_size.
	virtual Vector2 _standin_minimum_size() const;

public:
	Control();
	// Out of line, so that the header only names what the generated one names.
	~Control() override;

	// Virtuals an extension class may override.
	virtual void _gui_input(const Ref<InputEvent> &p_event);
	// Reached through the base _standin_minimum_size. An engine class that overrides that method
	// without calling the base leaves this one unasked.
	virtual Vector2 _get_minimum_size() const;
	virtual bool _has_point(const Vector2 &p_point) const;

	void accept_event();
	Vector2 get_minimum_size() const { return _standin_minimum_size(); }
	// Takes the larger value on each axis of get_minimum_size and the custom minimum: (30, 20) and
	// (50, 10) give (50, 20).
	Vector2 get_combined_minimum_size() const;
	// Call this after changing something that _get_minimum_size depends on; the layout has no
	// other way to learn that the result is different.
	void update_minimum_size();

	// With p_keep_offsets false the offsets are recomputed so that the rectangle stays where it
	// is; with true they keep their numbers and the rectangle moves with the anchors.
	void set_anchors_preset(LayoutPreset p_preset, bool p_keep_offsets = false);
	void set_offsets_preset(LayoutPreset p_preset, LayoutPresetMode p_resize_mode = PRESET_MODE_MINSIZE, int32_t p_margin = 0);
	void set_anchors_and_offsets_preset(LayoutPreset p_preset, LayoutPresetMode p_resize_mode = PRESET_MODE_MINSIZE, int32_t p_margin = 0);
	// An anchor may not pass its opposite. With the right anchor at 0.5, setting the left one to
	// 0.75 moves the right to 0.75 when pushing, and otherwise holds the left at 0.5.
	void set_anchor(Side p_side, double p_anchor, bool p_keep_offset = false, bool p_push_opposite_anchor = true);
	double get_anchor(Side p_side) const;
	void set_offset(Side p_side, double p_offset);
	double get_offset(Side p_offset) const;
	// Pushing the opposite anchor is off by default here, unlike in set_anchor.
	void set_anchor_and_offset(Side p_side, double p_anchor, double p_offset, bool p_push_opposite_anchor = false);
	// Begin and end are the left/top and right/bottom offsets, measured from the anchors. They
	// match the position in the parent just when those anchors are 0.
	void set_begin(const Vector2 &p_position);
	void set_end(const Vector2 &p_position);
	Vector2 get_begin() const;
	Vector2 get_end() const;
	// The anchors stay and the offsets absorb the move, unless p_keep_offsets is true; then the
	// offsets stay and the anchors are recomputed.
	void set_position(const Vector2 &p_position, bool p_keep_offsets = false);
	Vector2 get_position() const { return _pos_cache; }
	// The combined minimum size is a lower bound, so get_size may afterwards return more than was
	// asked for.
	void set_size(const Vector2 &p_size, bool p_keep_offsets = false);
	Vector2 get_size() const { return _size_cache; }
	void reset_size();
	void set_custom_minimum_size(const Vector2 &p_size);
	Vector2 get_custom_minimum_size() const { return _custom_minimum_size; }
	void set_global_position(const Vector2 &p_position, bool p_keep_offsets = false);
	Vector2 get_global_position() const;
	Vector2 get_screen_position() const;
	void set_rotation(double p_radians);
	double get_rotation() const { return _rotation; }
	void set_rotation_degrees(double p_degrees);
	double get_rotation_degrees() const;
	void set_scale(const Vector2 &p_scale);
	Vector2 get_scale() const { return _scale; }
	void set_pivot_offset(const Vector2 &p_pivot_offset);
	Vector2 get_pivot_offset() const { return _pivot_offset; }
	Vector2 get_parent_area_size() const;
	Rect2 get_rect() const { return Rect2(_pos_cache, _size_cache); }
	Rect2 get_global_rect() const;
	Transform2D get_transform() const override;

	void set_focus_mode(FocusMode p_mode);
	FocusMode get_focus_mode() const { return _focus_mode; }
	bool has_focus() const;
	void grab_focus();
	void grab_click_focus();
	void release_focus();

	void set_h_size_flags(BitField<SizeFlags> p_flags);
	BitField<SizeFlags> get_h_size_flags() const { return BitField<SizeFlags>(_h_size_flags); }
	void set_v_size_flags(BitField<SizeFlags> p_flags);
	BitField<SizeFlags> get_v_size_flags() const { return BitField<SizeFlags>(_v_size_flags); }
	void set_stretch_ratio(double p_ratio);
	double get_stretch_ratio() const { return _stretch_ratio; }
	void set_h_grow_direction(GrowDirection p_direction);
	GrowDirection get_h_grow_direction() const { return _h_grow; }
	void set_v_grow_direction(GrowDirection p_direction);
	GrowDirection get_v_grow_direction() const { return _v_grow; }

	void set_mouse_filter(MouseFilter p_filter);
	MouseFilter get_mouse_filter() const { return _mouse_filter; }
	void set_force_pass_scroll_events(bool p_force);
	bool is_force_pass_scroll_events() const { return _force_pass_scroll_events; }
	void set_default_cursor_shape(CursorShape p_shape);
	CursorShape get_default_cursor_shape() const { return _default_cursor_shape; }
	CursorShape get_cursor_shape(const Vector2 &p_position = Vector2()) const;
	void set_clip_contents(bool p_enable);
	bool is_clipping_contents() { return _clip_contents; }
	void set_tooltip_text(const String &p_hint);
	String get_tooltip_text() const { return _tooltip_text; }
	void set_layout_direction(LayoutDirection p_direction);
	LayoutDirection get_layout_direction() const { return _layout_direction; }
	bool is_layout_rtl() const;
	void warp_mouse(const Vector2 &p_position);
	Control *get_parent_control() const;

	void set_theme(const Ref<Theme> &p_theme);
	Ref<Theme> get_theme() const;
	void set_theme_type_variation(const StringName &p_theme_type);
	StringName get_theme_type_variation() const { return _theme_type_variation; }
	// Pair this with end_bulk_theme_override: the override changes made between the two are
	// announced together at the end instead of one by one.
	void begin_bulk_theme_override();
	void end_bulk_theme_override();
	void add_theme_icon_override(const StringName &p_name, const Ref<Texture2D> &p_texture);
	void add_theme_stylebox_override(const StringName &p_name, const Ref<StyleBox> &p_stylebox);
	void add_theme_font_override(const StringName &p_name, const Ref<Font> &p_font);
	void add_theme_font_size_override(const StringName &p_name, int32_t p_font_size);
	void add_theme_color_override(const StringName &p_name, const Color &p_color);
	void add_theme_constant_override(const StringName &p_name, int32_t p_constant);
	void remove_theme_icon_override(const StringName &p_name);
	void remove_theme_stylebox_override(const StringName &p_name);
	void remove_theme_font_override(const StringName &p_name);
	void remove_theme_font_size_override(const StringName &p_name);
	void remove_theme_color_override(const StringName &p_name);
	void remove_theme_constant_override(const StringName &p_name);
	// Looks at this control's own overrides, whereas has_theme_icon and its siblings also search
	// the themes.
	bool has_theme_icon_override(const StringName &p_name) const;
	bool has_theme_stylebox_override(const StringName &p_name) const;
	bool has_theme_font_override(const StringName &p_name) const;
	bool has_theme_font_size_override(const StringName &p_name) const;
	bool has_theme_color_override(const StringName &p_name) const;
	bool has_theme_constant_override(const StringName &p_name) const;
	// An empty p_theme_type means the control's own type, for which a local override wins over the
	// themes. Naming an unrelated type bypasses the overrides.
	Ref<Texture2D> get_theme_icon(const StringName &p_name, const StringName &p_theme_type = StringName()) const;
	Ref<StyleBox> get_theme_stylebox(const StringName &p_name, const StringName &p_theme_type = StringName()) const;
	Ref<Font> get_theme_font(const StringName &p_name, const StringName &p_theme_type = StringName()) const;
	int32_t get_theme_font_size(const StringName &p_name, const StringName &p_theme_type = StringName()) const;
	Color get_theme_color(const StringName &p_name, const StringName &p_theme_type = StringName()) const;
	int32_t get_theme_constant(const StringName &p_name, const StringName &p_theme_type = StringName()) const;
	bool has_theme_icon(const StringName &p_name, const StringName &p_theme_type = StringName()) const;
	bool has_theme_stylebox(const StringName &p_name, const StringName &p_theme_type = StringName()) const;
	bool has_theme_font(const StringName &p_name, const StringName &p_theme_type = StringName()) const;
	bool has_theme_font_size(const StringName &p_name, const StringName &p_theme_type = StringName()) const;
	bool has_theme_color(const StringName &p_name, const StringName &p_theme_type = StringName()) const;
	bool has_theme_constant(const StringName &p_name, const StringName &p_theme_type = StringName()) const;
	double get_theme_default_base_scale() const;
	Ref<Font> get_theme_default_font() const;
	int32_t get_theme_default_font_size() const;

	STANDIN_INTERNAL()
	// Recomputes the position and size from the anchors, the offsets, the parent's rectangle and the minimum
	// size, and passes a change of size on to the children.
	void _standin_size_changed();
	// Runs "gui_input", then _gui_input, then the engine's own handling, each only while the event is not
	// handled yet.
	void _standin_call_gui_input(const Ref<InputEvent> &p_event);
	// The rectangle children anchor to: this control's own, at the origin.
	Rect2 _standin_anchorable_rect() const { return Rect2(Vector2(), _size_cache); }
	Rect2 _standin_parent_anchorable_rect() const;
	Rect2 get_screen_rect() const;
	void set_rect(const Rect2 &p_rect);
};

} // namespace godot

// These casts stand outside the namespace and use full names because they specialize godot-cpp
// templates. SizeFlags takes the bit field form since its values are combined.
VARIANT_ENUM_CAST(godot::Control::FocusMode);
VARIANT_ENUM_CAST(godot::Control::CursorShape);
VARIANT_ENUM_CAST(godot::Control::LayoutPreset);
VARIANT_ENUM_CAST(godot::Control::LayoutPresetMode);
VARIANT_BITFIELD_CAST(godot::Control::SizeFlags);
VARIANT_ENUM_CAST(godot::Control::MouseFilter);
VARIANT_ENUM_CAST(godot::Control::GrowDirection);
VARIANT_ENUM_CAST(godot::Control::Anchor);
VARIANT_ENUM_CAST(godot::Control::LayoutDirection);
