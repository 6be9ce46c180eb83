/*
 * A Slider subclass that adds only a constructor and its class identity.
 */
#pragma once

#include <godot_cpp/classes/slider.hpp>

namespace godot {

class VSlider : public Slider {
	GDCLASS(VSlider, Slider)

protected:
	static void _bind_methods() {}

public:
	VSlider();
};

} // namespace godot
