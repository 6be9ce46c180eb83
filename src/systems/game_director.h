#pragma once

#include <godot_cpp/classes/canvas_layer.hpp>

namespace godot {

class GameDirector : public CanvasLayer {
	GDCLASS(GameDirector, CanvasLayer)

protected:
	static void _bind_methods();
};

} // namespace godot
