#pragma once

#include <godot_cpp/classes/node3d.hpp>

namespace godot {

class FlowerBed : public Node3D {
	GDCLASS(FlowerBed, Node3D)

protected:
	static void _bind_methods();
};

} // namespace godot
