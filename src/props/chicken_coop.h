#pragma once

#include "interactables/interactable.h"
#include "kit/clips.h"
#include "kit/node_ref.h"

#include <godot_cpp/classes/audio_stream_wav.hpp>
#include <godot_cpp/classes/ref.hpp>
#include <godot_cpp/variant/vector3.hpp>

#include <cstdint>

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

// The chicken coop with three hens and a nest where an egg waits to be collected. The hens wander, peck,
// scatter from the player and drift back home; a new egg lies in the nest 18 s after the last was taken.
class ChickenCoop : public Interactable {
	GDCLASS(ChickenCoop, Interactable)

public:
	static constexpr int CHICKEN_COUNT = 3;
	enum HenState {
		WANDER = 0,
		PECK = 1,
		FLEE = 2,
	};
	static constexpr float EGG_SECONDS = 18.0f;
	static constexpr float SCARE_RANGE = 1.8f;
	static constexpr float FLEE_SECONDS = 2.2f;
	static constexpr uint32_t CLUCK_SEED = 7311u;
	static constexpr int CLUCK_FRAMES = 6615;

	ChickenState chickens[CHICKEN_COUNT];
	Node3D *egg_node = nullptr;
	AudioStreamPlayer3D *cluck_voice = nullptr;
	Ref<AudioStreamWAV> cluck_sound;
	ClipJob cluck_job;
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

	String get_prompt() const override;
	Vector3 get_interact_pos() const override;
	float get_interact_distance() const override { return 2.6f; }
	bool requires_line_of_sight() const override { return false; }
	void interact(const Vector3 &p_player_pos) override;

	int get_chicken_count() const;
	bool get_egg_ready() const;
	int get_egg_count() const;
	int get_scared_count() const;

	// Where hen p_index starts and keeps coming back to, in the coop's frame.
	static Vector3 home_of(int p_index);
	static ClipSamples synth_cluck();
	static Ref<AudioStreamWAV> make_cluck_sound();

protected:
	static void _bind_methods();
	void _notification(int p_what);

private:
	void build();
	void process_frame(float p_delta);
	void update_chicken(int p_index, const Vector3 &p_player, float p_delta);
	void cluck(float p_pitch);
};

} // namespace godot
