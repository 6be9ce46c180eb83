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
class TerrainBuilder;

// A heap of snow the player builds into a snowman, and pats once it stands.
class Snowman : public Interactable {
	GDCLASS(Snowman, Interactable)

public:
	static constexpr int BALL_COUNT = 3;

	NodeRef<TerrainBuilder> terrain;
	NodeRef<SkyCycle> sky;
	Node3D *pile = nullptr;
	Node3D *body = nullptr;
	MeshInstance3D *balls[BALL_COUNT] = {};
	Node3D *face = nullptr;
	CPUParticles3D *puff = nullptr;
	AudioStreamPlayer3D *crunch_voice = nullptr;
	Ref<AudioStreamWAV> crunch_stream;
	float clock = 0.0f;
	float build_time = 0.0f;
	// Never both true.
	bool built = false;
	bool building = false;

	bool get_built() const { return built; }
	bool get_building() const { return building; }
	bool get_crunch_ready() const { return crunch_stream.is_valid(); }
	bool get_puff_emitting() const;

protected:
	static void _bind_methods();
};

} // namespace godot
