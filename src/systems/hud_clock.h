#pragma once

#include <godot_cpp/classes/canvas_layer.hpp>

namespace godot {

class HUDClock : public CanvasLayer {
	GDCLASS(HUDClock, CanvasLayer)

protected:
	static void _bind_methods();
};

} // namespace godot
