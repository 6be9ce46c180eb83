#pragma once

#include "props/decor_set.h"

namespace godot {

// What the lake washed up on the shore: driftwood, a jar of sea glass, a bottle with a note, a starfish
// and a feather. Built once on the ground, it never processes.
class BeachFinds : public Node3D {
	GDCLASS(BeachFinds, Node3D)

public:
	static constexpr int STARFISH_ARMS = 5;

protected:
	static void _bind_methods();
	void _notification(int p_what);

public:
	int get_item_types() const { return DECOR_ITEM_TYPES; }
};

} // namespace godot
