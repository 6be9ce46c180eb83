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

// One deer on its meadow: it grazes, wanders a few metres now and then and leaves hoof prints; a player
// within 14 m counts as seeing it, one within 7 m makes it snort and bolt, and after a flight it walks
// back home once the player has gone. At night and in rain or snow it is hidden and stands still.
class DeerMeadow : public Node3D {
	GDCLASS(DeerMeadow, Node3D)

public:
	enum State {
		STATE_IDLE = 0,
		STATE_WALKING = 1,
		STATE_FLEEING = 2,
	};

	static constexpr uint32_t DEER_SEED = 20270202;
	static constexpr int SNORT_FRAMES = 9922;
	static constexpr float SEEN_DISTANCE = 14.0f;
	static constexpr float FLIGHT_DISTANCE = 7.0f;
	static constexpr float FLIGHT_LENGTH = 22.0f;
	static constexpr float FLIGHT_DURATION = 2.2f;
	static constexpr float HOME_CHECK_DELAY = 8.0f;
	static constexpr float HOME_CLEAR_DISTANCE = 12.0f;

	Node3D *model = nullptr;
	Node3D *head = nullptr;
	Node3D *legs[4] = {};
	NodeRef<SkyCycle> sky;
	NodeRef<Node3D> player;
	AudioStreamPlayer3D *voice = nullptr;
	Ref<AudioStreamWAV> snort_stream;
	ClipJob snort_job;
	Vector3 home;
	Vector3 move_from;
	Vector3 move_to;
	float elapsed = 0.0f;
	float move_timer = 0.0f;
	float idle_timer = 2.0f;
	float move_duration = 3.0f;
	// Counts down after a flight to the one walk-home test; inactive at 0 or less.
	float home_check_timer = 0.0f;
	int state = STATE_IDLE;
	// Set by the walk home and kept through a flight that interrupts it, so the next wander centres on home.
	bool returning_home = false;
	// Starts at the world origin, so a walk's first prints come at once.
	Vector3 last_print_pos;
	std::mt19937 rng{ DEER_SEED };

	static ClipSamples synth_snort();
	static Ref<AudioStreamWAV> make_snort_stream();

private:
	void _build_body();
	// One frame of a walk or a flight; true when it has arrived.
	bool _advance_move(float p_dt, bool p_fleeing);
	void _pick_wander_target();
	void _start_flight(const Vector3 &p_from);
	void _start_walk_home();

protected:
	static void _bind_methods();
	void _notification(int p_what);

public:
	// One frame of the deer's life.
	void advance(float p_dt);

	int get_state() const { return state; }
	bool is_fleeing() const { return state == STATE_FLEEING; }
	bool get_snort_ready() const { return snort_stream.is_valid(); }
	float get_distance_from_home() const;
};

} // namespace godot
