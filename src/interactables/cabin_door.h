#pragma once

#include "interactables/interactable.h"

#include <godot_cpp/classes/audio_stream.hpp>
#include <godot_cpp/classes/audio_stream_player3d.hpp>
#include <godot_cpp/classes/ref.hpp>

namespace godot {

// The cabin's front door: a frame and a leaf hinged on the doorway's −x edge that always swings away
// from the player. Decorations elsewhere hang on the leaf by its path "Pivot/Panel", so those names and
// the leaf's place are fixed.
class CabinDoor : public Interactable {
	GDCLASS(CabinDoor, Interactable)

public:
	static constexpr float OPEN_ANGLE = 1.92f;
	static constexpr float SWING_RATE = 3.0f;

	Node3D *pivot = nullptr;
	float open_progress = 0.0f;
	// Both read by the save system.
	float open_amount = 0.0f;
	float swing_sign = 1.0f;
	AudioStreamPlayer3D *door_audio = nullptr;
	Ref<AudioStream> open_sound;
	Ref<AudioStream> close_sound;

private:
	void build();
	void pose_pivot();

protected:
	static void _bind_methods();
	void _notification(int p_what);

public:
	String get_prompt() const override;
	Vector3 get_interact_pos() const override;
	float get_interact_distance() const override;
	void interact(const Vector3 &p_player_pos) override;

	bool is_open() const;
	// Restores a saved door at once, without a swing; a zero sign keeps the side last recorded.
	void set_open_state(bool p_open, int32_t p_sign);

	void _process(double p_delta) override;
};

} // namespace godot
