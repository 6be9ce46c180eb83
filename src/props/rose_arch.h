#pragma once

#include <godot_cpp/classes/node3d.hpp>

namespace godot {

class RoseArch : public Node3D {
	GDCLASS(RoseArch, Node3D)

protected:
	static void _bind_methods();
};

} // namespace godot
