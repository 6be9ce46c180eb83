#pragma once

#include "props/decor_set.h"

namespace godot {

// The shelf by the door with its hooks, keys, hat, letters and mirror; its origin is the board's centre
// and it hangs where the scene puts it.
class EntrywayShelf : public Node3D {
	GDCLASS(EntrywayShelf, Node3D)

protected:
	static void _bind_methods();
	void _notification(int p_what);

public:
	int get_item_types() const { return DECOR_ITEM_TYPES; }
};

} // namespace godot
