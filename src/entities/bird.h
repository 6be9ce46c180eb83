#pragma once

#include "kit/node_ref.h"

#include <godot_cpp/classes/audio_stream_player3d.hpp>
#include <godot_cpp/classes/audio_stream_wav.hpp>
#include <godot_cpp/classes/node3d.hpp>
#include <godot_cpp/classes/ref.hpp>
#include <godot_cpp/core/class_db.hpp>
#include <godot_cpp/variant/vector3.hpp>

#include <random>

namespace godot {

// A songbird circling the spot where the scene puts it, bobbing and flapping, chirping now and then by
// day. Dusk widens and lifts its circle, rain and snow press it lower, and at full night it is gone.
class Bird : public Node3D {
	GDCLASS(Bird, Node3D)

public:
	// Every bird chirps from the same sequence.
	static constexpr uint32_t CHIRP_SEED = 2026u;
	static constexpr int CHIRP_COUNT = 3;

	Node3D *wing_l = nullptr;
	Node3D *wing_r = nullptr;
	NodeRef<Node> sky;
	float night = 0.0f;
	Vector3 center;
	Vector3 last_position;
	float angle = 0.0f;
	float time = 0.0f;
	float radius = 10.0f;
	float angular_speed = 0.35f;
	float flap_speed = 8.0f;
	bool first_frame = true;
	AudioStreamPlayer3D *voice = nullptr;
	Ref<AudioStreamWAV> chirps[CHIRP_COUNT];
	std::mt19937 rng{ CHIRP_SEED };
	float chirp_timer = 5.0f;

	// The seed of the circle of a bird placed at p_position.
	static uint32_t circle_seed(const Vector3 &p_position);
	static Ref<AudioStreamWAV> make_chirp(int p_index);

protected:
	static void _bind_methods();
	void _notification(int p_what);

private:
	void build_body();
	void step(float p_delta);
};

} // namespace godot
