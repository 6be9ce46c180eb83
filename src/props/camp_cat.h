#pragma once

#include "interactables/interactable.h"
#include "kit/clips.h"
#include "kit/node_ref.h"

#include <godot_cpp/classes/audio_stream_wav.hpp>
#include <godot_cpp/classes/ref.hpp>
#include <godot_cpp/variant/vector3.hpp>

#include <random>

namespace godot {

class AudioStreamPlayer3D;
class CPUParticles3D;
class MeshInstance3D;
class SkyCycle;
class TerrainBuilder;

// The camp's cat: it wanders near home, purrs when petted, shelters by the bench in bad weather and curls
// up beside a seated player.
class CampCat : public Interactable {
	GDCLASS(CampCat, Interactable)

public:
	static constexpr uint32_t SEED = 20261212u;
	static constexpr float SHELTER_RADIUS = 0.45f;
	// The seated player draws the cat from its home within this distance.
	static constexpr float BESIDE_RANGE = 8.0f;
	static constexpr float BESIDE_GAP = 0.72f;
	static constexpr float PET_TIME = 2.4f;
	static constexpr int PURR_FRAMES = 44100;

	NodeRef<TerrainBuilder> terrain;
	NodeRef<SkyCycle> sky;
	NodeRef<Node3D> player;
	Node3D *body = nullptr;
	Node3D *head = nullptr;
	Node3D *tail = nullptr;
	MeshInstance3D *ear_left = nullptr;
	MeshInstance3D *ear_right = nullptr;
	AudioStreamPlayer3D *purr_player = nullptr;
	CPUParticles3D *hearts = nullptr;
	Ref<AudioStreamWAV> purr_stream;
	ClipJob purr_job;
	float pet_time = 0.0f;
	Vector3 home_pos;
	Vector3 shelter_pos;
	Vector3 last_print_pos;
	float time = 0.0f;
	float purr_mix = 0.0f;
	float curl_mix = 0.0f;
	// The hearts burst for the current stay beside the player has been shown.
	bool hearts_shown = false;
	bool sitting_beside = false;
	bool purr_playing = false;
	// Seeded once here, so every cat of a run draws the same sequence.
	std::mt19937 rng{ SEED };

	static ClipSamples synth_purr();
	static Ref<AudioStreamWAV> make_purr_stream();

private:
	// Built once at READY, in this order.
	void build();
	void build_purr();
	void build_hearts();

	void process_frame(float p_delta);
	bool player_seated() const;

protected:
	static void _bind_methods();
	void _notification(int p_what);

public:
	String get_prompt() const override;
	Vector3 get_interact_pos() const override;
	float get_interact_distance() const override { return 2.4f; }
	bool requires_line_of_sight() const override { return false; }
	void interact(const Vector3 &p_player_pos) override;

	float get_pet_time() const;
	bool get_hearts_emitting() const;
	bool get_is_curled() const;
	float get_curl_mix() const;
	bool get_sitting_beside() const;
	bool get_purr_ready() const;
	bool get_purr_playing() const;
	bool get_at_shelter() const;
};

} // namespace godot
