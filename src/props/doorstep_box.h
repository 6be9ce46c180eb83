#pragma once

#include <godot_cpp/classes/node3d.hpp>

namespace godot {

class DoorstepBox : public Node3D {
	GDCLASS(DoorstepBox, Node3D)

protected:
	static void _bind_methods();
};

} // namespace godot
