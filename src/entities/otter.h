#pragma once

#include <godot_cpp/classes/node3d.hpp>

namespace godot {

class Otter : public Node3D {
	GDCLASS(Otter, Node3D)

protected:
	static void _bind_methods();
};

} // namespace godot
