#pragma once

#include <godot_cpp/classes/node3d.hpp>

namespace godot {

// A still heap of children's toys: a toy box with blocks and a horse peeking out, marbles, a train and a doll.
class WoodenToys : public Node3D {
	GDCLASS(WoodenToys, Node3D)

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
