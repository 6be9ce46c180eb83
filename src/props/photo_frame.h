#pragma once

#include <godot_cpp/classes/node3d.hpp>

namespace godot {

class PhotoFrame : public Node3D {
	GDCLASS(PhotoFrame, Node3D)

protected:
	static void _bind_methods();
};

} // namespace godot
