#pragma once

#include "props/decor_set.h"

namespace godot {

class CPUParticles3D;
class SkyCycle;

// Rain gear by a rain barrel: the barrel fills in rain and slowly empties in dry weather; heavier rain
// splashes up from its mouth.
class RainGear : public Node3D {
	GDCLASS(RainGear, Node3D)

public:
	MeshInstance3D *water_surface = nullptr;
	CPUParticles3D *splash = nullptr;
	NodeRef<SkyCycle> sky;
	float barrel_level = 0.4f;
	bool splashing = false;
	float clock = 0.0f;

	int get_item_types() const { return DECOR_ITEM_TYPES; }
	float get_water_level() const { return barrel_level; }
	bool get_splashing() const { return splashing; }

protected:
	static void _bind_methods();
	void _notification(int p_what);

private:
	void add_splash();
	void process_frame(float p_delta);
};

} // namespace godot
