#pragma once

#include <godot_cpp/classes/node3d.hpp>

namespace godot {

class HearthTools : public Node3D {
	GDCLASS(HearthTools, Node3D)

protected:
	static void _bind_methods();
};

} // namespace godot
