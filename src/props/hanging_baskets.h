#pragma once

#include <godot_cpp/classes/node3d.hpp>

namespace godot {

class HangingBaskets : public Node3D {
	GDCLASS(HangingBaskets, Node3D)

protected:
	static void _bind_methods();
};

} // namespace godot
