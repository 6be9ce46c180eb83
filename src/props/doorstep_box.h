#pragma once

#include <godot_cpp/classes/node3d.hpp>

namespace godot {

// The delivery box on the doorstep with milk, the paper, a parcel and a flower. It stands where the scene
// puts it.
class DoorstepBox : public Node3D {
	GDCLASS(DoorstepBox, Node3D)

protected:
	static void _bind_methods();
	void _notification(int p_what);

public:
	int get_item_types() const;
};

} // namespace godot
