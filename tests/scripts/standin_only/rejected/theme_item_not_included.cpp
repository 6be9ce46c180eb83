// expect: incomplete
// control.hpp only names Theme, Font and StyleBox, as the generated header does.
#include <godot_cpp/classes/control.hpp>

float left_margin(godot::Control *p_control) {
	return p_control->get_theme_stylebox("panel")->get_content_margin(godot::SIDE_LEFT);
}
