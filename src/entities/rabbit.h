#pragma once

#include <godot_cpp/classes/node3d.hpp>

namespace godot {

class Rabbit : public Node3D {
	GDCLASS(Rabbit, Node3D)

protected:
	static void _bind_methods();
};

} // namespace godot
