#pragma once

#include "props/decor_set.h"

namespace godot {

// A fisher's corner by the water: rods on their rack, a tackle box, a landing net, a bucket of floats
// and waders.
class FishingGear : public Node3D {
	GDCLASS(FishingGear, Node3D)

protected:
	static void _bind_methods();
	void _notification(int p_what);

public:
	int get_item_types() const { return DECOR_ITEM_TYPES; }
};

} // namespace godot
