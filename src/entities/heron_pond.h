#pragma once

#include <godot_cpp/classes/node3d.hpp>

namespace godot {

class HeronPond : public Node3D {
	GDCLASS(HeronPond, Node3D)

protected:
	static void _bind_methods();
};

} // namespace godot
