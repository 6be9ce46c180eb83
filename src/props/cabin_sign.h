#pragma once

#include "interactables/interactable.h"
#include "kit/clips.h"
#include "kit/node_ref.h"

#include <godot_cpp/classes/audio_stream_wav.hpp>
#include <godot_cpp/classes/ref.hpp>

namespace godot {

class AudioStreamPlayer3D;
class MeshInstance3D;
class SkyCycle;

// The name board by the cabin with its door knocker: a knock swings the ring, sounds a double knock and
// gets an answer on the hint line. Snow settles on the board's top edge.
class CabinSign : public Interactable {
	GDCLASS(CabinSign, Interactable)

public:
	static constexpr float KNOCK_SWING = 0.7f;
	static constexpr int KNOCK_SAMPLES = 13230;
	static constexpr uint32_t KNOCK_SEED = 2207u;

	Node3D *knocker = nullptr;
	MeshInstance3D *snow_cap = nullptr;
	AudioStreamPlayer3D *knock_player = nullptr;
	Ref<AudioStreamWAV> knock_sound;
	ClipJob knock_job;
	NodeRef<SkyCycle> sky;
	// Time left of the knocker's swing.
	float knock_timer = 0.0f;
	float time = 0.0f;
	int knocks = 0;

	// Two dull thumps 0.17 s apart with a little wood noise, 0.6 s in all.
	static ClipSamples synth_knock();
	static Ref<AudioStreamWAV> make_knock_sound();

	String get_prompt() const override;
	Vector3 get_interact_pos() const override;
	float get_interact_distance() const override { return 1.9f; }
	bool requires_line_of_sight() const override { return false; }
	void interact(const Vector3 &p_player_pos) override;

	int get_knocks() const;
	bool is_knocking() const;

protected:
	static void _bind_methods();
	void _notification(int p_what);

private:
	void build();
	void process_frame(float p_delta);
};

} // namespace godot
