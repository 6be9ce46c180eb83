#pragma once

#include <godot_cpp/classes/node3d.hpp>

namespace godot {

class RainGear : public Node3D {
	GDCLASS(RainGear, Node3D)

protected:
	static void _bind_methods();
};

} // namespace godot
