#pragma once

#include "interactables/interactable.h"
#include "kit/clips.h"

#include <godot_cpp/classes/audio_stream_wav.hpp>
#include <godot_cpp/classes/ref.hpp>
#include <godot_cpp/core/class_db.hpp>

#include <cstdint>

namespace godot {

class AudioStreamPlayer3D;
class CPUParticles3D;

// A garden sprinkler the player switches on; it turns and sprays for a while, then stops by itself.
class Sprinkler : public Interactable {
	GDCLASS(Sprinkler, Interactable)

public:
	static constexpr int SPRAY_FRAMES = 44100;
	static constexpr uint32_t SPRAY_SEED = 4411;
	static constexpr float RUN_TIME = 22.0f;
	static constexpr float HEAD_TURN_RATE = 2.2f;

	Node3D *head = nullptr;
	CPUParticles3D *spray = nullptr;
	AudioStreamPlayer3D *spray_voice = nullptr;
	Ref<AudioStreamWAV> spray_stream;
	ClipJob spray_job;
	bool on = false;
	float run_time = 0.0f;
	int uses = 0;

	String get_prompt() const override;
	Vector3 get_interact_pos() const override;
	float get_interact_distance() const override { return 2.2f; }
	bool requires_line_of_sight() const override { return false; }
	void interact(const Vector3 &p_player_pos) override;

	bool get_on() const { return on; }
	int get_uses() const { return uses; }

	// Two seconds of hiss (noise less its low-passed part) swelling about twice a second, looping whole.
	static ClipSamples synth_spray();
	static Ref<AudioStreamWAV> make_spray_sound();

protected:
	static void _bind_methods();
	void _notification(int p_what);

private:
	void build();
	void process_frame(float p_delta);
	void switch_spray();
};

} // namespace godot
