#pragma once

#include <godot_cpp/classes/node3d.hpp>

namespace godot {

class HerbBundles : public Node3D {
	GDCLASS(HerbBundles, Node3D)

protected:
	static void _bind_methods();
};

} // namespace godot
