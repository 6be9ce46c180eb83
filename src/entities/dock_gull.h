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

// A gull on its post at the lake dock: it bobs and calls in calm daylight, flies off in a high arc
// when the player comes close, and lands back once it is calm and the player has gone.
class DockGull : public Node3D {
	GDCLASS(DockGull, Node3D)

public:
	enum State {
		STATE_PERCHED = 0,
		STATE_FLYING = 1,
		STATE_AWAY = 2,
	};

	static constexpr uint32_t RNG_SEED = 20261220u;
	static constexpr int CALL_FRAMES = 17640;
	static constexpr float STARTLE_DISTANCE = 5.0f;
	static constexpr float RETURN_DISTANCE = 8.0f;

	Node3D *model = nullptr;
	Node3D *wing_l = nullptr;
	Node3D *wing_r = nullptr;
	NodeRef<SkyCycle> sky;
	NodeRef<Node3D> player;
	AudioStreamPlayer3D *voice = nullptr;
	Ref<AudioStreamWAV> call;
	ClipJob call_job;
	Vector3 perch;
	float time = 0.0f;
	float call_timer = 4.0f;
	float flight_time = 0.0f;
	float flight_duration = 2.0f;
	float away_timer = 0.0f;
	Vector3 flight_from;
	Vector3 flight_to;
	int32_t state = STATE_PERCHED;
	std::mt19937 rng{ RNG_SEED };

	bool is_perched() const { return state == STATE_PERCHED; }
	bool is_flying() const { return state == STATE_FLYING; }
	bool is_call_ready() const { return call.is_valid(); }

	static ClipSamples synth_call();
	static Ref<AudioStreamWAV> make_call();

protected:
	static void _bind_methods();
	void _notification(int p_what);

private:
	void build_body();
	void step(float p_delta);
	void take_off(const Vector3 &p_player);
	void play_call(float p_pitch, float p_volume_db);
};

} // namespace godot
