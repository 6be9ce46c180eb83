#pragma once

#include "interactables/interactable.h"
#include "kit/clips.h"

#include <godot_cpp/classes/audio_stream_player3d.hpp>
#include <godot_cpp/classes/audio_stream_wav.hpp>
#include <godot_cpp/classes/cpu_particles3d.hpp>
#include <godot_cpp/classes/ref.hpp>
#include <godot_cpp/core/class_db.hpp>

#include <cstdint>
#include <vector>

namespace godot {

// A wind-up music box on a stand: E starts its ten-second tune, turns the crank and sends up golden
// motes; E again stops it. Each start counts for the day's music-box task.
class MusicBox : public Interactable {
	GDCLASS(MusicBox, Interactable)

public:
	// One note of the tune: where it starts, how long it sounds and its scale step.
	struct Note {
		int slot = 0;
		int64_t start = 0;
		int length = 0;
		int index = 0;
		float frequency = 0.0f;
	};

	static constexpr int TUNE_FRAMES = 220500;
	static constexpr int SLOTS = 32;
	static constexpr int SHORT_NOTE = 6890;
	static constexpr int LONG_NOTE = 13781;
	static constexpr uint32_t TUNE_SEED = 20261101u;

	Node3D *crank = nullptr;
	CPUParticles3D *note_motes = nullptr;
	AudioStreamPlayer3D *voice = nullptr;
	Ref<AudioStreamWAV> tune;
	// The tune's samples, begun when the box enters the tree.
	ClipJob tune_job;
	bool playing = false;
	float crank_time = 0.0f;
	int note_count = 0;

	String get_prompt() const override;
	Vector3 get_interact_pos() const override;
	float get_interact_distance() const override { return 2.2f; }
	bool requires_line_of_sight() const override { return false; }
	void interact(const Vector3 &p_player_pos) override;

	bool get_playing() const { return playing; }
	bool get_tune_ready() const { return tune.is_valid(); }
	int get_note_count() const { return note_count; }
	float get_crank_angle() const;

	// The tune's notes, drawn slot by slot from its fixed seed (rests are left out).
	static std::vector<Note> compose();
	// The samples of those notes, and their looping stream.
	static ClipSamples synth_tune();
	static Ref<AudioStreamWAV> make_tune_stream(int *r_note_count = nullptr);

protected:
	static void _bind_methods();
	void _notification(int p_what);

private:
	void build();
};

} // namespace godot
