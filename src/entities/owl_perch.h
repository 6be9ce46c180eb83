#pragma once

#include <godot_cpp/classes/node3d.hpp>

namespace godot {

class OwlPerch : public Node3D {
	GDCLASS(OwlPerch, Node3D)

protected:
	static void _bind_methods();
};

} // namespace godot
