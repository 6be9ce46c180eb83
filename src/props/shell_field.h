#pragma once

#include <godot_cpp/classes/node3d.hpp>

namespace godot {

class ShellField : public Node3D {
	GDCLASS(ShellField, Node3D)

protected:
	static void _bind_methods();
};

} // namespace godot
