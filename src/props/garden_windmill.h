#pragma once

#include <godot_cpp/classes/node3d.hpp>

namespace godot {

class GardenWindmill : public Node3D {
	GDCLASS(GardenWindmill, Node3D)

protected:
	static void _bind_methods();
};

} // namespace godot
