#pragma once

#include <godot_cpp/classes/node3d.hpp>

namespace godot {

class SwallowNest : public Node3D {
	GDCLASS(SwallowNest, Node3D)

protected:
	static void _bind_methods();
};

} // namespace godot
