#pragma once

#include <godot_cpp/classes/node3d.hpp>

namespace godot {

class TerrainBuilder : public Node3D {
	GDCLASS(TerrainBuilder, Node3D)

protected:
	static void _bind_methods();
};

} // namespace godot
