#pragma once

#include <godot_cpp/classes/node3d.hpp>

namespace godot {

class WritingDesk : public Node3D {
	GDCLASS(WritingDesk, Node3D)

protected:
	static void _bind_methods();
};

} // namespace godot
