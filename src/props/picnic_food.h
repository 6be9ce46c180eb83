#pragma once

#include <godot_cpp/classes/node3d.hpp>

namespace godot {

// A picnic spread on the grass: a lidded box, melon slices, a jar, a plate of sticks, sandwiches and
// berries. Built once on the ground; it never processes.
class PicnicFood : public Node3D {
	GDCLASS(PicnicFood, Node3D)

public:
	static constexpr int ITEM_TYPES = 5;

private:
	void _build();

protected:
	static void _bind_methods();
	void _notification(int p_what);

public:
	int get_item_types() const { return ITEM_TYPES; }
};

} // namespace godot
