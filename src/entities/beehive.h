#pragma once

#include <godot_cpp/classes/node3d.hpp>

namespace godot {

class Beehive : public Node3D {
	GDCLASS(Beehive, Node3D)

protected:
	static void _bind_methods();
};

} // namespace godot
