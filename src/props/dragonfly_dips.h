#pragma once

#include <godot_cpp/classes/node3d.hpp>

namespace godot {

class DragonflyDips : public Node3D {
	GDCLASS(DragonflyDips, Node3D)

protected:
	static void _bind_methods();
};

} // namespace godot
