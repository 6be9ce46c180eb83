#pragma once

#include <godot_cpp/classes/node3d.hpp>

namespace godot {

class KelpField : public Node3D {
	GDCLASS(KelpField, Node3D)

protected:
	static void _bind_methods();
};

} // namespace godot
