#pragma once

#include <godot_cpp/classes/node3d.hpp>

namespace godot {

class SnailPatch : public Node3D {
	GDCLASS(SnailPatch, Node3D)

protected:
	static void _bind_methods();
};

} // namespace godot
