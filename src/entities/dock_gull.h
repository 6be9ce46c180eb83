#pragma once

#include <godot_cpp/classes/node3d.hpp>

namespace godot {

class DockGull : public Node3D {
	GDCLASS(DockGull, Node3D)

protected:
	static void _bind_methods();
};

} // namespace godot
