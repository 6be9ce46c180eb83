#pragma once

#include <godot_cpp/classes/node3d.hpp>

namespace godot {

// A rail with three hanging pots, a ladle and a trivet. It always faces the same way on its wall,
// whatever the scene set, and never processes.
class PanRack : public Node3D {
	GDCLASS(PanRack, Node3D)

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
