#pragma once

#include "props/decor_set.h"

namespace godot {

// A rod with three planted baskets on short chains, a trailing vine under each swaying in the breeze.
// Meant for a porch beam: everything hangs below the origin and it never touches the ground.
class HangingBaskets : public Node3D {
	GDCLASS(HangingBaskets, Node3D)

public:
	static constexpr int BASKET_COUNT = 3;

	Node3D *vines[BASKET_COUNT] = {};
	float anim_time = 0.0f;
	float sway = 0.0f;

	int get_item_types() const { return DECOR_ITEM_TYPES; }
	float get_sway() const { return sway; }

	// One frame of the breeze.
	void advance(float p_delta);

protected:
	static void _bind_methods();
	void _notification(int p_what);
};

} // namespace godot
