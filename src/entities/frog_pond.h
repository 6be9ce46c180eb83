#pragma once

#include "kit/clips.h"
#include "kit/node_ref.h"

#include <godot_cpp/classes/audio_stream_player3d.hpp>
#include <godot_cpp/classes/audio_stream_wav.hpp>
#include <godot_cpp/classes/mesh_instance3d.hpp>
#include <godot_cpp/classes/node3d.hpp>
#include <godot_cpp/classes/ref.hpp>
#include <godot_cpp/classes/standard_material3d.hpp>
#include <godot_cpp/core/class_db.hpp>
#include <godot_cpp/variant/vector3.hpp>

#include <random>
#include <vector>

namespace godot {

// Three frogs sitting along the home lake just above the water. They breathe and croak, and a near
// player makes one leap away into the lake with a plop and a ripple, to come back to its spot later.
class FrogPond : public Node3D {
	GDCLASS(FrogPond, Node3D)

public:
	struct Frog {
		NodeRef<Node3D> node;
		Vector3 home;
		bool submerged = false;
		bool leaping = false;
		float leap_time = 0.0f;
		float leap_duration = 0.55f;
		Vector3 leap_start;
		Vector3 leap_target;
		float dive_timer = 0.0f;
		float phase = 0.0f;
	};

	static constexpr uint32_t SHARED_SEED = 919191u;
	static constexpr uint32_t CROAK_SEED = 818181u;
	static constexpr uint32_t PLOP_SEED = 282828u;
	static constexpr int CROAK_FRAMES = 9261;
	static constexpr int PLOP_FRAMES = 4851;
	static constexpr float LEAP_DISTANCE = 4.5f;
	static constexpr float DIVE_TIME = 10.0f;

	std::vector<Frog> frogs;
	float water_y = -0.55f;
	float pond_time = 0.0f;
	NodeRef<Node3D> player;
	AudioStreamPlayer3D *voice = nullptr;
	Ref<AudioStreamWAV> croak_stream;
	ClipJob croak_job;
	Ref<AudioStreamWAV> plop_stream;
	ClipJob plop_job;
	MeshInstance3D *ring = nullptr;
	Ref<StandardMaterial3D> ring_material;
	float ring_age = 0.0f;
	float ring_duration = 0.6f;
	bool ring_active = false;
	float croak_timer = 3.0f;

	// The croaks, their pitches and intervals and the leaps of every pond come from this one sequence.
	static std::mt19937 &shared_generator();
	static ClipSamples synth_croak();
	static Ref<AudioStreamWAV> make_croak();
	static ClipSamples synth_plop();
	static Ref<AudioStreamWAV> make_plop();

protected:
	static void _bind_methods();
	void _notification(int p_what);

private:
	void build_frog(int p_index, const Vector3 &p_home);
	void build_ring();
	void step(float p_delta);
	void step_frog(Frog &r_frog, Node3D *p_node, const Vector3 &p_player, float p_delta);
	void start_leap(Frog &r_frog, Node3D *p_node, const Vector3 &p_player);
	void land(Frog &r_frog, Node3D *p_node);
	void croak();
};

} // namespace godot
