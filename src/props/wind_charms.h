#pragma once

#include <godot_cpp/classes/node3d.hpp>

namespace godot {

class WindCharms : public Node3D {
	GDCLASS(WindCharms, Node3D)

protected:
	static void _bind_methods();
};

} // namespace godot
