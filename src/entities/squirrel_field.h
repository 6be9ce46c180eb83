#pragma once

#include <godot_cpp/classes/node3d.hpp>

namespace godot {

class SquirrelField : public Node3D {
	GDCLASS(SquirrelField, Node3D)

protected:
	static void _bind_methods();
};

} // namespace godot
