#pragma once

#include <godot_cpp/classes/node3d.hpp>

namespace godot {

class KitchenShelf : public Node3D {
	GDCLASS(KitchenShelf, Node3D)

protected:
	static void _bind_methods();
};

} // namespace godot
