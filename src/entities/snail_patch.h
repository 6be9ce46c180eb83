#pragma once

#include "kit/node_ref.h"

#include <godot_cpp/classes/multi_mesh.hpp>
#include <godot_cpp/classes/multi_mesh_instance3d.hpp>
#include <godot_cpp/classes/node3d.hpp>
#include <godot_cpp/classes/ref.hpp>
#include <godot_cpp/core/class_db.hpp>
#include <godot_cpp/variant/vector3.hpp>

namespace godot {

class SkyCycle;
class TerrainBuilder;

// Four snails by the cabin garden that come out in the rain, creep about leaving fading slime marks,
// pull into their shells when the player comes close and shrink away when the rain stops.
class SnailPatch : public Node3D {
	GDCLASS(SnailPatch, Node3D)

public:
	struct Snail {
		NodeRef<Node3D> node;
		NodeRef<Node3D> body;
		Vector3 home;
		Vector3 position;
		float yaw = 0.0f;
		float emerge = 0.0f;
		float shy = 0.0f;
		float trail_accum = 0.0f;
		float phase = 0.0f;
	};

	static constexpr int SNAIL_COUNT = 4;
	static constexpr int TRAIL_SLOTS = 40;
	static constexpr float TRAIL_LIFE = 20.0f;
	static constexpr float SHY_DISTANCE = 1.6f;
	static constexpr float LEASH = 1.3f;

	Snail snails[SNAIL_COUNT];
	MultiMeshInstance3D *slime_trails = nullptr;
	Ref<MultiMesh> trail_multimesh;
	Vector3 trail_positions[TRAIL_SLOTS];
	float trail_yaws[TRAIL_SLOTS] = {};
	float trail_ages[TRAIL_SLOTS] = {};
	float trail_lives[TRAIL_SLOTS] = {};
	int trail_cursor = 0;
	NodeRef<TerrainBuilder> terrain;
	NodeRef<Node3D> player;
	NodeRef<SkyCycle> sky;
	float patch_time = 0.0f;
	bool rain_active = false;
	int emerge_count = 0;
	int retract_count = 0;
	int trail_active = 0;

	int get_snail_count() const { return SNAIL_COUNT; }
	int get_emerge_count() const { return emerge_count; }
	int get_retract_count() const { return retract_count; }
	int get_trail_active() const { return trail_active; }
	bool get_active() const { return rain_active; }

	// Writes the next slot of the ring of marks, overwriting the oldest.
	void lay_mark(const Vector3 &p_position, float p_yaw);

protected:
	static void _bind_methods();
	void _notification(int p_what);

private:
	float ground_height(float p_x, float p_z);
	void build();
	void step(float p_delta);
	void step_snail(Snail &r_snail, Node3D *p_node, float p_delta);
	void update_marks(float p_delta);
};

} // namespace godot
