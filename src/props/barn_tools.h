#pragma once

#include "props/decor_set.h"

namespace godot {

// The decor by the barn: a hooped bucket, a stool, a milk can, a tied sack and a coil in the grass. Built
// once on the ground, it never processes.
class BarnTools : public Node3D {
	GDCLASS(BarnTools, Node3D)

protected:
	static void _bind_methods();
	void _notification(int p_what);

public:
	int get_item_types() const { return DECOR_ITEM_TYPES; }
};

} // namespace godot
