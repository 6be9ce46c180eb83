#pragma once

#include <godot_cpp/classes/canvas_layer.hpp>

namespace godot {

class PauseMenu : public CanvasLayer {
	GDCLASS(PauseMenu, CanvasLayer)

protected:
	static void _bind_methods();
};

} // namespace godot
