#pragma once

#include "kit/node_ref.h"

#include <godot_cpp/classes/node3d.hpp>
#include <godot_cpp/core/class_db.hpp>
#include <godot_cpp/variant/vector3.hpp>

#include <random>
#include <vector>

namespace godot {

// Six dragonflies darting about their own spots over the home lake in clear daylight, while the player
// is within reach of the water.
class DragonflySwarm : public Node3D {
	GDCLASS(DragonflySwarm, Node3D)

public:
	struct Dragonfly {
		NodeRef<Node3D> node;
		NodeRef<Node3D> left_wing;
		NodeRef<Node3D> right_wing;
		Vector3 home;
		Vector3 position;
		Vector3 target;
		float retarget_timer = 0.0f;
		float speed = 0.0f;
		float phase = 0.0f;
	};

	static constexpr uint32_t GOAL_SEED = 818181u;
	static constexpr float SEEN_DISTANCE = 70.0f;

	int dragonfly_count = 6;
	float center_x = -6.0f;
	float center_z = 26.0f;
	float water_height = -0.55f;
	float elapsed = 0.0f;
	std::vector<Dragonfly> dragonflies;
	NodeRef<Node> sky;
	NodeRef<Node3D> player;

	// The goals of every swarm come from this one sequence, started on first use.
	static std::mt19937 &goal_generator();

protected:
	static void _bind_methods();
	void _notification(int p_what);

private:
	void build_dragonfly(int p_index);
	void step(float p_delta);
};

} // namespace godot
