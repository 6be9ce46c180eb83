#pragma once

#include "interactables/interactable.h"
#include "node_ref.h"

#include <godot_cpp/classes/audio_stream_wav.hpp>
#include <godot_cpp/classes/ref.hpp>
#include <godot_cpp/variant/vector3.hpp>

namespace godot {

class AudioStreamPlayer3D;
class MeshInstance3D;

// One hen of the coop.
struct ChickenState {
	Node3D *node = nullptr;
	Node3D *head = nullptr;
	MeshInstance3D *wing_left = nullptr;
	MeshInstance3D *wing_right = nullptr;
	// In the coop's frame; y stays 0.
	Vector3 position;
	// The hen walks along (sin heading, 0, cos heading), and its node's yaw is the heading.
	float heading = 0.0f;
	float state_timer = 0.0f;
	// 0 wander, 1 peck, 2 flee.
	int state = 0;
	// Above 0 while the hen is scared.
	float flee_timer = 0.0f;
	// Offset of all the hen's oscillations.
	float phase = 0.0f;
};

// The chicken coop with three hens and a nest where an egg waits to be collected.
class ChickenCoop : public Interactable {
	GDCLASS(ChickenCoop, Interactable)

public:
	static constexpr int CHICKEN_COUNT = 3;

	ChickenState chickens[CHICKEN_COUNT];
	Node3D *egg_node = nullptr;
	AudioStreamPlayer3D *cluck_voice = nullptr;
	Ref<AudioStreamWAV> cluck_sound;
	NodeRef<Node3D> player;
	float time = 0.0f;
	// Time since the nest was emptied.
	float egg_timer = 0.0f;
	// The value of time after which the next ambient cluck sounds.
	float next_cluck = 6.0f;
	// An egg waits in the nest from the start.
	bool egg_ready = true;
	int egg_count = 0;
	int scared_count = 0;

protected:
	static void _bind_methods();

public:
	int get_chicken_count() const;
	bool get_egg_ready() const;
	int get_egg_count() const;
	int get_scared_count() const;
};

} // namespace godot
