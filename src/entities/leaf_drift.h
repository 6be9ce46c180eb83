#pragma once

#include <godot_cpp/classes/node3d.hpp>

namespace godot {

class LeafDrift : public Node3D {
	GDCLASS(LeafDrift, Node3D)

protected:
	static void _bind_methods();
};

} // namespace godot
