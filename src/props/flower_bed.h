#pragma once

#include "kit/node_ref.h"

#include <godot_cpp/classes/mesh_instance3d.hpp>
#include <godot_cpp/classes/node3d.hpp>

namespace godot {

class SkyCycle;

// A raised wooden bed of twelve flowers in three coloured rows. The heads open by day and close to a
// bud at night and in rain, dew beads on them in the early morning, two bees circle on fine days and a
// white cover lies over the bed in deep snow.
class FlowerBed : public Node3D {
	GDCLASS(FlowerBed, Node3D)

public:
	static constexpr int FLOWER_COUNT = 12;
	static constexpr int DEW_COUNT = 6;
	static constexpr int BEE_COUNT = 2;

	Node3D *heads[FLOWER_COUNT] = {};
	MeshInstance3D *dew_drops[DEW_COUNT] = {};
	Node3D *bees[BEE_COUNT] = {};
	MeshInstance3D *bee_wings[BEE_COUNT][2] = {};
	MeshInstance3D *snow_cover = nullptr;
	NodeRef<SkyCycle> sky;
	float time = 0.0f;
	float dew = 0.0f;
	float open = 1.0f;
	int32_t dew_visible = 0;
	int32_t bees_visible = 0;
	bool snow_covered = false;

	// Where flower c stands on the bed: four columns, three rows.
	static Vector3 flower_spot(int p_index);
	// How far the heads open at time of day p_time in rain p_rain (0 closed to 1 open).
	static float open_target(float p_time, float p_rain);
	// How much dew the early morning brings at p_time in rain p_rain.
	static float dew_target(float p_time, float p_rain);

private:
	void _build();

protected:
	static void _bind_methods();
	void _notification(int p_what);

public:
	int get_flower_count() const { return FLOWER_COUNT; }
	int get_dew_visible() const { return dew_visible; }
	int get_bees_visible() const { return bees_visible; }
	bool get_snow_covered() const { return snow_covered; }
	float get_open() const { return open; }

	// One frame of the bed's life.
	void advance(float p_dt);
};

} // namespace godot
