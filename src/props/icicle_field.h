#pragma once

#include <godot_cpp/classes/node3d.hpp>

namespace godot {

class IcicleField : public Node3D {
	GDCLASS(IcicleField, Node3D)

protected:
	static void _bind_methods();
};

} // namespace godot
