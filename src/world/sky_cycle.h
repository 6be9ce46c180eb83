#pragma once

#include "kit/clips.h"
#include "kit/node_ref.h"

#include <godot_cpp/classes/audio_effect_low_pass_filter.hpp>
#include <godot_cpp/classes/audio_stream_player.hpp>
#include <godot_cpp/classes/audio_stream_wav.hpp>
#include <godot_cpp/classes/camera3d.hpp>
#include <godot_cpp/classes/canvas_layer.hpp>
#include <godot_cpp/classes/color_rect.hpp>
#include <godot_cpp/classes/cpu_particles3d.hpp>
#include <godot_cpp/classes/directional_light3d.hpp>
#include <godot_cpp/classes/environment.hpp>
#include <godot_cpp/classes/mesh.hpp>
#include <godot_cpp/classes/mesh_instance3d.hpp>
#include <godot_cpp/classes/multi_mesh_instance3d.hpp>
#include <godot_cpp/classes/node3d.hpp>
#include <godot_cpp/classes/procedural_sky_material.hpp>
#include <godot_cpp/classes/shader_material.hpp>
#include <godot_cpp/classes/standard_material3d.hpp>
#include <godot_cpp/classes/texture2d.hpp>

#include <cstdint>
#include <vector>

namespace godot {

// Time of day, the day counter and the weather with its eased amounts: the one source of time and
// weather for the whole game. Other classes read the members directly. Everything that shows them
// (sun, sky colours, fog, precipitation, the night sky, the rare sky events and the underwater view)
// is built once at READY, every node hidden and every night material transparent, and driven from the
// frame update.
class SkyCycle : public Node3D {
	GDCLASS(SkyCycle, Node3D)

public:
	// A roofed box of the cabin in the cabin's own frame, with a gable roof above it.
	struct ShelterBox {
		Vector3 min;
		Vector3 max;
		float slope_x = 0.0f;
		float ridge_x = 0.0f;
		float slope_z = 0.0f;
		float ridge_z = 0.0f;
	};

	NodePath sun_path;
	NodePath env_path;
	NodePath fireflies_path;
	NodePath fireflies_b_path;
	NodePath fireflies_c_path;
	DirectionalLight3D *sun = nullptr;
	Ref<ProceduralSkyMaterial> sky_material;
	Ref<Environment> environment;
	Ref<ShaderMaterial> lake_material;
	Node3D *shore_spray = nullptr;
	float shore_spray_ratio = -1.0f;
	Vector3 sun_dir = Vector3(0.3f, 0.8f, 0.5f);
	float time_of_day = 0.32f;
	float day_length = 240.0f;
	int day_count = 1;
	// The day count stops here. Far below the int's end, so no increment can overflow, and no later than
	// 2^24, beyond which the moon's phase, worked out from the day as a float, could no longer tell one
	// day from the next.
	static constexpr int MAX_DAY_COUNT = 16777216;
	int weather = 0;
	float weather_hold = 40.0f;
	float cloud = 0.0f;
	float cloud_target = 0.0f;
	float rain_amount = 0.0f;
	float rain_target = 0.0f;
	float snow_amount = 0.0f;
	float snow_target = 0.0f;
	Node3D *rain_root = nullptr;
	CPUParticles3D *drizzle = nullptr;
	CPUParticles3D *downpour = nullptr;
	CPUParticles3D *snowflakes = nullptr;
	CPUParticles3D *fireflies = nullptr;
	CPUParticles3D *fireflies_b = nullptr;
	CPUParticles3D *fireflies_c = nullptr;
	Node3D *aurora_root = nullptr;
	Ref<ShaderMaterial> aurora_materials[3];
	float aurora_fade = 0.0f;
	float aurora_time_left = 0.0f;
	float aurora_check_timer = 90.0f;
	bool aurora_reported = false;
	Node3D *rainbow_root = nullptr;
	Ref<StandardMaterial3D> rainbow_materials[7];
	Node3D *rainbow_player = nullptr;
	float rainbow_fade = 0.0f;
	float rainbow_time_left = 0.0f;
	bool rain_seen = false;
	Ref<ShaderMaterial> rain_material;
	Ref<ShaderMaterial> snow_material;
	ShelterBox shelter_boxes[3];
	int shelter_count = 0;
	Vector3 shelter_origin;
	float shelter_cos = 1.0f;
	float shelter_sin = 0.0f;
	bool shelter_built = false;
	MultiMeshInstance3D *stars = nullptr;
	Ref<StandardMaterial3D> star_material;
	Ref<Texture2D> dot_texture;
	Node3D *constellation_root = nullptr;
	MultiMeshInstance3D *galaxy = nullptr;
	Ref<StandardMaterial3D> galaxy_material;
	int galaxy_above_horizon = 0;
	int galaxy_tone_count = 0;
	Ref<StandardMaterial3D> constellation_star_material;
	Ref<StandardMaterial3D> constellation_line_material;
	std::vector<MeshInstance3D *> constellation_stars;
	std::vector<MeshInstance3D *> constellation_lines;
	std::vector<float> constellation_twinkle;
	float twinkle_clock = 0.0f;
	float meteor_flash = 0.0f;
	int meteor_count = 0;
	MeshInstance3D *shooting_star = nullptr;
	Ref<StandardMaterial3D> shooting_star_material;
	float meteor_countdown = 16.0f;
	float meteor_time_left = 0.0f;
	float meteor_duration = 0.9f;
	Vector3 meteor_velocity;
	MeshInstance3D *moon = nullptr;
	MeshInstance3D *moon_path = nullptr;
	CPUParticles3D *snow_glints = nullptr;
	Ref<StandardMaterial3D> snow_glint_material;
	Ref<StandardMaterial3D> moon_path_material;
	float moon_path_scroll = 0.0f;
	Ref<StandardMaterial3D> moon_fallback_material;
	Ref<ShaderMaterial> moon_material;
	int moon_phase_day = -1;
	Node3D *player = nullptr;
	CanvasLayer *underwater_fx = nullptr;
	ColorRect *underwater_tint = nullptr;
	ColorRect *underwater_rays = nullptr;
	Ref<ShaderMaterial> underwater_rays_material;
	float underwater_amount = 0.0f;
	Ref<AudioEffectLowPassFilter> underwater_lowpass;
	CPUParticles3D *underwater_bubbles = nullptr;
	CPUParticles3D *underwater_specks = nullptr;
	AudioStreamPlayer *underwater_ambience = nullptr;
	ColorRect *lightning_flash = nullptr;
	AudioStreamPlayer *thunder_player = nullptr;
	Ref<AudioStreamWAV> thunder_stream;
	float lightning_countdown = 10.0f;
	float flash_time_left = 0.0f;
	float flash_duration = 0.45f;
	float thunder_delay = 0.0f;
	bool thunder_pending = false;
	Ref<AudioStreamWAV> underwater_ambience_stream;
	// The two clips' samples, begun when the sky enters the tree.
	ClipJob underwater_ambience_job;
	ClipJob thunder_job;
	float underwater_volume_db = -60.0f;
	float lowpass_cutoff = 20000.0f;
	Ref<StandardMaterial3D> bridge_lamp_material;
	float bridge_lamp_energy = 0.0f;

private:
	// The cached players by reference: a player freed later is never read through a stale pointer.
	NodeRef<Node3D> player_ref;
	NodeRef<Node3D> rainbow_player_ref;
	// Shared by every constellation's star dots and line segments.
	Ref<Mesh> constellation_star_mesh;
	Ref<Mesh> constellation_line_mesh;
	// The night factor of the last time of day it was worked out for, bit for bit: dozens of nodes ask
	// for it every frame, and it depends on nothing else.
	mutable bool night_memo_valid = false;
	mutable uint32_t night_memo_time_bits = 0;
	mutable float night_memo = 0.0f;

	// The parent's "Player", looked up while missing and dropped once freed.
	Node3D *_find_player(Node3D *&r_cache, NodeRef<Node3D> &r_ref) const;
	// True when the environment variable is exactly "1".
	static bool _debug_switch(const char *p_name);
	// The current 3D camera of the viewport, or null.
	Camera3D *_current_camera() const;

	// One frame, in this order: clock and weather, the frame update, the events, the underwater view,
	// the star dome, the twinkle, the shooting star and the rain curtain over the player.
	void _process_frame(float p_dt);
	void _advance_clock(float p_dt);
	void _update_lightning(float p_dt);
	void _update_shooting_star(float p_dt);
	void _update_underwater(float p_dt);

	// The frame update's steps, in the order update_sky runs them; each skips what its scene lacks.
	struct SkyFrame;
	void _update_sky_colours(SkyFrame &r_frame);
	void _update_sun(const SkyFrame &p_frame);
	void _update_environment(const SkyFrame &p_frame);
	void _update_precipitation();
	void _update_night_sky(const SkyFrame &p_frame);
	void _update_moon_path(const SkyFrame &p_frame);
	void _update_snow_glints(const SkyFrame &p_frame);
	void _update_moon(const SkyFrame &p_frame);
	void _update_lake(const SkyFrame &p_frame);
	void _update_shore_spray();
	void _update_bridge_lamp(const SkyFrame &p_frame);
	void _update_fireflies(const SkyFrame &p_frame);

protected:
	static void _bind_methods();
	void _notification(int p_what);

public:
	void set_sun_path(const NodePath &p_path) { sun_path = p_path; }
	NodePath get_sun_path() const { return sun_path; }
	void set_env_path(const NodePath &p_path) { env_path = p_path; }
	NodePath get_env_path() const { return env_path; }
	void set_fireflies_path(const NodePath &p_path) { fireflies_path = p_path; }
	NodePath get_fireflies_path() const { return fireflies_path; }
	void set_fireflies_b_path(const NodePath &p_path) { fireflies_b_path = p_path; }
	NodePath get_fireflies_b_path() const { return fireflies_b_path; }
	void set_fireflies_c_path(const NodePath &p_path) { fireflies_c_path = p_path; }
	NodePath get_fireflies_c_path() const { return fireflies_c_path; }
	void set_time_of_day(float p_t) { time_of_day = p_t; }
	float get_time_of_day() const { return time_of_day; }
	void set_day_length(float p_secs) { day_length = p_secs; }
	float get_day_length() const { return day_length; }
	int get_day_count() const { return day_count; }
	void set_day_count(int p_day) { day_count = p_day; }
	// Moves the day count on by p_days, stopping at MAX_DAY_COUNT.
	void advance_days(int p_days);

	bool is_sheltered(const Vector3 &p_world_pos) const;
	String get_phase_name() const;
	float get_moon_phase() const;
	float get_night_factor() const;
	int get_constellation_count() const { return int(constellation_stars.size()); }
	int get_galaxy_above_horizon() const { return galaxy_above_horizon; }
	int get_galaxy_tone_count() const { return galaxy_tone_count; }
	int get_constellation_line_count() const { return int(constellation_lines.size()); }
	float get_meteor_flash() const { return meteor_flash; }
	int get_meteor_count() const { return meteor_count; }
	float get_rain_amount() const { return rain_amount; }
	float get_rainbow_fade() const { return rainbow_fade; }
	float get_aurora_fade() const { return aurora_fade; }
	float get_snow_amount() const { return snow_amount; }
	int get_weather() const { return weather; }
	void set_weather(int p_weather);
	float get_cloud() const { return cloud; }
	void set_cloud(float p_cloud) { cloud = p_cloud; }
	float get_cloud_target() const { return cloud_target; }
	void set_cloud_target(float p_target) { cloud_target = p_target; }
	void set_rain(float p_rain) { rain_amount = p_rain; }
	float get_rain_target() const { return rain_target; }
	void set_rain_target(float p_target) { rain_target = p_target; }
	void set_snow(float p_snow) { snow_amount = p_snow; }
	float get_snow_target() const { return snow_target; }
	void set_snow_target(float p_target) { snow_target = p_target; }

	// Built once at READY, in this order.
	Ref<Material> make_precip_material(bool p_fixed_y, const String &p_label, Ref<ShaderMaterial> &r_slot);
	void build_rain();
	void build_snow();
	void build_precip_shelter();
	void build_stars();
	void build_constellations();
	void add_constellation(const std::vector<float> &p_points, const std::vector<int> &p_lines, float p_azimuth, float p_elevation, float p_scale);
	void build_galaxy();
	void build_moon();
	void build_moon_path();
	void build_snow_glints();
	void build_underwater_fx();
	void build_underwater_ambience();
	void build_lightning();
	void build_rainbow();
	void build_aurora();

	// The two clips synthesized from fixed seeds, so they sound the same in every run: their samples, and
	// their streams.
	static ClipSamples synth_underwater_ambience();
	static ClipSamples synth_thunder();
	static Ref<AudioStreamWAV> make_underwater_ambience_stream();
	static Ref<AudioStreamWAV> make_thunder_stream();

	// One frame of the sky's life.
	void step_weather();
	void update_sky();
	void update_rainbow();
	void update_aurora();
};

} // namespace godot
