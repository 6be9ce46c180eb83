#pragma once

#include <godot_cpp/classes/node3d.hpp>

namespace godot {

class Pumpkins : public Node3D {
	GDCLASS(Pumpkins, Node3D)

protected:
	static void _bind_methods();
};

} // namespace godot
