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

// A feeder on a post with two small birds on its tray: they peck while the player keeps away, burst
// off when the player comes close and glide back once they have gone. Snow settles on the tray and
// drifts at the foot of the post.
class BirdFeeder : public Node3D {
	GDCLASS(BirdFeeder, Node3D)

public:
	enum State {
		STATE_PERCHED = 0,
		STATE_FLEEING = 1,
		STATE_AWAY = 2,
		STATE_RETURNING = 3,
	};

	struct FeederBird {
		NodeRef<Node3D> node;
		NodeRef<Node3D> head;
		NodeRef<Node3D> wing_a;
		NodeRef<Node3D> wing_b;
		Vector3 perch;
		float phase = 0.0f;
		float peck_time = 0.0f;
		float timer = 0.0f;
		int32_t state = STATE_PERCHED;
		float flight_time = 0.0f;
		Vector3 flight_from;
		Vector3 flight_to;
	};

	static constexpr uint32_t RNG_SEED = 20261201u;
	static constexpr uint32_t CHIRP_SEED = 33311u;
	static constexpr int CHIRP_FRAMES = 6174;
	static constexpr float FLEE_DISTANCE = 4.0f;
	static constexpr float RETURN_DISTANCE = 5.5f;

	std::vector<FeederBird> birds;
	MeshInstance3D *snow_cap = nullptr;
	Node3D *snow_drifts = nullptr;
	AudioStreamPlayer3D *chirp_voice = nullptr;
	Ref<AudioStreamWAV> chirp;
	ClipJob chirp_job;
	NodeRef<SkyCycle> sky;
	NodeRef<Node3D> player;
	float time = 0.0f;
	float chirp_timer = 4.0f;
	std::mt19937 rng{ RNG_SEED };

	int get_bird_count() const { return static_cast<int>(birds.size()); }
	int get_perched_count() const;
	bool get_chirp_ready() const { return chirp.is_valid(); }
	bool get_snow_cap_visible() const { return snow_cap && snow_cap->is_visible(); }

	static ClipSamples synth_chirp();
	static Ref<AudioStreamWAV> make_chirp();

protected:
	static void _bind_methods();
	void _notification(int p_what);

private:
	void build();
	void add_bird(int p_index, const Vector3 &p_perch, uint32_t p_seed, float p_yaw);
	void step(float p_delta);
	void step_bird(FeederBird &r_bird, Node3D *p_node, const Vector3 &p_player, float p_delta);
	// One frame of a flight over p_duration with an arc of p_arc; true once it has landed.
	bool fly(FeederBird &r_bird, Node3D *p_node, float p_duration, float p_arc, float p_delta);
};

} // namespace godot
