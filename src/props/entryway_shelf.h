#pragma once

#include <godot_cpp/classes/node3d.hpp>

namespace godot {

class EntrywayShelf : public Node3D {
	GDCLASS(EntrywayShelf, Node3D)

protected:
	static void _bind_methods();
};

} // namespace godot
