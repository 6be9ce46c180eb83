#pragma once

#include <godot_cpp/classes/node3d.hpp>

namespace godot {

class FloatingLanterns : public Node3D {
	GDCLASS(FloatingLanterns, Node3D)

protected:
	static void _bind_methods();
};

} // namespace godot
