#pragma once

#include <godot_cpp/classes/node3d.hpp>

namespace godot {

class MorningGlory : public Node3D {
	GDCLASS(MorningGlory, Node3D)

protected:
	static void _bind_methods();
};

} // namespace godot
