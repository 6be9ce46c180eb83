#pragma once

#include <godot_cpp/classes/node3d.hpp>

namespace godot {

class LakeJumpFx : public Node3D {
	GDCLASS(LakeJumpFx, Node3D)

protected:
	static void _bind_methods();
};

} // namespace godot
