#pragma once

#include <godot_cpp/classes/node3d.hpp>

namespace godot {

class WillowTree : public Node3D {
	GDCLASS(WillowTree, Node3D)

protected:
	static void _bind_methods();
};

} // namespace godot
