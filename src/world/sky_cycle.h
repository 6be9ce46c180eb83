#pragma once

#include <godot_cpp/classes/node3d.hpp>

namespace godot {

class SkyCycle : public Node3D {
	GDCLASS(SkyCycle, Node3D)

protected:
	static void _bind_methods();
};

} // namespace godot
