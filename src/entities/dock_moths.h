#pragma once

#include <godot_cpp/classes/node3d.hpp>

namespace godot {

class DockMoths : public Node3D {
	GDCLASS(DockMoths, Node3D)

protected:
	static void _bind_methods();
};

} // namespace godot
