#pragma once

#include <godot_cpp/classes/slider.hpp>

namespace godot {

class VSlider : public Slider {
	GDCLASS(VSlider, Slider)

protected:
	static void _bind_methods() {}

public:
	VSlider()
			: Slider(VERTICAL) { set_h_size_flags(0); }
};

} // namespace godot
