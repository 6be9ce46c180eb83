/*
 * Binds ColorRect's color setter and getter as its "color" property.
 */
#include <godot_cpp/classes/color_rect.hpp>

#include "core/bind_setget.hpp"

namespace godot {

void ColorRect::_bind_methods() {
	STANDIN_BIND_PROPERTY(ColorRect, COLOR, "color", set_color, get_color)
}

} // namespace godot
