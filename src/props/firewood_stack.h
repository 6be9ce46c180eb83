#pragma once

#include <godot_cpp/classes/node3d.hpp>

namespace godot {

class FirewoodStack : public Node3D {
	GDCLASS(FirewoodStack, Node3D)

protected:
	static void _bind_methods();
};

} // namespace godot
