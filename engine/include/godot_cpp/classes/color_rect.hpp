/*
 * A control that carries one fill colour, opaque white until set.
 */
#pragma once

#include <godot_cpp/classes/control.hpp>

namespace godot {

class ColorRect : public Control {
	GDCLASS(ColorRect, Control)

	Color _color = Color(1, 1, 1, 1);

protected:
	static void _bind_methods();

public:
	void set_color(const Color &p_color);
	Color get_color() const { return _color; }
};

} // namespace godot
