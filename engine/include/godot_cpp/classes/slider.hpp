#pragma once

#include <godot_cpp/classes/range.hpp>

namespace godot {

// A range picked with the mouse: a left press puts the value where the grabber's centre falls, dragging moves
// it by the motion over the track (the width less the grabber's), the wheel and ui_left/ui_right step it.
class Slider : public Range {
	GDCLASS(Slider, Range)

	Orientation _orientation = HORIZONTAL;
	bool _editable = true;
	bool _scrollable = true;
	int32_t _ticks = 0;
	bool _ticks_on_borders = false;
	bool _grab_active = false;
	double _grab_pos = 0.0;
	double _grab_ratio = 0.0;

	Vector2 _grabber_size() const;

protected:
	static void _bind_methods();
	void _notification(int p_what);
	void _standin_gui_input(const Ref<InputEvent> &p_event) override;
	Vector2 _standin_minimum_size() const override;

public:
	Slider()
			: Slider(VERTICAL) {}
	void set_ticks(int32_t p_count);
	int32_t get_ticks() const { return _ticks; }
	void set_ticks_on_borders(bool p_ticks_on_border);
	bool get_ticks_on_borders() const { return _ticks_on_borders; }
	void set_editable(bool p_editable);
	bool is_editable() const { return _editable; }
	void set_scrollable(bool p_scrollable);
	bool is_scrollable() const { return _scrollable; }

	STANDIN_INTERNAL()
	Orientation _standin_orientation() const { return _orientation; }

	STANDIN_INTERNAL()
	explicit Slider(Orientation p_orientation);
};

} // namespace godot
