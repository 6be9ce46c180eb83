#pragma once

#include "interactables/interactable.h"

#include <godot_cpp/classes/audio_stream_wav.hpp>
#include <godot_cpp/classes/ref.hpp>

namespace godot {

class AudioStreamPlayer3D;
class CPUParticles3D;

// The guitar leaning by the campfire: one press starts its tune, the next stops it.
class CampGuitar : public Interactable {
	GDCLASS(CampGuitar, Interactable)

public:
	Node3D *strings = nullptr;
	CPUParticles3D *note_motes = nullptr;
	AudioStreamPlayer3D *voice = nullptr;
	Ref<AudioStreamWAV> tune_stream;
	bool playing = false;
	int times = 0;
	float time = 0.0f;

protected:
	static void _bind_methods();

public:
	bool get_playing() const;
	int get_times() const;
	bool get_tune_ready() const;
};

} // namespace godot
