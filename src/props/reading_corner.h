#pragma once

#include <godot_cpp/classes/node3d.hpp>

namespace godot {

class ReadingCorner : public Node3D {
	GDCLASS(ReadingCorner, Node3D)

protected:
	static void _bind_methods();
};

} // namespace godot
