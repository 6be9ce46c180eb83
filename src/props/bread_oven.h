#pragma once

#include "interactables/interactable.h"
#include "node_ref.h"

namespace godot {

class CPUParticles3D;
class MeshInstance3D;
class OmniLight3D;
class SkyCycle;

// The clay bread oven in the yard: one press lights it, and a loaf comes out when the bake is done.
class BreadOven : public Interactable {
	GDCLASS(BreadOven, Interactable)

public:
	// Hidden until the first bake is done.
	Node3D *bread_node = nullptr;
	MeshInstance3D *snow_cap = nullptr;
	OmniLight3D *fire_light = nullptr;
	CPUParticles3D *smoke = nullptr;
	NodeRef<SkyCycle> sky;
	float time = 0.0f;
	float bake_timer = 0.0f;
	bool baking = false;
	int bakes = 0;

protected:
	static void _bind_methods();

public:
	bool is_baking() const;
	int get_bakes() const;
	bool has_bread() const;
};

} // namespace godot
