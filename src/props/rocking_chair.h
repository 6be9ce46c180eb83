#pragma once

#include "interactables/interactable.h"
#include "kit/clips.h"
#include "kit/seat.h"

#include <godot_cpp/classes/audio_stream_wav.hpp>
#include <godot_cpp/classes/ref.hpp>
#include <godot_cpp/variant/string.hpp>
#include <godot_cpp/variant/vector3.hpp>

namespace godot {

class AudioStreamPlayer3D;
class Player;

// A wooden rocking chair. The seated player rocks with it, the chair rewriting the player's seat fields
// every frame, and hears a creak now and then; a fresh press of E stands the player up in front of it.
class RockingChair : public Interactable {
	GDCLASS(RockingChair, Interactable)

public:
	static constexpr int CREAK_FRAMES = 8820;

	SeatHold<Player> seat;
	Node3D *rocker = nullptr;
	float angle = 0.0f;
	float rock_time = 0.0f;
	float creak_timer = 2.0f;
	AudioStreamPlayer3D *creak_player = nullptr;
	Ref<AudioStreamWAV> creak_stream;
	ClipJob creak_job;

	// The creak clip, the same on every run.
	static ClipSamples synth_creak();
	static Ref<AudioStreamWAV> make_creak_clip();

private:
	void _build();
	void _apply_seat_pose() const;
	void _stand_up();

protected:
	static void _bind_methods();
	void _notification(int p_what);

public:
	String get_prompt() const override;
	Vector3 get_interact_pos() const override;
	float get_interact_distance() const override;
	bool requires_line_of_sight() const override;
	void interact(const Vector3 &p_player_pos) override;

	bool is_ridden() const { return seat.get() != nullptr; }
	float get_angle() const { return angle; }
	bool get_creak_ready() const { return creak_stream.is_valid(); }

	// One frame of the chair.
	void advance(float p_dt);
};

} // namespace godot
