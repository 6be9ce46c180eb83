#pragma once

#include <godot_cpp/classes/node3d.hpp>

namespace godot {

class PathTrinkets : public Node3D {
	GDCLASS(PathTrinkets, Node3D)

protected:
	static void _bind_methods();
};

} // namespace godot
