#pragma once

#include "props/decor_set.h"

namespace godot {

// A three-tier plant stand with seven potted plants, three pink flowers and a trailing vine that hangs
// over the lowest board and sways.
class PlantStand : public Node3D {
	GDCLASS(PlantStand, Node3D)

public:
	Node3D *vine = nullptr;
	float anim_time = 0.0f;
	float sway = 0.0f;

	int get_item_types() const { return DECOR_ITEM_TYPES; }
	float get_sway() const { return sway; }

	// One frame of the vine.
	void advance(float p_delta);

protected:
	static void _bind_methods();
	void _notification(int p_what);
};

} // namespace godot
