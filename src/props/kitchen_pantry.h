#pragma once

#include "props/decor_set.h"

namespace godot {

// A pantry corner: a tied sack, two wall boards with spice jars, honey, a crock with its stick and a
// rolling pin. It always faces the same way in the kitchen, whatever the scene set, and never processes.
class KitchenPantry : public Node3D {
	GDCLASS(KitchenPantry, Node3D)

protected:
	static void _bind_methods();
	void _notification(int p_what);

public:
	int get_item_types() const { return DECOR_ITEM_TYPES; }
};

} // namespace godot
