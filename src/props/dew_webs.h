#pragma once

#include <godot_cpp/classes/node3d.hpp>

namespace godot {

class DewWebs : public Node3D {
	GDCLASS(DewWebs, Node3D)

protected:
	static void _bind_methods();
};

} // namespace godot
