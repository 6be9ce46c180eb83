#pragma once

#include <godot_cpp/classes/node3d.hpp>

namespace godot {

class PanRack : public Node3D {
	GDCLASS(PanRack, Node3D)

protected:
	static void _bind_methods();
};

} // namespace godot
