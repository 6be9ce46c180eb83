#pragma once

#include <godot_cpp/classes/node3d.hpp>

namespace godot {

class WallClock : public Node3D {
	GDCLASS(WallClock, Node3D)

protected:
	static void _bind_methods();
};

} // namespace godot
