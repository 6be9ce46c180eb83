#pragma once

#include "props/decor_set.h"

namespace godot {

// Winter things left on the ground: a sled with its rope, a red and a blue mitten, a scarf, a snow shovel and four snowballs.
class WinterGear : public Node3D {
	GDCLASS(WinterGear, Node3D)

protected:
	static void _bind_methods();
	void _notification(int p_what);

public:
	int get_item_types() const { return DECOR_ITEM_TYPES; }
};

} // namespace godot
