#pragma once

#include <godot_cpp/classes/node3d.hpp>

namespace godot {

class Sunflowers : public Node3D {
	GDCLASS(Sunflowers, Node3D)

protected:
	static void _bind_methods();
};

} // namespace godot
