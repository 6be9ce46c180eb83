#pragma once

#include "interactables/interactable.h"
#include "node_ref.h"

#include <godot_cpp/classes/audio_stream_wav.hpp>
#include <godot_cpp/classes/ref.hpp>

namespace godot {

class AudioStreamPlayer3D;
class CPUParticles3D;
class MeshInstance3D;
class SkyCycle;

// A scarecrow in a straw hat with two crows circling it. The player sets the hat straight, or knocks it
// crooked again.
class Scarecrow : public Interactable {
	GDCLASS(Scarecrow, Interactable)

public:
	Node3D *upper = nullptr;
	Node3D *hat = nullptr;
	MeshInstance3D *sleeve_ends[2] = {};
	Node3D *crows[2] = {};
	// Left and right wing of each crow.
	MeshInstance3D *crow_wings[2][2] = {};
	CPUParticles3D *straw_bits = nullptr;
	AudioStreamPlayer3D *caw_player = nullptr;
	Ref<AudioStreamWAV> caw_stream;
	NodeRef<SkyCycle> sky;
	float anim_time = 0.0f;
	// Far enough in the past that the first caw check is free to fire.
	float last_caw_time = -10.0f;
	float caw_interval = 5.0f;
	int adjust_count = 0;
	int crows_visible = 0;
	float crow_angle = 0.0f;

	int get_adjust_count() const { return adjust_count; }
	int get_crows_visible() const { return crows_visible; }
	float get_hat_tilt() const;
	float get_crow_angle() const { return crow_angle; }

protected:
	static void _bind_methods();
};

} // namespace godot
