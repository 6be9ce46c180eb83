#pragma once

#include "props/decor_set.h"

namespace godot {

// A rail with three hanging pots, a ladle and a trivet. It always faces the same way on its wall,
// whatever the scene set, and never processes.
class PanRack : public Node3D {
	GDCLASS(PanRack, Node3D)

protected:
	static void _bind_methods();
	void _notification(int p_what);

public:
	int get_item_types() const { return DECOR_ITEM_TYPES; }
};

} // namespace godot
