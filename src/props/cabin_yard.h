#pragma once

#include <godot_cpp/classes/node3d.hpp>

namespace godot {

class CabinYard : public Node3D {
	GDCLASS(CabinYard, Node3D)

protected:
	static void _bind_methods();
};

} // namespace godot
