#pragma once

#include "interactables/interactable.h"
#include "kit/clips.h"

#include <godot_cpp/classes/audio_stream.hpp>
#include <godot_cpp/classes/audio_stream_player3d.hpp>
#include <godot_cpp/classes/audio_stream_wav.hpp>
#include <godot_cpp/classes/ref.hpp>

namespace godot {

// The wooden chest in the cabin. Its lid swings on a hinge along the back; the first opening ever finds
// a picnic blanket, laid on the floor beside the chest, and a chime follows a moment later.
class Chest : public Interactable {
	GDCLASS(Chest, Interactable)

public:
	static constexpr int CHIME_FRAMES = 11025;
	static constexpr float LID_OPEN_ANGLE = 1.45f;
	static constexpr float LID_RATE = 3.0f;
	static constexpr float CHIME_DELAY = 0.55f;

	Node3D *lid_pivot = nullptr;
	float open_progress = 0.0f;
	float open_amount = 0.0f;
	AudioStreamPlayer3D *chest_audio = nullptr;
	Ref<AudioStream> open_sound;
	Ref<AudioStream> close_sound;
	// Read by the save system.
	bool looted = false;
	// Seconds until the discovery chime; idle at or below 0.
	float chime_delay = -1.0f;
	Node3D *loot_node = nullptr;
	AudioStreamPlayer3D *chime_player = nullptr;
	Ref<AudioStreamWAV> chime_stream;
	ClipJob chime_job;

	static ClipSamples synth_chime();
	static Ref<AudioStreamWAV> make_chime_stream();

private:
	void build();
	void build_loot();

protected:
	static void _bind_methods();
	void _notification(int p_what);

public:
	String get_prompt() const override;
	Vector3 get_interact_pos() const override;
	float get_interact_distance() const override;
	void interact(const Vector3 &p_player_pos) override;

	bool is_open() const;
	bool is_looted() const;
	// Restores a saved chest: a looted one shows its blanket at once, without signal or chime.
	void set_looted(bool p_looted);

	void _process(double p_delta) override;
};

} // namespace godot
