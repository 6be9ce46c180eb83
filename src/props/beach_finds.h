#pragma once

#include <godot_cpp/classes/node3d.hpp>

namespace godot {

class BeachFinds : public Node3D {
	GDCLASS(BeachFinds, Node3D)

protected:
	static void _bind_methods();
};

} // namespace godot
