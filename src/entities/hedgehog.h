#pragma once

#include <godot_cpp/classes/node3d.hpp>

namespace godot {

class Hedgehog : public Node3D {
	GDCLASS(Hedgehog, Node3D)

protected:
	static void _bind_methods();
};

} // namespace godot
