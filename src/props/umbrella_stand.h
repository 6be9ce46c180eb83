#pragma once

#include <godot_cpp/classes/node3d.hpp>

namespace godot {

class UmbrellaStand : public Node3D {
	GDCLASS(UmbrellaStand, Node3D)

protected:
	static void _bind_methods();
};

} // namespace godot
