#pragma once

#include <godot_cpp/classes/node3d.hpp>

namespace godot {

class PicnicSpot : public Node3D {
	GDCLASS(PicnicSpot, Node3D)

protected:
	static void _bind_methods();
};

} // namespace godot
