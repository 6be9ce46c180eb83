#pragma once

#include <godot_cpp/classes/node3d.hpp>

namespace godot {

class RainChain : public Node3D {
	GDCLASS(RainChain, Node3D)

protected:
	static void _bind_methods();
};

} // namespace godot
