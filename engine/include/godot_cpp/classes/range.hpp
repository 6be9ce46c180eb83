#pragma once

#include <godot_cpp/classes/control.hpp>

namespace godot {

// A value between a minimum and a maximum. set_value snaps to the step counted from the minimum, clamps
// to [min, max − page] and emits "value_changed" when the value changed, also when set from code.
class Range : public Control {
	GDCLASS(Range, Control)

	double _value = 0.0;
	double _min = 0.0;
	double _max = 100.0;
	double _step = 0.01;
	double _page = 0.0;
	bool _exp_ratio = false;
	bool _rounded = false;
	bool _allow_greater = false;
	bool _allow_lesser = false;

	bool _set_value_no_signal(double p_value);

protected:
	static void _bind_methods();

public:
	// Virtual an extension class may override.
	virtual void _value_changed(double p_new_value);

	void set_value(double p_value);
	void set_value_no_signal(double p_value);
	double get_value() const { return _value; }
	void set_min(double p_minimum);
	double get_min() const { return _min; }
	void set_max(double p_maximum);
	double get_max() const { return _max; }
	void set_step(double p_step);
	double get_step() const { return _step; }
	void set_page(double p_pagesize);
	double get_page() const { return _page; }
	void set_as_ratio(double p_value);
	double get_as_ratio() const;
	void set_use_rounded_values(bool p_enabled);
	bool is_using_rounded_values() const { return _rounded; }
	void set_exp_ratio(bool p_enabled);
	bool is_ratio_exp() const { return _exp_ratio; }
	void set_allow_greater(bool p_allow);
	bool is_greater_allowed() const { return _allow_greater; }
	void set_allow_lesser(bool p_allow);
	bool is_lesser_allowed() const { return _allow_lesser; }
};

} // namespace godot
