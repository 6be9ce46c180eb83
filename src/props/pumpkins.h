#pragma once

#include "kit/node_ref.h"

#include <godot_cpp/classes/mesh_instance3d.hpp>
#include <godot_cpp/classes/node3d.hpp>

namespace godot {

class SkyCycle;

// A small pumpkin patch: four pumpkins in a ring of vine leaves, the largest carved with a face that
// glows at night, dew beading on them in the early morning and snow caps when snow lies.
class Pumpkins : public Node3D {
	GDCLASS(Pumpkins, Node3D)

public:
	static constexpr int PUMPKIN_COUNT = 4;
	static constexpr int GLOW_COUNT = 3;
	static constexpr int DEW_COUNT = 5;
	static constexpr int LEAF_COUNT = 7;

	float dew = 0.0f;
	int32_t dew_drops_shown = 0;
	bool glow_on = false;
	bool snow_covered = false;
	NodeRef<SkyCycle> sky;
	Node3D *pumpkins[PUMPKIN_COUNT] = {};
	MeshInstance3D *snow_caps[PUMPKIN_COUNT] = {};
	MeshInstance3D *glow_boxes[GLOW_COUNT] = {};
	MeshInstance3D *dew_drops[DEW_COUNT] = {};

	// The face glows outside these hours of the day.
	static bool glows_at(float p_time_of_day);

private:
	void _build();

protected:
	static void _bind_methods();
	void _notification(int p_what);

public:
	int get_pumpkin_count() const { return PUMPKIN_COUNT; }
	int get_dew_visible() const { return dew_drops_shown; }
	bool get_glow_on() const { return glow_on; }
	bool get_snow_covered() const { return snow_covered; }

	// One frame of dew, glow and snow.
	void advance(float p_dt);
};

} // namespace godot
