#include <godot_cpp/classes/control.hpp>

#include "core/bind_setget.hpp"

namespace godot {

namespace {

// Left, top, right and bottom anchors of each layout preset.
const float PRESET_ANCHORS[16][4] = {
	{ 0.0f, 0.0f, 0.0f, 0.0f }, // top left
	{ 1.0f, 0.0f, 1.0f, 0.0f }, // top right
	{ 0.0f, 1.0f, 0.0f, 1.0f }, // bottom left
	{ 1.0f, 1.0f, 1.0f, 1.0f }, // bottom right
	{ 0.0f, 0.5f, 0.0f, 0.5f }, // center left
	{ 0.5f, 0.0f, 0.5f, 0.0f }, // center top
	{ 1.0f, 0.5f, 1.0f, 0.5f }, // center right
	{ 0.5f, 1.0f, 0.5f, 1.0f }, // center bottom
	{ 0.5f, 0.5f, 0.5f, 0.5f }, // center
	{ 0.0f, 0.0f, 0.0f, 1.0f }, // left wide
	{ 0.0f, 0.0f, 1.0f, 0.0f }, // top wide
	{ 1.0f, 0.0f, 1.0f, 1.0f }, // right wide
	{ 0.0f, 1.0f, 1.0f, 1.0f }, // bottom wide
	{ 0.5f, 0.0f, 0.5f, 1.0f }, // vertical center wide
	{ 0.0f, 0.5f, 1.0f, 0.5f }, // horizontal center wide
	{ 0.0f, 0.0f, 1.0f, 1.0f }, // full rect
};

} // namespace

void Control::set_anchors_preset(LayoutPreset p_preset, bool p_keep_offsets) {
	ERR_FAIL_INDEX(int(p_preset), 16);
	for (int side = 0; side < 4; side++) {
		set_anchor(Side(side), PRESET_ANCHORS[p_preset][side], p_keep_offsets);
	}
}

void Control::set_anchor(Side p_side, float p_anchor, bool p_keep_offset, bool p_push_opposite_anchor) {
	ERR_FAIL_INDEX(int(p_side), 4);
	(void)p_keep_offset;
	const int opposite = (int(p_side) + 2) % 4;
	_anchors[p_side] = p_anchor;
	// A near side may not pass its far side: one of the two gives way.
	const bool near_side = p_side == SIDE_LEFT || p_side == SIDE_TOP;
	if ((near_side && _anchors[p_side] > _anchors[opposite]) || (!near_side && _anchors[p_side] < _anchors[opposite])) {
		if (p_push_opposite_anchor) {
			_anchors[opposite] = _anchors[p_side];
		} else {
			_anchors[p_side] = _anchors[opposite];
		}
	}
}

float Control::get_anchor(Side p_side) const {
	ERR_FAIL_INDEX_V(int(p_side), 4, 0.0f);
	return _anchors[p_side];
}

void Control::set_offset(Side p_side, float p_offset) {
	ERR_FAIL_INDEX(int(p_side), 4);
	_offsets[p_side] = p_offset;
}

float Control::get_offset(Side p_side) const {
	ERR_FAIL_INDEX_V(int(p_side), 4, 0.0f);
	return _offsets[p_side];
}

void Control::set_mouse_filter(MouseFilter p_filter) {
	ERR_FAIL_INDEX(int(p_filter), 3);
	_mouse_filter = p_filter;
}

void Control::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_anchors_preset", "preset", "keep_offsets"), &Control::set_anchors_preset, DEFVAL(false));
	ClassDB::bind_method(D_METHOD("set_anchor", "side", "anchor", "keep_offset", "push_opposite_anchor"), &Control::set_anchor, DEFVAL(false), DEFVAL(true));
	ClassDB::bind_method(D_METHOD("get_anchor", "side"), &Control::get_anchor);
	ClassDB::bind_method(D_METHOD("set_offset", "side", "offset"), &Control::set_offset);
	ClassDB::bind_method(D_METHOD("get_offset", "offset"), &Control::get_offset);
	STANDIN_BIND_PROPERTY(Control, INT, "mouse_filter", set_mouse_filter, get_mouse_filter)
}

} // namespace godot
