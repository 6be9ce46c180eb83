#pragma once

#include <godot_cpp/classes/node3d.hpp>

namespace godot {

class ButterflyGarden : public Node3D {
	GDCLASS(ButterflyGarden, Node3D)

protected:
	static void _bind_methods();
};

} // namespace godot
