#pragma once

#include "kit/clips.h"
#include "kit/node_ref.h"

#include <godot_cpp/classes/audio_stream_player3d.hpp>
#include <godot_cpp/classes/audio_stream_wav.hpp>
#include <godot_cpp/classes/node3d.hpp>
#include <godot_cpp/classes/ref.hpp>
#include <godot_cpp/variant/vector3.hpp>

#include <cstdint>
#include <random>

namespace godot {

class SkyCycle;

// A dead snag with a woodpecker on its side. By day in dry weather the bird drums now and then, and a
// burst heard within 26 m counts as hearing a woodpecker; a player within 6 m sends it off in an arc, and it
// comes back after a while once the player keeps away. At night and in rain or snow the perched bird is
// hidden and silent.
class Woodpecker : public Node3D {
	GDCLASS(Woodpecker, Node3D)

public:
	enum State {
		STATE_PERCHED = 0,
		STATE_FLYING_OFF = 1,
		STATE_AWAY = 2,
	};

	static constexpr uint32_t WOODPECKER_SEED = 20270105;
	static constexpr int KNOCK_FRAMES = 13671;
	static constexpr float HEARD_DISTANCE = 26.0f;
	static constexpr float FLIGHT_DISTANCE = 6.0f;
	static constexpr float RETURN_DISTANCE = 8.0f;
	// The perch on the snag's +X side, in the node's space.
	static constexpr float PERCH_X = 0.3f;
	static constexpr float PERCH_Y = 1.55f;

	Node3D *bird = nullptr;
	Node3D *head = nullptr;
	NodeRef<SkyCycle> sky;
	NodeRef<Node3D> player;
	AudioStreamPlayer3D *voice = nullptr;
	Ref<AudioStreamWAV> knock_stream;
	ClipJob knock_job;
	// The foot of the snag.
	Vector3 home;
	float elapsed = 0.0f;
	float peck_timer = 0.0f;
	float knock_timer = 2.0f;
	float move_timer = 0.0f;
	float move_duration = 1.6f;
	float away_timer = 0.0f;
	Vector3 flight_from;
	Vector3 flight_to;
	int state = STATE_PERCHED;
	std::mt19937 rng{ WOODPECKER_SEED };

	static ClipSamples synth_knock();
	static Ref<AudioStreamWAV> make_knock_stream();

private:
	void _build_body();
	bool _is_active() const;
	void _perched(float p_dt, bool p_active, const Vector3 &p_player);
	void _burst(const Vector3 &p_player);
	void _start_flight(const Vector3 &p_player);

protected:
	static void _bind_methods();
	void _notification(int p_what);

public:
	// One frame of the woodpecker's life.
	void advance(float p_dt);

	bool is_perched() const { return state == STATE_PERCHED; }
	bool get_knock_ready() const { return knock_stream.is_valid(); }
	float get_peck_offset() const { return bird ? bird->get_position().x : 0.0f; }
};

} // namespace godot
