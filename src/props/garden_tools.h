#pragma once

#include "props/decor_set.h"

namespace godot {

// The garden's tool corner: a one-wheeled barrow, three long tools leaning side by side and four seed
// packets in a row. Built once on the ground; it never processes.
class GardenTools : public Node3D {
	GDCLASS(GardenTools, Node3D)

protected:
	static void _bind_methods();
	void _notification(int p_what);

public:
	int get_item_types() const { return DECOR_ITEM_TYPES; }
};

} // namespace godot
