#pragma once

#include <godot_cpp/classes/node3d.hpp>

namespace godot {

class PlantStand : public Node3D {
	GDCLASS(PlantStand, Node3D)

protected:
	static void _bind_methods();
};

} // namespace godot
