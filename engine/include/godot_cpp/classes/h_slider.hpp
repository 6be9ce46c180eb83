#pragma once

#include <godot_cpp/classes/slider.hpp>

namespace godot {

class HSlider : public Slider {
	GDCLASS(HSlider, Slider)

protected:
	static void _bind_methods() {}

public:
	HSlider()
			: Slider(HORIZONTAL) { set_v_size_flags(0); }
};

} // namespace godot
