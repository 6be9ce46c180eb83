#pragma once

#include <godot_cpp/classes/canvas_item.hpp>
#include <godot_cpp/classes/global_constants.hpp>

namespace godot {

// A GUI node's anchors (fractions of the parent's rectangle) and offsets (pixels from the anchors),
// and how it takes the mouse. The stand-in keeps them as data; there is no layout pass.
class Control : public CanvasItem {
	GDCLASS(Control, CanvasItem)

public:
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
	enum MouseFilter {
		MOUSE_FILTER_STOP = 0,
		MOUSE_FILTER_PASS = 1,
		MOUSE_FILTER_IGNORE = 2,
	};

private:
	float _anchors[4] = { 0.0f, 0.0f, 0.0f, 0.0f };
	float _offsets[4] = { 0.0f, 0.0f, 0.0f, 0.0f };
	MouseFilter _mouse_filter = MOUSE_FILTER_STOP;

protected:
	static void _bind_methods();

public:
	// Without a layout pass the parent's rectangle is empty, so the offsets stay as they are either way
	// and the rectangle follows the new anchors.
	void set_anchors_preset(LayoutPreset p_preset, bool p_keep_offsets = false);
	void set_anchor(Side p_side, float p_anchor, bool p_keep_offset = false, bool p_push_opposite_anchor = true);
	float get_anchor(Side p_side) const;
	void set_offset(Side p_side, float p_offset);
	float get_offset(Side p_offset) const;
	void set_mouse_filter(MouseFilter p_filter);
	MouseFilter get_mouse_filter() const { return _mouse_filter; }
};

} // namespace godot

VARIANT_ENUM_CAST(godot::Control::LayoutPreset);
VARIANT_ENUM_CAST(godot::Control::MouseFilter);
