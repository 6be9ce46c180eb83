#pragma once

#include <godot_cpp/classes/node3d.hpp>

namespace godot {

class WindowSill : public Node3D {
	GDCLASS(WindowSill, Node3D)

protected:
	static void _bind_methods();
};

} // namespace godot
