#pragma once

#include <godot_cpp/classes/node3d.hpp>

namespace godot {

class KitchenPantry : public Node3D {
	GDCLASS(KitchenPantry, Node3D)

protected:
	static void _bind_methods();
};

} // namespace godot
