#pragma once

#include "node_ref.h"

#include <godot_cpp/classes/node3d.hpp>

namespace godot {

class MeshInstance3D;
class SkyCycle;

// The clutter on the deck by the dock: a rope coil, a life ring, a lantern that burns by night, a crate
// and a crab trap.
class DockTrinkets : public Node3D {
	GDCLASS(DockTrinkets, Node3D)

public:
	MeshInstance3D *lamp_flame = nullptr;
	NodeRef<SkyCycle> sky;
	float time = 0.0f;
	bool lamp_on = false;

protected:
	static void _bind_methods();
	void _notification(int p_what);

public:
	int get_item_types() const;
	bool get_lamp_on() const;
};

} // namespace godot
