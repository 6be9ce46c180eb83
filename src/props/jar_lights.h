#pragma once

#include <godot_cpp/classes/node3d.hpp>

namespace godot {

class JarLights : public Node3D {
	GDCLASS(JarLights, Node3D)

protected:
	static void _bind_methods();
};

} // namespace godot
