#pragma once

#include <godot_cpp/classes/node3d.hpp>

namespace godot {

class WoodenToys : public Node3D {
	GDCLASS(WoodenToys, Node3D)

protected:
	static void _bind_methods();
};

} // namespace godot
