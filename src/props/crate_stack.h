#pragma once

#include "props/decor_set.h"

namespace godot {

// Three crates, two barrels and a sack by the yard. Each kind of repeated piece is one multi-mesh whose
// instances carry their own size, so the stack is four draws and two boxes.
class CrateStack : public Node3D {
	GDCLASS(CrateStack, Node3D)

protected:
	static void _bind_methods();
	void _notification(int p_what);

public:
	int get_item_types() const { return DECOR_ITEM_TYPES; }
};

} // namespace godot
