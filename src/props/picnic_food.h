#pragma once

#include "props/decor_set.h"

namespace godot {

// A picnic spread on the grass: a lidded box, melon slices, a jar, a plate of sticks, sandwiches and
// berries. Built once on the ground; it never processes.
class PicnicFood : public Node3D {
	GDCLASS(PicnicFood, Node3D)

protected:
	static void _bind_methods();
	void _notification(int p_what);

public:
	int get_item_types() const { return DECOR_ITEM_TYPES; }
};

} // namespace godot
