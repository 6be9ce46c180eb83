#pragma once

#include "kit/clips.h"
#include "kit/node_ref.h"

#include <godot_cpp/classes/audio_stream_player3d.hpp>
#include <godot_cpp/classes/audio_stream_wav.hpp>
#include <godot_cpp/classes/mesh_instance3d.hpp>
#include <godot_cpp/classes/node3d.hpp>
#include <godot_cpp/classes/ref.hpp>
#include <godot_cpp/core/class_db.hpp>
#include <godot_cpp/variant/vector3.hpp>

#include <random>
#include <vector>

namespace godot {

class SkyCycle;
class TerrainBuilder;

// Two wooden perches with an owl on each. On dry nights the owls turn their heads toward a near player,
// blink and sway, and hoot now and then; by day and in rain or snow they are gone.
class OwlPerch : public Node3D {
	GDCLASS(OwlPerch, Node3D)

public:
	struct Owl {
		NodeRef<Node3D> node;
		NodeRef<Node3D> head;
		NodeRef<MeshInstance3D> left_eye;
		NodeRef<MeshInstance3D> right_eye;
		Vector3 position;
		float blink_timer = 0.0f;
		float blink_phase = -1.0f;
		float hoot_timer = 0.0f;
		float head_yaw = 0.0f;
		float phase = 0.0f;
	};

	static constexpr uint32_t RNG_SEED = 20261111u;
	static constexpr int HOOT_FRAMES = 33075;
	static constexpr float WATCH_DISTANCE = 16.0f;
	static constexpr float HEARING_DISTANCE = 26.0f;
	static constexpr float HEAD_TURN_LIMIT = 0.95f;

	std::vector<Owl> owls;
	NodeRef<TerrainBuilder> terrain;
	NodeRef<Node3D> player;
	NodeRef<SkyCycle> sky;
	AudioStreamPlayer3D *voice = nullptr;
	Ref<AudioStreamWAV> hoot_stream;
	ClipJob hoot_job;
	float elapsed = 0.0f;
	std::mt19937 rng{ RNG_SEED };

	int get_owl_count() const { return static_cast<int>(owls.size()); }
	int get_visible_count() const;
	bool get_hoot_ready() const { return hoot_stream.is_valid(); }

	static ClipSamples synth_hoot();
	static Ref<AudioStreamWAV> make_hoot();

protected:
	static void _bind_methods();
	void _notification(int p_what);

private:
	void build_perch(float p_x, float p_z, int p_seed, int p_index);
	void step(float p_delta);
	void step_owl(Owl &r_owl, Node3D *p_node, const Vector3 &p_player, float p_delta);
};

} // namespace godot
