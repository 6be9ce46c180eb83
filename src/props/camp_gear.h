#pragma once

#include <godot_cpp/classes/node3d.hpp>

namespace godot {

class CampGear : public Node3D {
	GDCLASS(CampGear, Node3D)

protected:
	static void _bind_methods();
};

} // namespace godot
