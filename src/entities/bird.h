#pragma once

#include <godot_cpp/classes/node3d.hpp>

namespace godot {

class Bird : public Node3D {
	GDCLASS(Bird, Node3D)

protected:
	static void _bind_methods();
};

} // namespace godot
