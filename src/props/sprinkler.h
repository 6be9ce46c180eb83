#pragma once

#include "interactables/interactable.h"

#include <godot_cpp/classes/audio_stream_wav.hpp>
#include <godot_cpp/classes/ref.hpp>

namespace godot {

class AudioStreamPlayer3D;
class CPUParticles3D;

// A garden sprinkler the player switches on; it turns and sprays for a while, then stops by itself.
class Sprinkler : public Interactable {
	GDCLASS(Sprinkler, Interactable)

public:
	Node3D *head = nullptr;
	CPUParticles3D *spray = nullptr;
	AudioStreamPlayer3D *spray_voice = nullptr;
	Ref<AudioStreamWAV> spray_stream;
	bool on = false;
	float run_time = 0.0f;
	int uses = 0;

	bool get_on() const { return on; }
	int get_uses() const { return uses; }

protected:
	static void _bind_methods();
};

} // namespace godot
