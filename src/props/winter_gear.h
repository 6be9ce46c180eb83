#pragma once

#include <godot_cpp/classes/node3d.hpp>

namespace godot {

class WinterGear : public Node3D {
	GDCLASS(WinterGear, Node3D)

protected:
	static void _bind_methods();
};

} // namespace godot
