#pragma once

#include <godot_cpp/classes/node3d.hpp>

namespace godot {

class DandelionField : public Node3D {
	GDCLASS(DandelionField, Node3D)

protected:
	static void _bind_methods();
};

} // namespace godot
