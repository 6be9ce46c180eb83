#pragma once

#include <godot_cpp/classes/node3d.hpp>

namespace godot {

class DragonflySwarm : public Node3D {
	GDCLASS(DragonflySwarm, Node3D)

protected:
	static void _bind_methods();
};

} // namespace godot
