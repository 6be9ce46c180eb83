#pragma once

#include <godot_cpp/classes/node3d.hpp>

namespace godot {

class BirdFeeder : public Node3D {
	GDCLASS(BirdFeeder, Node3D)

protected:
	static void _bind_methods();
};

} // namespace godot
