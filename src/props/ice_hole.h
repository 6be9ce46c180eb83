#pragma once

#include "kit/clips.h"

#include <godot_cpp/classes/audio_stream_wav.hpp>
#include <godot_cpp/classes/node3d.hpp>
#include <godot_cpp/classes/ref.hpp>
#include <godot_cpp/classes/standard_material3d.hpp>

#include <cstdint>
#include <vector>

namespace godot {

class AudioStreamPlayer3D;
class CPUParticles3D;
class MeshInstance3D;
class SkyCycle;

// The winter fishing hole in the frozen lake: dark water in a rim of ice shards, three fish shadows
// circling below, mist, a spreading ripple and now and then a groan of the ice with two cracks flashing
// across it. It shows only in deep snow, fading in and out; the fishing system writes `fishing` every
// frame while its line is in the hole, and the shadows then gather under the line.
class IceHole : public Node3D {
	GDCLASS(IceHole, Node3D)

	SkyCycle *sky = nullptr;
	std::vector<Node3D *> fish_shadows;
	std::vector<float> fish_offsets;
	std::vector<float> fish_radii;
	CPUParticles3D *mist = nullptr;
	MeshInstance3D *ripple = nullptr;
	Ref<StandardMaterial3D> ripple_material;
	float time = 0.0f;
	// 0 hidden ... 1 fully shown; the node shows above 0.15.
	float visibility = 0.0f;
	AudioStreamPlayer3D *voice_player = nullptr;
	Ref<AudioStreamWAV> rumble_stream;
	ClipJob rumble_job;
	MeshInstance3D *crack_a = nullptr;
	MeshInstance3D *crack_b = nullptr;
	Ref<StandardMaterial3D> crack_material;
	float rumble_timer = 14.0f;
	float crack_timer = 0.0f;
	int32_t rumble_count = 0;
	float fish_excitement = 0.0f;

	void build();
	void _groan();

protected:
	static void _bind_methods();
	void _notification(int p_what);

public:
	// Written by the fishing system every frame: a line is in the hole.
	bool fishing = false;

	// The synthesised groan: 2.6 s of a low falling tone over filtered noise, the same on every call.
	static ClipSamples synth_ice();
	static Ref<AudioStreamWAV> make_ice_stream();

	bool get_ice_visible() const;
	bool get_mist_emitting() const;
	int get_fish_count() const;
	bool get_fishing() const;
	int get_rumble_count() const;
	float get_crack_alpha() const;
	bool get_ice_sound_ready() const;
	float get_ripple_scale() const;
};

} // namespace godot
