#pragma once

#include "kit/node_ref.h"

#include <godot_cpp/classes/audio_stream_player3d.hpp>
#include <godot_cpp/classes/mesh_instance3d.hpp>
#include <godot_cpp/classes/node3d.hpp>
#include <godot_cpp/classes/ref.hpp>
#include <godot_cpp/classes/standard_material3d.hpp>
#include <godot_cpp/core/class_db.hpp>
#include <godot_cpp/variant/vector3.hpp>

#include <random>

namespace godot {

// Now and then a fish leaps from the home lake in a short arc and drops back with a splash and a ring
// on the water, while the player is near enough to see it.
class LakeJumpFx : public Node3D {
	GDCLASS(LakeJumpFx, Node3D)

public:
	static constexpr uint32_t INTERVAL_SEED = 771023u;
	static constexpr uint32_t JUMP_SEED = 20261031u;
	static constexpr float SEEN_DISTANCE = 55.0f;

	float center_x = -6.0f;
	float center_z = 26.0f;
	float water_y = -0.55f;
	NodeRef<Node3D> player;
	Node3D *fish = nullptr;
	MeshInstance3D *splash_ring = nullptr;
	AudioStreamPlayer3D *splash_voice = nullptr;
	Ref<StandardMaterial3D> ring_material;
	float jump_timer = 5.0f;
	bool jumping = false;
	float jump_time = 0.0f;
	float jump_duration = 0.8f;
	Vector3 jump_start;
	Vector3 jump_end;
	float arc_height = 0.6f;
	bool ring_active = false;
	float ring_age = 0.0f;
	float ring_duration = 0.55f;
	Vector3 ring_position;

	// The waits between jumps and the jumps themselves of every effect come from these two sequences.
	static std::mt19937 &interval_generator();
	static std::mt19937 &jump_generator();

protected:
	static void _bind_methods();
	void _notification(int p_what);

private:
	void build();
	void schedule();
	void step(float p_delta);
	Vector3 flight_point(float p_h) const;
};

} // namespace godot
