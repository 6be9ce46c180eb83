#pragma once

#include <godot_cpp/classes/canvas_layer.hpp>

namespace godot {

class UpdateManager : public CanvasLayer {
	GDCLASS(UpdateManager, CanvasLayer)

protected:
	static void _bind_methods();
};

} // namespace godot
