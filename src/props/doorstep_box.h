#pragma once

#include "props/decor_set.h"

namespace godot {

// The delivery box on the doorstep with milk, the paper, a parcel and a flower. It stands where the scene
// puts it.
class DoorstepBox : public Node3D {
	GDCLASS(DoorstepBox, Node3D)

protected:
	static void _bind_methods();
	void _notification(int p_what);

public:
	int get_item_types() const { return DECOR_ITEM_TYPES; }
};

} // namespace godot
