#pragma once

#include "interactables/interactable.h"
#include "kit/clips.h"
#include "kit/node_ref.h"

#include <godot_cpp/classes/audio_stream_wav.hpp>
#include <godot_cpp/classes/ref.hpp>
#include <godot_cpp/classes/shader.hpp>
#include <godot_cpp/core/class_db.hpp>

#include <cstdint>

namespace godot {

class AudioStreamPlayer3D;
class CPUParticles3D;
class MeshInstance3D;
class SkyCycle;

// A scarecrow in a straw hat with two crows circling it. The player sets the hat straight, or knocks it
// crooked again.
class Scarecrow : public Interactable {
	GDCLASS(Scarecrow, Interactable)

public:
	static constexpr int CAW_FRAMES = 9261;
	static constexpr uint32_t CAW_SEED = 6120;
	// The hat's tilt when it is knocked crooked; it starts at 0.22.
	static constexpr float HAT_KNOCKED = 0.24f;

	Node3D *upper = nullptr;
	Node3D *hat = nullptr;
	MeshInstance3D *sleeve_ends[2] = {};
	Node3D *crows[2] = {};
	// Left and right wing of each crow.
	MeshInstance3D *crow_wings[2][2] = {};
	CPUParticles3D *straw_bits = nullptr;
	AudioStreamPlayer3D *caw_player = nullptr;
	Ref<AudioStreamWAV> caw_stream;
	ClipJob caw_job;
	NodeRef<SkyCycle> sky;
	float anim_time = 0.0f;
	// Far enough in the past that the first caw check is free to fire.
	float last_caw_time = -10.0f;
	float caw_interval = 5.0f;
	int adjust_count = 0;
	int crows_visible = 0;
	float crow_angle = 0.0f;

	String get_prompt() const override;
	Vector3 get_interact_pos() const override;
	float get_interact_distance() const override { return 2.6f; }
	bool requires_line_of_sight() const override { return false; }
	void interact(const Vector3 &p_player_pos) override;

	int get_adjust_count() const { return adjust_count; }
	int get_crows_visible() const { return crows_visible; }
	float get_hat_tilt() const;
	float get_crow_angle() const { return crow_angle; }

	// Seconds from one caw to the next after p_adjust_count presses: 5 + ((7919·count + 13) mod 3000) / 1000.
	static float caw_interval_for(int p_adjust_count);
	static float caw_pitch_for(int p_adjust_count);
	// A rough caw gliding from 760 Hz down to 500 Hz over 0.42 s.
	static ClipSamples synth_caw();
	static Ref<AudioStreamWAV> make_caw_sound();

protected:
	static void _bind_methods();
	void _notification(int p_what);

private:
	void build();
	Node3D *add_crow(const Ref<Shader> &p_shader, int p_index);
	void process_frame(float p_delta);
};

} // namespace godot
