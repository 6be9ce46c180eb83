/*
 * Adds a fill direction, a percentage display and an indeterminate state to Range, which holds the
 * value and its limits.
 */
#pragma once

#include <godot_cpp/classes/range.hpp>

namespace godot {

class ProgressBar : public Range {
	GDCLASS(ProgressBar, Range)

public:
	enum FillMode {
		FILL_BEGIN_TO_END = 0,
		FILL_END_TO_BEGIN = 1,
		FILL_TOP_TO_BOTTOM = 2,
		FILL_BOTTOM_TO_TOP = 3,
	};

private:
	FillMode _fill_mode = FILL_BEGIN_TO_END;
	bool _show_percentage = true;
	bool _indeterminate = false;

protected:
	static void _bind_methods();
	Vector2 _standin_minimum_size() const override;

public:
	ProgressBar();
	// Takes the number of a FillMode instead of the enum itself, so 3 means FILL_BOTTOM_TO_TOP;
	// get_fill_mode() likewise returns an integer.
	void set_fill_mode(int32_t p_mode);
	int32_t get_fill_mode();
	void set_show_percentage(bool p_visible);
	bool is_percentage_shown() const { return _show_percentage; }
	void set_indeterminate(bool p_indeterminate);
	bool is_indeterminate() const { return _indeterminate; }
};

} // namespace godot

VARIANT_ENUM_CAST(godot::ProgressBar::FillMode);
