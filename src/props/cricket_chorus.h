#pragma once

#include <godot_cpp/classes/node3d.hpp>

namespace godot {

class CricketChorus : public Node3D {
	GDCLASS(CricketChorus, Node3D)

protected:
	static void _bind_methods();
};

} // namespace godot
