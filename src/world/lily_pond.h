#pragma once

#include <godot_cpp/classes/node3d.hpp>

namespace godot {

class LilyPond : public Node3D {
	GDCLASS(LilyPond, Node3D)

protected:
	static void _bind_methods();
};

} // namespace godot
