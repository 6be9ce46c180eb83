#pragma once

#include "interactables/interactable.h"
#include "kit/clips.h"

#include "kit/node_ref.h"

#include <godot_cpp/classes/audio_stream_player3d.hpp>
#include <godot_cpp/classes/audio_stream_wav.hpp>
#include <godot_cpp/classes/ref.hpp>
#include <godot_cpp/classes/standard_material3d.hpp>

#include <cstdint>

namespace godot {

class SkyCycle;

// A small bush with seven red berries, picked all at once; they come back after a while and swell to
// full size. The berries are laid out from the bush's position, so a bush looks the same on every run.
// White caps cover it in snow. The terrain scatters these, and the homestead has one of its own.
class BerryBush : public Interactable {
	GDCLASS(BerryBush, Interactable)

public:
	static constexpr int BERRY_COUNT = 7;
	static constexpr int PICK_FRAMES = 1984;
	static constexpr float REGROW_SECONDS = 45.0f;

	Node3D *berries = nullptr;
	Node3D *snow_caps = nullptr;
	Ref<StandardMaterial3D> snow_material;
	NodeRef<SkyCycle> sky;
	AudioStreamPlayer3D *voice = nullptr;
	Ref<AudioStreamWAV> pick_stream;
	ClipJob pick_job;
	// Above 0 while picked.
	float regrow_timer = 0.0f;
	float berry_grow = 1.0f;

	// The berries' generator seed for a bush standing at p_position.
	static uint32_t berry_seed(const Vector3 &p_position);
	static ClipSamples synth_pick();
	static Ref<AudioStreamWAV> make_pick_stream();

private:
	void build();
	void update_snow_caps();

protected:
	static void _bind_methods();
	void _notification(int p_what);

public:
	String get_prompt() const override;
	Vector3 get_interact_pos() const override;
	void interact(const Vector3 &p_player_pos) override;

	void _process(double p_delta) override;
};

} // namespace godot
