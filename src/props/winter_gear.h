#pragma once

#include <godot_cpp/classes/node3d.hpp>

namespace godot {

// Winter things left on the ground: a sled with its rope, a red and a blue mitten, a scarf, a snow shovel and four snowballs.
class WinterGear : public Node3D {
	GDCLASS(WinterGear, Node3D)

public:
	static constexpr int ITEM_TYPES = 5;

	int get_item_types() const { return ITEM_TYPES; }

private:
	// Built once at READY; the set never processes.
	void build();

protected:
	static void _bind_methods();
	void _notification(int p_what);
};

} // namespace godot
