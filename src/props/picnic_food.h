#pragma once

#include <godot_cpp/classes/node3d.hpp>

namespace godot {

class PicnicFood : public Node3D {
	GDCLASS(PicnicFood, Node3D)

protected:
	static void _bind_methods();
};

} // namespace godot
