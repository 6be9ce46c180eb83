#pragma once

#include "node_ref.h"

#include <godot_cpp/classes/node3d.hpp>

namespace godot {

class CPUParticles3D;
class MeshInstance3D;
class SkyCycle;

// Rain gear by a rain barrel: the barrel fills in rain and slowly empties in dry weather; heavier rain
// splashes up from its mouth.
class RainGear : public Node3D {
	GDCLASS(RainGear, Node3D)

public:
	static constexpr int ITEM_TYPES = 5;

	MeshInstance3D *water_surface = nullptr;
	CPUParticles3D *splash = nullptr;
	NodeRef<SkyCycle> sky;
	float barrel_level = 0.4f;
	bool splashing = false;
	float clock = 0.0f;

	int get_item_types() const { return ITEM_TYPES; }
	float get_water_level() const { return barrel_level; }
	bool get_splashing() const { return splashing; }

protected:
	static void _bind_methods();
	void _notification(int p_what);

private:
	void build_gear();
	void process_frame(float p_delta);
};

} // namespace godot
