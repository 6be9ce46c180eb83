#pragma once

#include <godot_cpp/classes/node3d.hpp>

namespace godot {

class DeerMeadow : public Node3D {
	GDCLASS(DeerMeadow, Node3D)

protected:
	static void _bind_methods();
};

} // namespace godot
