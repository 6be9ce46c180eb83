#pragma once

#include "kit/node_ref.h"

#include <godot_cpp/classes/node3d.hpp>

namespace godot {

class MeshInstance3D;
class SkyCycle;

// A row of six sunflowers whose heads follow the sun across the day and turn back and droop at night,
// with two bees hovering in front of them by day in fair weather.
class Sunflowers : public Node3D {
	GDCLASS(Sunflowers, Node3D)

public:
	static constexpr int FLOWER_COUNT = 6;
	static constexpr int BEE_COUNT = 2;
	static constexpr int PETAL_COUNT = 12;
	// The pose the heads ease toward between sunset and sunrise.
	static constexpr float NIGHT_YAW = -1.15f;
	static constexpr float NIGHT_PITCH = -0.55f;

	Node3D *heads[FLOWER_COUNT] = {};
	// Left and right wing of each bee.
	MeshInstance3D *bee_wings[BEE_COUNT][2] = {};
	Node3D *bees[BEE_COUNT] = {};
	float clock = 0.0f;
	float head_yaw = 0.0f;
	float head_pitch = 0.0f;
	int bees_visible = 0;
	bool sun_up = true;
	NodeRef<SkyCycle> sky;

	int get_flower_count() const { return FLOWER_COUNT; }
	int get_bees_visible() const { return bees_visible; }
	bool get_sun_up() const { return sun_up; }
	float get_head_yaw() const { return head_yaw; }
	float get_head_pitch() const { return head_pitch; }

	// One frame: the heads ease toward the sun (or the night pose) and rock, and the bees fly.
	void advance(float p_delta);

private:
	void _build();

protected:
	static void _bind_methods();
	void _notification(int p_what);
};

} // namespace godot
