#pragma once

#include "props/decor_set.h"

namespace godot {

class SkyCycle;

// A small wooden windmill whose four sails turn all the time, faster the harder it rains; thick snow
// brings them gliding to rest and caps the roof.
class GardenWindmill : public Node3D {
	GDCLASS(GardenWindmill, Node3D)

public:
	static constexpr float SNOW_STOP = 0.45f;

	Node3D *blades = nullptr;
	MeshInstance3D *snow_cap = nullptr;
	NodeRef<SkyCycle> sky;
	// Radians per second; eases toward the weather's speed with a time constant of about 1.4 s.
	float spin = 1.0f;
	bool snowed = false;

protected:
	static void _bind_methods();
	void _notification(int p_what);

public:
	int get_item_types() const { return DECOR_ITEM_TYPES; }
	float get_spin() const { return spin; }
	bool get_snowed() const { return snowed; }

	// One frame of turning.
	void advance(float p_dt);
};

} // namespace godot
