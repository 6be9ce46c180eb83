#pragma once

#include "props/decor_set.h"

namespace godot {

class CPUParticles3D;

// A wooden garden arch grown over with roses, petals drifting down through it.
class RoseArch : public Node3D {
	GDCLASS(RoseArch, Node3D)

public:
	Node3D *arch = nullptr;
	CPUParticles3D *petals = nullptr;
	float sway_time = 0.0f;
	float sway = 0.0f;

	int get_item_types() const { return DECOR_ITEM_TYPES; }
	float get_sway() const { return sway; }

private:
	void add_petals();

protected:
	static void _bind_methods();
	void _notification(int p_what);
};

} // namespace godot
