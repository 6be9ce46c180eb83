#pragma once

#include "interactables/interactable.h"
#include "kit/clips.h"
#include "kit/node_ref.h"

#include <godot_cpp/classes/audio_stream_player3d.hpp>
#include <godot_cpp/classes/audio_stream_wav.hpp>
#include <godot_cpp/classes/cpu_particles3d.hpp>
#include <godot_cpp/classes/ref.hpp>
#include <godot_cpp/core/class_db.hpp>

namespace godot {

// A stand with a stack of three bowls of hot stew: E takes one, which floats steaming in front of the
// player, and E again drinks it. Walking off with it spills it back; taken bowls come back together a
// while after the last was taken. The count is kept in the save game.
class StewBowl : public Interactable {
	GDCLASS(StewBowl, Interactable)

public:
	static constexpr int STACK = 3;
	static constexpr int SIP_FRAMES = 7717;
	static constexpr uint32_t SIP_SEED = 24680u;
	static constexpr float REFILL_TIME = 90.0f;
	static constexpr float SPILL_DISTANCE = 6.0f;

	Node3D *bowls[STACK] = {};
	Node3D *held_bowl = nullptr;
	CPUParticles3D *held_steam = nullptr;
	CPUParticles3D *sip_puff = nullptr;
	AudioStreamPlayer3D *sip_voice = nullptr;
	Ref<AudioStreamWAV> sip_stream;
	ClipJob sip_job;
	NodeRef<Node3D> player;
	bool holding = false;
	int bowls_left = STACK;
	float refill_timer = 0.0f;
	float clock = 0.0f;

	String get_prompt() const override;
	Vector3 get_interact_pos() const override;
	float get_interact_distance() const override { return 2.2f; }
	bool requires_line_of_sight() const override { return false; }
	void interact(const Vector3 &p_player_pos) override;

	int get_bowls_left() const { return bowls_left; }
	// Any integer from a save game: clamped to the stack as a whole before it is narrowed.
	void set_bowls_left(int64_t p_count);
	bool get_holding() const { return holding; }
	bool get_held_visible() const { return held_bowl && held_bowl->is_visible(); }
	bool get_sip_ready() const { return sip_stream.is_valid(); }

	static ClipSamples synth_sip();
	static Ref<AudioStreamWAV> make_sip();

protected:
	static void _bind_methods();
	void _notification(int p_what);

private:
	void build();
	void step(float p_delta);
	void show_stack();
	void put_down_held();
	void hint(const char *p_text, float p_seconds) const;
};

} // namespace godot
