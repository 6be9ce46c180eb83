#pragma once

#include "kit/node_ref.h"

#include <godot_cpp/classes/mesh_instance3d.hpp>
#include <godot_cpp/classes/node3d.hpp>
#include <godot_cpp/classes/shader.hpp>

namespace godot {

class SkyCycle;

// Three hay bales stacked on their sides with a leaning pitchfork, straw motes drifting above and two
// sparrows that hop in front by day and flutter up in circles while the player is near. In snow the
// bales wear white caps.
class HayBales : public Node3D {
	GDCLASS(HayBales, Node3D)

public:
	static constexpr int BALE_COUNT = 3;
	static constexpr int SPARROW_COUNT = 2;
	// A flight lasts this long and is renewed while the player stays within NEAR_DISTANCE of the perch.
	static constexpr float FLIGHT_TIME = 2.2f;
	static constexpr float NEAR_DISTANCE = 2.4f;

	Node3D *sparrows[SPARROW_COUNT] = {};
	MeshInstance3D *snow_caps[BALE_COUNT] = {};
	MeshInstance3D *wings[SPARROW_COUNT][2] = {};
	NodeRef<Node3D> player;
	NodeRef<SkyCycle> sky;
	float anim_time = 0.0f;
	// Each sparrow's perch (x, z) in the node's space.
	float homes[SPARROW_COUNT][2] = {};
	float flee_timers[SPARROW_COUNT] = {};
	bool fleeing[SPARROW_COUNT] = {};
	int birds_visible = 0;
	bool snow_covered = false;

	// Sparrow k's perch offset.
	static void perch_of(int p_index, float &r_x, float &r_z);

private:
	void _build();
	void _build_sparrow(int p_index, const Ref<Shader> &p_toon);

protected:
	static void _bind_methods();
	void _notification(int p_what);

public:
	int get_bale_count() const { return BALE_COUNT; }
	int get_birds_visible() const { return birds_visible; }
	bool get_snow_covered() const { return snow_covered; }

	// One frame of the sparrows and the snow.
	void advance(float p_dt);
};

} // namespace godot
