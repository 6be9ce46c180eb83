#pragma once

#include "interactables/interactable.h"
#include "kit/clips.h"
#include "kit/node_ref.h"

#include <godot_cpp/classes/audio_stream_wav.hpp>
#include <godot_cpp/classes/ref.hpp>
#include <godot_cpp/classes/shader.hpp>
#include <godot_cpp/classes/standard_material3d.hpp>
#include <godot_cpp/variant/string.hpp>
#include <godot_cpp/variant/vector3.hpp>

namespace godot {

class AudioStreamPlayer3D;
class MeshInstance3D;
class SkyCycle;

// The stone birdbath in the garden. Its water slowly evaporates and E tops it up with a splash and
// ripples; two bath birds perch on the rim on fine days while there is water, leave when the player comes
// close, and stay away while the basin is frozen.
class Birdbath : public Interactable {
	GDCLASS(Birdbath, Interactable)

public:
	static constexpr float EVAPORATION_RATE = 0.0035f;
	static constexpr float WATER_FLOOR = 0.12f;
	// Below this the prompt asks for water rather than fresh water.
	static constexpr float LOW_WATER = 0.35f;
	// Birds only bathe above this level.
	static constexpr float BATH_WATER = 0.3f;
	static constexpr float FREEZE_ABOVE = 0.5f;
	static constexpr float SCARE_RADIUS = 2.3f;
	static constexpr float HINT_SECONDS = 2.8f;
	static constexpr int SPLASH_SAMPLES = 9922;
	static constexpr uint32_t SPLASH_SEED = 6621u;

	Node3D *bath_birds[2] = {};
	MeshInstance3D *wing_l[2] = {};
	MeshInstance3D *wing_r[2] = {};
	MeshInstance3D *water_surface = nullptr;
	MeshInstance3D *ice_disc = nullptr;
	MeshInstance3D *ripples[2] = {};
	Ref<StandardMaterial3D> ripple_materials[2];
	NodeRef<Node3D> player;
	NodeRef<SkyCycle> sky;
	AudioStreamPlayer3D *splash_player = nullptr;
	Ref<AudioStreamWAV> splash_stream;
	ClipJob splash_job;
	float time = 0.0f;
	// 1 is a full basin.
	float water_level = 1.0f;
	// 0 just started, 1 or more finished.
	float ripple_ages[2] = { 1.0f, 1.0f };
	// Counts down to when absent birds may return.
	float bird_timer = 3.0f;
	int next_ripple = 0;
	int refills = 0;
	int birds_visible = 0;
	bool ice_on = false;
	// Both birds sit on the rim from the start.
	bool bird_present[2] = { true, true };

private:
	void _build();
	void _build_bird(int p_index, const Ref<Shader> &p_toon);
	void _start_ripple();
	bool _bath_weather(const SkyCycle *p_sky) const;
	void _update_birds(const Node3D *p_player, bool p_allowed, float p_dt);
	void _update_ripples(float p_dt);

protected:
	static void _bind_methods();
	void _notification(int p_what);

public:
	String get_prompt() const override;
	Vector3 get_interact_pos() const override;
	float get_interact_distance() const override;
	bool requires_line_of_sight() const override;
	void interact(const Vector3 &p_player_pos) override;

	float get_water_level() const;
	int get_birds_visible() const;
	int get_refills() const;
	bool get_ice_on() const;

	// One frame of the birdbath.
	void advance(float p_dt);
	// Filtered noise over a low body, the same on every build.
	static ClipSamples synth_splash();
	static Ref<AudioStreamWAV> make_splash_clip();
};

} // namespace godot
