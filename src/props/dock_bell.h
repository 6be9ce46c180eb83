#pragma once

#include "interactables/interactable.h"
#include "kit/clips.h"

#include <godot_cpp/classes/audio_stream_wav.hpp>
#include <godot_cpp/classes/ref.hpp>

namespace godot {

class AudioStreamPlayer3D;

// A brass bell on a post by the water: each press rings it and sets it swinging for a while.
class DockBell : public Interactable {
	GDCLASS(DockBell, Interactable)

public:
	// The swing outlasts the 2.2 s tone by a fifth of a second.
	static constexpr float SWING_SECONDS = 2.4f;
	static constexpr int TONE_FRAMES = 48510;

	Node3D *bell_pivot = nullptr;
	AudioStreamPlayer3D *bell_player = nullptr;
	Ref<AudioStreamWAV> bell_stream;
	ClipJob bell_job;
	float ring_time = 0.0f;
	int rings = 0;

	// The bell's tone: four partials, each dying away at its own rate, under a 5 ms attack.
	static ClipSamples synth_bell_tone();
	static Ref<AudioStreamWAV> make_bell_tone();

	String get_prompt() const override;
	Vector3 get_interact_pos() const override;
	float get_interact_distance() const override { return 2.2f; }
	bool requires_line_of_sight() const override { return false; }
	void interact(const Vector3 &p_player_pos) override;

	int get_rings() const { return rings; }
	bool get_ringing() const { return ring_time > 0.0f; }

protected:
	static void _bind_methods();
	void _notification(int p_what);

private:
	void build();
	void process_frame(float p_delta);
};

} // namespace godot
