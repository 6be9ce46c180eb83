#pragma once

#include <godot_cpp/classes/node3d.hpp>

namespace godot {

class DockTrinkets : public Node3D {
	GDCLASS(DockTrinkets, Node3D)

protected:
	static void _bind_methods();
};

} // namespace godot
