#pragma once

#include "props/decor_set.h"

namespace godot {

// The still life beside the hearth: a tool stand with poker and shovel, bellows, a basket of logs and a
// matchbox. Built once; it never processes.
class HearthTools : public Node3D {
	GDCLASS(HearthTools, Node3D)

protected:
	static void _bind_methods();
	void _notification(int p_what);

public:
	int get_item_types() const { return DECOR_ITEM_TYPES; }
};

} // namespace godot
