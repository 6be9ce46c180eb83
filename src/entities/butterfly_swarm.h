#pragma once

#include <godot_cpp/classes/node3d.hpp>

namespace godot {

class ButterflySwarm : public Node3D {
	GDCLASS(ButterflySwarm, Node3D)

protected:
	static void _bind_methods();
};

} // namespace godot
