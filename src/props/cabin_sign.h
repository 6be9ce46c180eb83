#pragma once

#include "interactables/interactable.h"
#include "node_ref.h"

#include <godot_cpp/classes/audio_stream_wav.hpp>
#include <godot_cpp/classes/ref.hpp>

namespace godot {

class AudioStreamPlayer3D;
class MeshInstance3D;
class SkyCycle;

// The name board by the cabin with its door knocker.
class CabinSign : public Interactable {
	GDCLASS(CabinSign, Interactable)

public:
	Node3D *knocker = nullptr;
	MeshInstance3D *snow_cap = nullptr;
	AudioStreamPlayer3D *knock_player = nullptr;
	Ref<AudioStreamWAV> knock_sound;
	NodeRef<SkyCycle> sky;
	// Time left of the knocker's swing.
	float knock_timer = 0.0f;
	float time = 0.0f;
	int knocks = 0;

protected:
	static void _bind_methods();

public:
	int get_knocks() const;
	bool is_knocking() const;
};

} // namespace godot
