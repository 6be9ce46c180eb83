#pragma once

#include <godot_cpp/classes/node3d.hpp>

namespace godot {

class FishSchool : public Node3D {
	GDCLASS(FishSchool, Node3D)

protected:
	static void _bind_methods();
};

} // namespace godot
