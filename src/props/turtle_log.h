#pragma once

#include <godot_cpp/classes/node3d.hpp>

namespace godot {

class TurtleLog : public Node3D {
	GDCLASS(TurtleLog, Node3D)

protected:
	static void _bind_methods();
};

} // namespace godot
