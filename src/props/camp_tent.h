#pragma once

#include <godot_cpp/classes/node3d.hpp>

namespace godot {

class CampTent : public Node3D {
	GDCLASS(CampTent, Node3D)

protected:
	static void _bind_methods();
};

} // namespace godot
