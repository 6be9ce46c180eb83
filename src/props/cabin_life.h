#pragma once

#include <godot_cpp/classes/node3d.hpp>

namespace godot {

class CabinLife : public Node3D {
	GDCLASS(CabinLife, Node3D)

protected:
	static void _bind_methods();
};

} // namespace godot
