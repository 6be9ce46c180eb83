#pragma once

#include "interactables/interactable.h"
#include "kit/clips.h"

#include <godot_cpp/classes/audio_stream_wav.hpp>
#include <godot_cpp/classes/ref.hpp>

#include <cstdint>

namespace godot {

class AudioStreamPlayer3D;
class CPUParticles3D;

// The guitar leaning by the campfire: one press starts its strummed four-chord loop, the next stops it.
// While it plays golden motes rise and the strings shiver.
class CampGuitar : public Interactable {
	GDCLASS(CampGuitar, Interactable)

public:
	// Sixteen seconds: four chords of four strums each.
	static constexpr int TUNE_FRAMES = 352800;

	Node3D *strings = nullptr;
	CPUParticles3D *note_motes = nullptr;
	AudioStreamPlayer3D *voice = nullptr;
	Ref<AudioStreamWAV> tune_stream;
	// The tune's samples, begun when the guitar enters the tree.
	ClipJob tune_job;
	bool playing = false;
	int times = 0;
	float time = 0.0f;

	String get_prompt() const override;
	Vector3 get_interact_pos() const override;
	float get_interact_distance() const override { return 2.2f; }
	bool requires_line_of_sight() const override { return false; }
	void interact(const Vector3 &p_player_pos) override;

	bool get_playing() const;
	int get_times() const;
	bool get_tune_ready() const;

	// Where strum p_strum (0 … 3) of a chord begins, in samples after the chord's start.
	static int64_t strum_offset(int p_strum);
	// The looping tune, rendered once: its samples, and the stream of them.
	static ClipSamples synth_tune();
	static Ref<AudioStreamWAV> make_tune_stream();

protected:
	static void _bind_methods();
	void _notification(int p_what);

private:
	void build();
};

} // namespace godot
