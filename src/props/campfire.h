#pragma once

#include "interactables/interactable.h"
#include "kit/clips.h"
#include "kit/node_ref.h"

#include <godot_cpp/classes/audio_stream_wav.hpp>
#include <godot_cpp/classes/ref.hpp>
#include <godot_cpp/classes/standard_material3d.hpp>

namespace godot {

class AudioStreamPlayer3D;
class CPUParticles3D;
class MeshInstance3D;
class OmniLight3D;
class SkyCycle;

// The camp's fire: flames, embers and crackle that rain damps to steam and hiss, and the marshmallow
// roast the player starts and ends with E.
class Campfire : public Interactable {
	GDCLASS(Campfire, Interactable)

public:
	// A marshmallow is raw below this roast time, golden below BURNT_AFTER, burnt from then on.
	static constexpr float GOLDEN_AFTER = 3.0f;
	static constexpr float BURNT_AFTER = 6.5f;
	static constexpr float FLARE_TIME = 0.9f;
	static constexpr float DRY_CRACKLE_DB = -20.0f;
	static constexpr float FLARE_CRACKLE_DB = -8.0f;
	static constexpr float SILENT_HISS_DB = -60.0f;
	// The hands farther than this from the marshmallow drop it into the fire.
	static constexpr float DROP_DISTANCE = 5.0f;
	static constexpr int CRACKLE_FRAMES = 88200;
	static constexpr int HISS_FRAMES = 44100;
	static constexpr int EAT_FRAMES = 4851;

	OmniLight3D *fire_light = nullptr;
	CPUParticles3D *flame = nullptr;
	CPUParticles3D *embers = nullptr;
	AudioStreamPlayer3D *crackle_player = nullptr;
	AudioStreamPlayer3D *hiss_player = nullptr;
	CPUParticles3D *steam = nullptr;
	Node3D *snow_drifts = nullptr;
	Ref<AudioStreamWAV> crackle_stream;
	ClipJob crackle_job;
	Ref<AudioStreamWAV> hiss_stream;
	ClipJob hiss_job;
	NodeRef<SkyCycle> sky;
	float time = 0.0f;
	// Flare-up left after a roast begins.
	float flare = 0.0f;
	// The sky's rain amount, eased.
	float rain_mix = 0.0f;
	Node3D *roast_rig = nullptr;
	MeshInstance3D *marshmallow = nullptr;
	MeshInstance3D *stick = nullptr;
	Ref<StandardMaterial3D> marshmallow_material;
	CPUParticles3D *roast_smoke = nullptr;
	AudioStreamPlayer3D *eat_player = nullptr;
	Ref<AudioStreamWAV> eat_stream;
	ClipJob eat_job;
	NodeRef<Node3D> player;
	// 0 idle, 1 roasting.
	int roast_state = 0;
	float roast_time = 0.0f;
	int golden_count = 0;
	int burnt_count = 0;

	static ClipSamples synth_crackle();
	static Ref<AudioStreamWAV> make_crackle_stream();
	static ClipSamples synth_hiss();
	static Ref<AudioStreamWAV> make_hiss_stream();
	static ClipSamples synth_eat();
	static Ref<AudioStreamWAV> make_eat_stream();
	// The marshmallow's colour after p_roast_time seconds over the fire.
	static Color roast_color(float p_roast_time);
	static int stage_of(float p_roast_time);

private:
	// Built once at READY, in this order.
	void build();
	void build_roast_rig();

	// One frame of the fire's life; the roast moves first.
	void process_frame(float p_delta);
	void update_roast(float p_delta);

	void start_roast();
	void finish_roast();
	void end_roast();
	Node3D *find_player() const;

protected:
	static void _bind_methods();
	void _notification(int p_what);

public:
	String get_prompt() const override;
	Vector3 get_interact_pos() const override;
	float get_interact_distance() const override { return 2.8f; }
	bool requires_line_of_sight() const override { return false; }
	void interact(const Vector3 &p_player_pos) override;

	int get_roast_state() const;
	float get_roast_time() const;
	int get_roast_stage() const;
	int get_golden_count() const;
	int get_burnt_count() const;
	bool get_roast_visible() const;
};

} // namespace godot
