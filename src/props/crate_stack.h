#pragma once

#include <godot_cpp/classes/node3d.hpp>

namespace godot {

class CrateStack : public Node3D {
	GDCLASS(CrateStack, Node3D)

protected:
	static void _bind_methods();
};

} // namespace godot
