#pragma once

#include <godot_cpp/classes/node3d.hpp>

namespace godot {

class BeanTrellis : public Node3D {
	GDCLASS(BeanTrellis, Node3D)

protected:
	static void _bind_methods();
};

} // namespace godot
