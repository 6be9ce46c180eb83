#pragma once

#include <godot_cpp/classes/node3d.hpp>

namespace godot {

// A pantry corner: a tied sack, two wall boards with spice jars, honey, a crock with its stick and a
// rolling pin. It always faces the same way in the kitchen, whatever the scene set, and never processes.
class KitchenPantry : public Node3D {
	GDCLASS(KitchenPantry, Node3D)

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
