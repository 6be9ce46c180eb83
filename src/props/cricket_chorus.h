#pragma once

#include "node_ref.h"

#include <godot_cpp/classes/audio_stream_wav.hpp>
#include <godot_cpp/classes/node3d.hpp>
#include <godot_cpp/classes/ref.hpp>

namespace godot {

class AudioStreamPlayer3D;
class SkyCycle;

// Three crickets that chirp by night and hush when the player comes close.
class CricketChorus : public Node3D {
	GDCLASS(CricketChorus, Node3D)

public:
	static constexpr int VOICE_COUNT = 3;

	AudioStreamPlayer3D *voices[VOICE_COUNT] = {};
	// Shared by the three voices.
	Ref<AudioStreamWAV> chirp_stream;
	// Staggered so the first chirps do not sound together.
	float chirp_timers[VOICE_COUNT] = { 1.0f, 2.5f, 4.0f };
	NodeRef<Node3D> player;
	NodeRef<SkyCycle> sky;
	bool night = false;
	bool hushed = false;
	int chirps = 0;

protected:
	static void _bind_methods();

public:
	bool get_night() const;
	bool get_hushed() const;
	int get_chirps() const;
};

} // namespace godot
