#pragma once

#include "kit/node_ref.h"

#include <godot_cpp/classes/node3d.hpp>
#include <godot_cpp/core/class_db.hpp>
#include <godot_cpp/variant/vector2.hpp>

#include <vector>

namespace godot {

class SkyCycle;
class TerrainBuilder;

// Sixteen small fish in two shoals in the home lake: they keep with their own kind, give way to the
// others, flee from the player, stay in deep water near their shoal and rise and slow under winter ice.
// Far from both shoals the whole school is hidden and still.
class FishSchool : public Node3D {
	GDCLASS(FishSchool, Node3D)

public:
	struct Fish {
		NodeRef<Node3D> node;
		NodeRef<Node3D> tail;
		Vector2 home;
		Vector2 position;
		Vector2 velocity;
		float depth = 0.0f;
		float bob_rate = 0.0f;
		float phase = 0.0f;
		float yaw_offset = 0.0f;
		int kind = 0;
	};

	// The second shoal's centre.
	static constexpr float SECOND_CENTER_X = -14.0f;
	static constexpr float SECOND_CENTER_Z = 66.0f;
	// Beyond this distance from both centres the school is hidden.
	static constexpr float CULL_DISTANCE = 60.0f;
	static constexpr float MAX_SPEED = 1.55f;
	static constexpr float MIN_SPEED = 0.25f;

	int school_size = 16;
	float center_x = -6.0f;
	float center_z = 26.0f;
	float water_y = -0.55f;
	float swim_time = 0.0f;
	std::vector<Fish> fish;
	NodeRef<Node3D> player;
	NodeRef<SkyCycle> sky;
	NodeRef<TerrainBuilder> terrain;
	float ice_blend = 0.0f;
	std::vector<std::vector<int>> neighbors;
	int neighbor_checks = 0;

	// Puts a fish's node at the global point p_at, turned to look at p_target with +Y up: the same
	// transform, bit for bit, as set_global_position(p_at) followed by look_at(p_target), for a node whose
	// local transform was last set whole (as the school places its fish) rather than by a scale or a
	// rotation of its own. Where that can be shown the same, the node is moved once instead of twice.
	static void place_fish(Node3D *p_node, const Vector3 &p_at, const Vector3 &p_target);

	Vector2 get_fish_position(int p_index) const;
	int get_neighbor_checks() const { return neighbor_checks; }
	int get_school_size() const { return static_cast<int>(fish.size()); }

protected:
	static void _bind_methods();
	void _notification(int p_what);

private:
	void build_fish(int p_index);
	void step(float p_delta);
	void steer(Fish &r_fish, Node3D *p_node, const std::vector<int> &p_neighbors, const Vector2 &p_player, const TerrainBuilder *p_ground, float p_max_speed, float p_delta);
};

} // namespace godot
