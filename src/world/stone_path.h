#pragma once

#include <godot_cpp/classes/node3d.hpp>

namespace godot {

class StonePath : public Node3D {
	GDCLASS(StonePath, Node3D)

protected:
	static void _bind_methods();
};

} // namespace godot
