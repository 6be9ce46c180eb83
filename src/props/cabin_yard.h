#pragma once

#include <godot_cpp/classes/node3d.hpp>

namespace godot {

// The still life in front of the cabin: chopping block, woodpile, flower pots, door mat, broom, drying
// herbs and a kindling crate, built once as children of the sibling "Homestead", in its frame.
class CabinYard : public Node3D {
	GDCLASS(CabinYard, Node3D)

	void build();

protected:
	static void _bind_methods();
	void _notification(int p_what);
};

} // namespace godot
