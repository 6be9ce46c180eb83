#pragma once

#include <godot_cpp/classes/node3d.hpp>

namespace godot {

// A rod with three planted baskets on short chains, a trailing vine under each swaying in the breeze.
// Meant for a porch beam: everything hangs below the origin and it never touches the ground.
class HangingBaskets : public Node3D {
	GDCLASS(HangingBaskets, Node3D)

public:
	static constexpr int ITEM_TYPES = 5;
	static constexpr int BASKET_COUNT = 3;

	Node3D *vines[BASKET_COUNT] = {};
	float anim_time = 0.0f;
	float sway = 0.0f;

	int get_item_types() const { return ITEM_TYPES; }
	float get_sway() const { return sway; }

	// One frame of the breeze.
	void advance(float p_delta);

private:
	void _build();

protected:
	static void _bind_methods();
	void _notification(int p_what);
};

} // namespace godot
