#pragma once

#include <godot_cpp/classes/node3d.hpp>

namespace godot {

class IceHole : public Node3D {
	GDCLASS(IceHole, Node3D)

protected:
	static void _bind_methods();
};

} // namespace godot
