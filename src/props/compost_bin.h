#pragma once

#include "interactables/interactable.h"
#include "node_ref.h"

namespace godot {

class CPUParticles3D;
class MeshInstance3D;
class SkyCycle;

// The slatted compost bin: a press turns the heap, which steams while the fork works; flies circle it on
// mild days and snow caps its lid.
class CompostBin : public Interactable {
	GDCLASS(CompostBin, Interactable)

public:
	static constexpr float SNOW_COVER_ABOVE = 0.35f;

	Node3D *pile = nullptr;
	Node3D *fork = nullptr;
	MeshInstance3D *snow_cap = nullptr;
	CPUParticles3D *steam = nullptr;
	Node3D *flies[2] = {};
	NodeRef<SkyCycle> sky;
	float time = 0.0f;
	float steam_timer = 0.0f;
	// The fork's lean about its z axis; it rests leaning on the bin.
	float fork_angle = -0.5f;
	int turns = 0;

protected:
	static void _bind_methods();

public:
	int get_turns() const;
	bool is_steaming() const;
	bool is_snow_covered() const;
};

} // namespace godot
