#pragma once

#include "interactables/interactable.h"
#include "node_ref.h"

#include <godot_cpp/classes/audio_stream_wav.hpp>
#include <godot_cpp/classes/ref.hpp>

namespace godot {

class AudioStreamPlayer3D;
class MeshInstance3D;
class SkyCycle;

// The bluebird box on its post; its two birds come and go between the perch and the nest hole.
class Birdhouse : public Interactable {
	GDCLASS(Birdhouse, Interactable)

public:
	Node3D *birds[2] = {};
	// Per bird its wing on the −x side, then its wing on the +x side.
	MeshInstance3D *wings[2][2] = {};
	NodeRef<Node3D> player;
	NodeRef<SkyCycle> sky;
	AudioStreamPlayer3D *chirp_voice = nullptr;
	Ref<AudioStreamWAV> chirp_sound;
	float time = 0.0f;
	// Staggered so the two birds never start out in step.
	float bird_timer[2] = { 2.0f, 5.0f };
	bool bird_inside[2] = { false, false };
	int birds_visible = 0;
	int peeks = 0;

protected:
	static void _bind_methods();

public:
	int get_birds_visible() const;
	int get_peeks() const;
};

} // namespace godot
