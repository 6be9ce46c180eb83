#pragma once

#include "props/decor_set.h"

namespace godot {

class CPUParticles3D;
class SkyCycle;

// A reading nook: armchair, side table with a cup of tea, and a floor lamp that follow the clock.
class ReadingCorner : public Node3D {
	GDCLASS(ReadingCorner, Node3D)

public:
	MeshInstance3D *lamp_glow = nullptr;
	CPUParticles3D *tea_steam = nullptr;
	NodeRef<SkyCycle> sky;
	float clock = 0.0f;
	bool lamp_on = false;
	bool steam_on = false;

	int get_item_types() const { return DECOR_ITEM_TYPES; }
	bool get_lamp_on() const { return lamp_on; }
	bool get_steam_on() const { return steam_on; }

protected:
	static void _bind_methods();
	void _notification(int p_what);

private:
	void process_frame(float p_delta);
};

} // namespace godot
