#pragma once

#include <godot_cpp/classes/node3d.hpp>

namespace godot {

class BarnTools : public Node3D {
	GDCLASS(BarnTools, Node3D)

protected:
	static void _bind_methods();
};

} // namespace godot
