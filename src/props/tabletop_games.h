#pragma once

#include <godot_cpp/classes/node3d.hpp>

namespace godot {

class TabletopGames : public Node3D {
	GDCLASS(TabletopGames, Node3D)

protected:
	static void _bind_methods();
};

} // namespace godot
