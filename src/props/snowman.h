#pragma once

#include "interactables/interactable.h"
#include "kit/clips.h"
#include "kit/node_ref.h"

#include <godot_cpp/classes/audio_stream_wav.hpp>
#include <godot_cpp/classes/ref.hpp>
#include <godot_cpp/core/class_db.hpp>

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
	static constexpr int CRUNCH_FRAMES = 9261;
	static constexpr float BUILD_TIME = 1.8f;
	// Below this much snow there is nothing to build with, and what stood melts away at once.
	static constexpr float MIN_SNOW = 0.1f;

	NodeRef<TerrainBuilder> terrain;
	NodeRef<SkyCycle> sky;
	Node3D *pile = nullptr;
	Node3D *body = nullptr;
	MeshInstance3D *balls[BALL_COUNT] = {};
	Node3D *face = nullptr;
	CPUParticles3D *puff = nullptr;
	AudioStreamPlayer3D *crunch_voice = nullptr;
	Ref<AudioStreamWAV> crunch_stream;
	ClipJob crunch_job;
	float clock = 0.0f;
	float build_time = 0.0f;
	// Never both true.
	bool built = false;
	bool building = false;

	String get_prompt() const override;
	Vector3 get_interact_pos() const override;
	float get_interact_distance() const override { return 2.6f; }
	bool requires_line_of_sight() const override { return false; }
	void interact(const Vector3 &p_player_pos) override;

	bool get_built() const { return built; }
	bool get_building() const { return building; }
	bool get_crunch_ready() const { return crunch_stream.is_valid(); }
	bool get_puff_emitting() const;

	// The crunch of a pat: noise from the sample index, less half its low-passed part, under a fast decay.
	static ClipSamples synth_crunch();
	static Ref<AudioStreamWAV> make_crunch_sound();

protected:
	static void _bind_methods();
	void _notification(int p_what);

private:
	bool has_snow() const;
	void build();
	void process_frame(float p_delta);
	void play_crunch();
};

} // namespace godot
