#pragma once

#include "kit/clips.h"
#include "kit/node_ref.h"

#include <godot_cpp/classes/audio_stream_wav.hpp>
#include <godot_cpp/classes/node3d.hpp>
#include <godot_cpp/classes/ref.hpp>

namespace godot {

class AudioStreamPlayer3D;
class SkyCycle;

// Three crickets hidden in the grass that chirp by night, each on its own rhythm and pitch. They fall
// silent by day, in snow and while the player stands close. The player and the sky are found by name
// anywhere in the scene, so the chorus can stand anywhere.
class CricketChorus : public Node3D {
	GDCLASS(CricketChorus, Node3D)

public:
	static constexpr int VOICE_COUNT = 3;
	static constexpr int CHIRP_FRAMES = 3969;
	static constexpr float HUSH_DISTANCE = 2.6f;

	AudioStreamPlayer3D *voices[VOICE_COUNT] = {};
	// Shared by the three voices.
	Ref<AudioStreamWAV> chirp_stream;
	ClipJob chirp_job;
	// Staggered so the first chirps do not sound together. They run on while the chorus is silent, so a
	// voice whose time ran out chirps in the first frame it may sing again.
	float chirp_timers[VOICE_COUNT] = { 1.0f, 2.5f, 4.0f };
	NodeRef<Node3D> player;
	NodeRef<SkyCycle> sky;
	bool night = false;
	bool hushed = false;
	int chirps = 0;

	// Three sharp pulses of a wobbling 4.2 kHz tone with a little noise, 0.18 s.
	static ClipSamples synth_chirp();
	static Ref<AudioStreamWAV> make_chirp_stream();

protected:
	static void _bind_methods();
	void _notification(int p_what);

private:
	void build();
	void process_frame(float p_delta);

public:
	bool get_night() const;
	bool get_hushed() const;
	int get_chirps() const;
};

} // namespace godot
