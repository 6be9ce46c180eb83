#pragma once

#include <godot_cpp/classes/node3d.hpp>

namespace godot {

class GardenTools : public Node3D {
	GDCLASS(GardenTools, Node3D)

protected:
	static void _bind_methods();
};

} // namespace godot
