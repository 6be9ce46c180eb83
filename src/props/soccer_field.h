#pragma once

#include <godot_cpp/classes/node3d.hpp>

namespace godot {

class SoccerField : public Node3D {
	GDCLASS(SoccerField, Node3D)

protected:
	static void _bind_methods();
};

} // namespace godot
