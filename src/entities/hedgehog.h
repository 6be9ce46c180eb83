#pragma once

#include "kit/clips.h"
#include "kit/node_ref.h"

#include <godot_cpp/classes/audio_stream_player3d.hpp>
#include <godot_cpp/classes/audio_stream_wav.hpp>
#include <godot_cpp/classes/node3d.hpp>
#include <godot_cpp/classes/ref.hpp>
#include <godot_cpp/core/class_db.hpp>
#include <godot_cpp/variant/vector3.hpp>

#include <random>

namespace godot {

class SkyCycle;

// A hedgehog that comes out on dry nights and shuffles about its home, sniffing and snuffling; when the
// player comes close it huffs and curls into a ball until they have gone again.
class Hedgehog : public Node3D {
	GDCLASS(Hedgehog, Node3D)

public:
	enum State {
		STATE_ROAMING = 0,
		STATE_CURLED = 1,
	};

	static constexpr uint32_t RNG_SEED = 20270505u;
	static constexpr int SNUFFLE_FRAMES = 9261;

	Node3D *model = nullptr;
	Node3D *head = nullptr;
	Node3D *feet[4] = {};
	NodeRef<SkyCycle> sky;
	NodeRef<Node3D> player;
	AudioStreamPlayer3D *voice = nullptr;
	Ref<AudioStreamWAV> snuffle_stream;
	ClipJob snuffle_job;
	Vector3 home;
	Vector3 move_from;
	Vector3 target;
	float elapsed = 0.0f;
	float wander_timer = 2.0f;
	Vector3 last_print_pos;
	float curl_timer = 0.0f;
	float snuffle_timer = 3.0f;
	int state = STATE_ROAMING;
	std::mt19937 rng{ RNG_SEED };

	bool is_showing() const;
	Vector3 get_home() const { return home; }
	bool is_curled() const { return state == STATE_CURLED; }
	int get_state_value() const { return state; }
	bool get_snuffle_ready() const { return snuffle_stream.is_valid(); }
	bool get_snuffle_playing() const;

	// The two-puff snuffle, built once at READY.
	static ClipSamples synth_snuffle();
	static Ref<AudioStreamWAV> make_snuffle();

protected:
	static void _bind_methods();
	void _notification(int p_what);

private:
	void build_body();
	void step(float p_delta);
	void draw_target();
	void set_feet_visible(bool p_visible);
	void play_voice(float p_pitch, float p_volume_db);
};

} // namespace godot
