#pragma once

#include "interactables/interactable.h"
#include "kit/clips.h"
#include "kit/node_ref.h"
#include "kit/seat.h"

#include <godot_cpp/classes/audio_stream_wav.hpp>
#include <godot_cpp/classes/ref.hpp>
#include <godot_cpp/classes/standard_material3d.hpp>
#include <godot_cpp/variant/string.hpp>
#include <godot_cpp/variant/vector3.hpp>

namespace godot {

class AudioStreamPlayer3D;
class MeshInstance3D;
class Player;
class SkyCycle;

// A wooden swing on two A-frames. Riding it takes hold of the player's seat fields every frame, pumps the
// swing higher over the first seconds and creaks now and then; a fresh press of E lets the player off.
class SwingSet : public Interactable {
	GDCLASS(SwingSet, Interactable)

public:
	static constexpr int GLOW_COUNT = 6;
	static constexpr int CREAK_FRAMES = 9922;
	// The rider always faces a quarter turn in world space, whatever the swing's own rotation.
	static constexpr float SEAT_YAW = 1.57079632679f;

	SeatHold<Player> seat;
	Node3D *pivot = nullptr;
	float angle = 0.0f;
	float angular_velocity = 0.0f;
	float pump_phase = 0.0f;
	float pump_amplitude = 0.12f;
	float creak_timer = 1.6f;
	AudioStreamPlayer3D *creak_player = nullptr;
	Ref<AudioStreamWAV> creak_stream;
	ClipJob creak_job;
	NodeRef<SkyCycle> sky;
	MeshInstance3D *glows[GLOW_COUNT] = {};
	Ref<StandardMaterial3D> glow_material;
	float clock = 0.0f;

	// The creak clip, the same on every run.
	static ClipSamples synth_creak();
	static Ref<AudioStreamWAV> make_creak_clip();

private:
	void _build();
	void _build_glows();
	void _update_glows();
	Vector3 _seat_point() const;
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

	float get_angle() const { return angle; }
	bool is_ridden() const { return seat.get() != nullptr; }
	bool is_creak_ready() const { return creak_stream.is_valid(); }
	int get_glow_visible_count() const;

	// One frame of the swing.
	void advance(float p_dt);
};

} // namespace godot
