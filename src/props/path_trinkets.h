#pragma once

#include "props/decor_set.h"

namespace godot {

// A still life beside the path: painted pebbles on a slab, a shell, a feather, a brass bell on a leaning
// post and a toy boat. The bell and the feather sway on a fixed rhythm, whatever the hour or weather.
class PathTrinkets : public Node3D {
	GDCLASS(PathTrinkets, Node3D)

public:
	Node3D *bell = nullptr;
	Node3D *feather = nullptr;
	float time = 0.0f;
	float sway = 0.0f;

	int get_item_types() const { return DECOR_ITEM_TYPES; }
	float get_sway() const { return sway; }

	// One frame of the bell and the feather.
	void advance(float p_delta);

protected:
	static void _bind_methods();
	void _notification(int p_what);
};

} // namespace godot
