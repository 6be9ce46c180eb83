#pragma once

#include <godot_cpp/classes/node3d.hpp>

namespace godot {

class FishingGear : public Node3D {
	GDCLASS(FishingGear, Node3D)

protected:
	static void _bind_methods();
};

} // namespace godot
