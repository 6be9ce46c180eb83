#pragma once

#include <godot_cpp/classes/node3d.hpp>

namespace godot {

class FrogPond : public Node3D {
	GDCLASS(FrogPond, Node3D)

protected:
	static void _bind_methods();
};

} // namespace godot
