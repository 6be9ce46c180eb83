#pragma once

#include <godot_cpp/classes/node3d.hpp>

namespace godot {

class HayBales : public Node3D {
	GDCLASS(HayBales, Node3D)

protected:
	static void _bind_methods();
};

} // namespace godot
