#pragma once

#include <godot_cpp/classes/node3d.hpp>

namespace godot {

// The decor by the barn: a hooped bucket, a stool, a milk can, a tied sack and a coil in the grass. Built
// once on the ground, it never processes.
class BarnTools : public Node3D {
	GDCLASS(BarnTools, Node3D)

public:
	static constexpr int ITEM_TYPES = 5;

private:
	void _build();

protected:
	static void _bind_methods();
	void _notification(int p_what);

public:
	int get_item_types() const;
};

} // namespace godot
