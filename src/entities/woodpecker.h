#pragma once

#include <godot_cpp/classes/node3d.hpp>

namespace godot {

class Woodpecker : public Node3D {
	GDCLASS(Woodpecker, Node3D)

protected:
	static void _bind_methods();
};

} // namespace godot
