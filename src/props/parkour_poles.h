#pragma once

#include <godot_cpp/classes/node3d.hpp>

namespace godot {

class ParkourPoles : public Node3D {
	GDCLASS(ParkourPoles, Node3D)

protected:
	static void _bind_methods();
};

} // namespace godot
