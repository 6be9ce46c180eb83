#pragma once

#include <godot_cpp/classes/node3d.hpp>

namespace godot {

class Pinwheels : public Node3D {
	GDCLASS(Pinwheels, Node3D)

protected:
	static void _bind_methods();
};

} // namespace godot
