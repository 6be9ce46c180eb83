#pragma once

#include "props/decor_set.h"

namespace godot {

// A still heap of children's toys: a toy box with blocks and a horse peeking out, marbles, a train and a doll.
class WoodenToys : public Node3D {
	GDCLASS(WoodenToys, Node3D)

protected:
	static void _bind_methods();
	void _notification(int p_what);

public:
	int get_item_types() const { return DECOR_ITEM_TYPES; }
};

} // namespace godot
