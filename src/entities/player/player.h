#pragma once

#include "kit/node_ref.h"
#include "world/height_memo.h"

#include <godot_cpp/classes/audio_stream.hpp>
#include <godot_cpp/classes/camera_attributes_practical.hpp>
#include <godot_cpp/classes/character_body3d.hpp>
#include <godot_cpp/classes/font.hpp>
#include <godot_cpp/classes/input_event.hpp>
#include <godot_cpp/classes/physics_ray_query_parameters3d.hpp>
#include <godot_cpp/classes/ref.hpp>
#include <godot_cpp/classes/resource.hpp>
#include <godot_cpp/classes/shader_material.hpp>
#include <godot_cpp/classes/standard_material3d.hpp>
#include <godot_cpp/variant/basis.hpp>
#include <godot_cpp/variant/vector2.hpp>
#include <godot_cpp/variant/vector3.hpp>

#include <cstdint>
#include <random>
#include <vector>

namespace godot {

class AudioStreamPlayer;
class Button;
class Font;
class Image;
class StyleBoxTexture;
class Camera3D;
class CanvasLayer;
class ColorRect;
class Control;
class CPUParticles3D;
class GridContainer;
class Interactable;
class Label;
class Label3D;
class MeshInstance3D;
class Node3D;
class OmniLight3D;
class Rowboat;
class SkyCycle;
class TerrainBuilder;
class TextureRect;

// The player character. The scene gives it "Model" (the figure) and "Camera3D"; everything else, from
// the prompt and the HUD to the sound set, is built at READY. Seats, the hammock, the boat, the bed and
// the save game reach the public state directly, so the members below are the contract with them.
class Player : public CharacterBody3D {
	GDCLASS(Player, CharacterBody3D)

public:
	// A firework's flash light fading out after its burst.
	struct FireworkFlash {
		NodeRef<OmniLight3D> light;
		float age = 0.0f;
		float peak_energy = 0.0f;
	};

	// The ground kinds of surface_kind.
	enum SurfaceKind {
		SURFACE_GRASS = 0,
		SURFACE_SNOW = 1,
		SURFACE_WET = 2,
		SURFACE_STONE = 3,
		SURFACE_WOOD = 4,
		SURFACE_FIELD = 5,
		SURFACE_DIRT = 6,
		SURFACE_ICE = 7,
	};

	static constexpr int STEP_VARIANTS = 4;
	static constexpr float STICK_DEADZONE = 0.22f;
	static constexpr double TRAMPLE_TIME = 0.4;

	double move_speed = 6.0;
	double jump_velocity = 8.2;
	double gravity = 30.0;
	double camera_distance = 5.5;
	double camera_height = 1.55;
	double camera_follow_rate = 12.0;
	Node3D *model = nullptr;
	Camera3D *camera = nullptr;
	int costume = 0;
	Node3D *costume_root = nullptr;
	bool is_rolling = false;
	double roll_angle = 0.0;
	bool roll_key_prev = false;
	double roll_track_distance = 0.0;
	float snow_amount = 0.0f;
	float mud_amount = 0.0f;
	Node3D *body_stains = nullptr;
	Ref<StandardMaterial3D> mud_stain_material;
	Ref<StandardMaterial3D> snow_stain_material;
	CPUParticles3D *glow_trail = nullptr;
	float glow_trail_time = 0.0f;
	bool is_sleeping = false;
	Vector3 sleep_bed_pos;
	float sleep_bed_yaw = 0.0f;
	float sleep_wake_time = 0.28f;
	int sleep_day_step = 0;
	float sleep_time = 0.0f;
	bool sleep_sky_done = false;
	bool wake_armed = false;
	Basis sleep_pose_basis;
	Vector3 sleep_pose_offset;
	CanvasLayer *sleep_layer = nullptr;
	ColorRect *sleep_shade = nullptr;
	Label *sleep_title = nullptr;
	Label *sleep_subtitle = nullptr;
	bool on_ice = false;
	bool ice_spin = false;
	double ice_spin_angle = 0.0;
	Node3D *skate_shoes = nullptr;
	double skate_track_distance = 0.0;
	bool skate_track_side = false;
	bool is_swimming = false;
	bool was_swimming = false;
	bool is_boating = false;
	bool is_sitting = false;
	bool is_lying = false;
	Vector3 lie_position;
	float lie_yaw = 0.0f;
	bool photo_mode = false;
	bool photo_key_prev = false;
	bool screenshot_key_prev = false;
	bool hud_hidden = false;
	bool hud_key_prev = false;
	bool fullscreen_key_prev = false;
	bool debug_key_prev = false;
	bool camera_preset_key_prev = false;
	bool volume_key_prev = false;
	int camera_preset = 1;
	float volume = 1.0f;
	bool fullscreen = false;
	float settings_apply_delay = 0.0f;
	CanvasLayer *photo_layer = nullptr;
	ColorRect *photo_filter_rect = nullptr;
	Ref<ShaderMaterial> photo_filter_material;
	Ref<CameraAttributesPractical> photo_camera_attributes;
	Ref<CameraAttributes> saved_camera_attributes;
	ColorRect *photo_vignette = nullptr;
	Control *photo_grid = nullptr;
	int photo_filter = 0;
	bool filter_key_prev[3] = { false, false, false };
	Label *toast_label = nullptr;
	Label *debug_overlay = nullptr;
	float toast_time = 0.0f;
	float debug_refresh_time = 0.0f;
	CanvasLayer *album_layer = nullptr;
	GridContainer *album_grid = nullptr;
	Label *album_page_label = nullptr;
	Label *album_empty_label = nullptr;
	std::vector<TextureRect *> album_thumbs;
	std::vector<String> album_photos;
	int album_page = 0;
	bool is_album_open = false;
	bool album_key_prev = false;
	CanvasLayer *help_layer = nullptr;
	Label *help_info = nullptr;
	bool is_help_open = false;
	bool help_key_prev = false;
	Vector3 seat_position;
	float seat_yaw = 0.0f;
	bool swim_hint_shown = false;
	float interact_cooldown = 0.0f;
	Rowboat *current_boat = nullptr;
	Node3D *swim_propeller = nullptr;
	CPUParticles3D *swim_bubbles = nullptr;
	CPUParticles3D *breath = nullptr;
	float breath_timer = 0.0f;
	NodeRef<SkyCycle> sky;
	Node3D *propeller_blades = nullptr;
	double swim_time = 0.0;
	float swim_wobble = 0.0f;
	int jump_count = 0;
	bool jump_key_prev = false;
	bool flip = false;
	double flip_angle = 0.0;
	Ref<AudioStream> double_jump_sound;
	CanvasLayer *map_layer = nullptr;
	Control *map_frame = nullptr;
	Control *map_crosshair = nullptr;
	Control *map_chart = nullptr;
	Control *map_player_marker = nullptr;
	Label *map_info_label = nullptr;
	bool is_map_open = false;
	// The last pointer position over the map; (-9999, -9999) means none.
	Vector2 map_aim = Vector2(-9999.0f, -9999.0f);
	int star_wishes = 0;
	int wished_meteor_count = 0;
	int seen_meteor_count = 0;
	CPUParticles3D *wish_sparks = nullptr;
	AudioStreamPlayer *wish_voice = nullptr;
	Ref<AudioStream> wish_sound;
	bool firework_key_prev = false;
	std::vector<FireworkFlash> firework_flashes;
	Interactable *interact_target = nullptr;
	Label3D *prompt_label = nullptr;
	CanvasLayer *hud_layer = nullptr;
	Label *hint_label = nullptr;
	MeshInstance3D *target_ring = nullptr;
	Ref<StandardMaterial3D> target_ring_material;
	float target_ring_time = 0.0f;
	float hint_timer = 0.0f;
	bool interact_key_prev = false;
	double interact_nod_time = 0.0;
	// Horizontal facing; the ball, the dog, the fishing game and others read x and z.
	Vector3 facing = Vector3(0.0f, 0.0f, -1.0f);
	bool pad_connected = false;
	int pad_device = -1;
	float pad_poll_timer = 0.0f;
	float pad_rumble_left = 0.0f;
	double camera_yaw = 0.0;
	double camera_pitch = 0.47;
	double camera_zoom = 5.5;
	bool mouse_captured = false;
	bool mouse_press_latch = false;
	Vector2 mouse_delta;
	// Set by the first relative motion event and never cleared; until then mouse look uses the engine's
	// last mouse velocity.
	bool mouse_moved = false;
	double mouse_sensitivity = 0.0032;
	double mouse_sensitivity_y = 0.0028;
	Vector3 camera_pivot;
	bool camera_pivot_ready = false;
	// Wheel notches since the last camera update. A notch is a press and a release within one frame, so
	// the polled button state alone would miss nearly all of them.
	int wheel_up_notches = 0;
	int wheel_down_notches = 0;
	Ref<AudioStream> grass_step_sound;
	Ref<AudioStream> dirt_step_sound;
	Ref<AudioStream> pitch_step_sound;
	Ref<AudioStream> land_thud_sound;
	Ref<AudioStream> land_wet_sound;
	Ref<AudioStream> land_snow_sound;
	Ref<AudioStream> pitch_land_sound;
	Ref<AudioStream> snow_step_sound;
	Ref<AudioStream> snow_step_variants[STEP_VARIANTS];
	int snow_variant_index = 0;
	Ref<AudioStream> puddle_step_sound;
	Ref<AudioStream> stone_step_sound;
	Ref<AudioStream> stone_step_variants[STEP_VARIANTS];
	int stone_variant_index = 0;
	Ref<AudioStream> wood_step_sound;
	Ref<AudioStream> wood_step_variants[STEP_VARIANTS];
	int wood_variant_index = 0;
	Ref<AudioStream> rustle_sound;
	NodeRef<TerrainBuilder> terrain;
	// The ground under the player, asked every physics frame at the same point while it stands.
	HeightMemo standing_ground;
	AudioStreamPlayer *steps_player = nullptr;
	AudioStreamPlayer *rustle_player = nullptr;
	AudioStreamPlayer *ui_voice = nullptr;
	Ref<AudioStream> ui_press_sound;
	Ref<AudioStream> ui_back_sound;
	Ref<AudioStream> ui_expand_sound;
	bool weather_key_prev = false;
	double rustle_accum = 0.0;
	// Re-seeded from the spawn point at READY; the synthesised sounds draw from it before that.
	std::mt19937 rng{ 1337u };
	double step_distance = 0.0;
	double bob_phase = 0.0;
	bool was_on_floor = true;
	// Set to 0.4 s at each landing and counted down by the physics step; the terrain's grass trampling
	// keeps a fading press at the landing point while it runs (lent to it as the player's LandingPress).
	double landing_trample_time = 0.0;
	Vector3 landing_position;

private:
	// The body's own rays (sight to what it may use, the camera's pull-in) on layer 1 without the body;
	// its RID is the body's for life, so one query serves them all.
	Ref<PhysicsRayQueryParameters3D> ray_query;

	// Life cycle (player.cpp).
	void _ready_build();
	void _process_frame(float p_delta);
	void _exit_tree_cleanup();
	void _update_target_ring(float p_delta);

	void _capture_mouse();

	// Movement (player_movement.cpp).
	bool _halt_for_screen();
	void _photo_branch();
	void _held_pose_branch();
	void _common_tail();
	// Free movement, one step per stage of the frame, in the order it runs: the roll and firework keys,
	// the move input, the ground under the player, the speed, the horizontal and vertical velocity, the
	// move, the limits after it, then the body's pose.
	struct FreeMoveFrame;
	void _free_movement(double p_delta);
	void _roll_key();
	void _firework_key();
	Vector3 _move_input();
	void _sample_ground(FreeMoveFrame &r_frame);
	void _enter_water();
	void _show_skates();
	float _ground_speed(bool p_in_bush) const;
	void _horizontal_velocity(FreeMoveFrame &r_frame) const;
	void _vertical_velocity(FreeMoveFrame &r_frame);
	void _jump_press(FreeMoveFrame &r_frame, bool p_on_floor);
	void _swim_depth_limits(const FreeMoveFrame &p_frame);
	void _fall_reset(double p_delta);
	void _pose_body(const FreeMoveFrame &p_frame);
	void _pose_swimming(double p_yaw, const Vector3 &p_velocity, float p_planar, double p_delta);
	void _pose_rolling(double p_yaw, float p_planar, double p_delta);
	void _pose_upright(double p_yaw, float p_planar, bool p_on_floor, double p_delta);
	void _meteor_hint();
	static Basis _rot(const Vector3 &p_axis, double p_angle);

	// Interaction (player_interaction.cpp).
	Ref<PhysicsRayQueryParameters3D> _ray_query(const Vector3 &p_from, const Vector3 &p_to);
	bool _listed_before(const Interactable *p_a, const Interactable *p_b) const;

	// Body effects (player_effects.cpp).
	void _update_breath(double p_delta);

	// Sounds (player_sounds.cpp).
	Ref<AudioStream> _load_sound(const String &p_file) const;
	// The next of up to four variant slots in turn, counting only the loaded ones; p_single when none is.
	Ref<AudioStream> _next_variant(Ref<AudioStream> *p_slots, int &r_index, const Ref<AudioStream> &p_single) const;

	// HUD (player_hud.cpp).
	Label *_make_label(const Ref<Font> &p_font, int p_size, const Color &p_color, const Color &p_outline, int p_outline_size);
	void _hint_text(const String &p_text);
	void _hint_visible(bool p_visible);
	void _refresh_debug_overlay(float p_delta);
	void _update_toast(float p_delta);
	void _update_hint_hold(float p_delta);

protected:
	static void _bind_methods();
	void _notification(int p_what);

public:
	// The player lends the terrain its landing press for its whole life.
	Player();
	~Player();

	void set_move_speed(double p_speed);
	double get_move_speed() const { return move_speed; }
	void set_jump_velocity(double p_velocity);
	double get_jump_velocity() const { return jump_velocity; }
	void set_camera_distance(double p_distance);
	double get_camera_distance() const { return camera_distance; }
	void set_mouse_sensitivity(double p_sensitivity);
	double get_mouse_sensitivity() const { return mouse_sensitivity; }
	void set_camera_height(double p_height);
	double get_camera_height() const { return camera_height; }

	void set_costume(int p_costume);
	int get_costume() const { return costume; }
	bool get_is_sleeping() const { return is_sleeping; }
	bool get_is_map_open() const { return is_map_open; }
	bool get_is_boating() const { return is_boating; }
	bool get_is_sitting() const { return is_sitting; }
	bool get_is_lying() const { return is_lying; }
	bool get_photo_mode() const { return photo_mode; }
	int get_star_wishes() const { return star_wishes; }
	void set_star_wishes(int p_count);
	int get_photo_filter() const { return photo_filter; }
	bool get_pad_connected() const { return pad_connected; }
	int get_pad_device() const { return pad_device; }
	float get_pad_rumble_left() const { return pad_rumble_left; }

	void _input(const Ref<InputEvent> &p_event) override;

	// Input (player_input.cpp).
	bool action_or_key(const StringName &p_action, int64_t p_key) const;
	Vector2 apply_stick_deadzone(const Vector2 &p_raw) const;
	Vector2 pad_left_stick() const;
	Vector2 get_pad_left_stick() const { return pad_left_stick(); }
	Vector2 pad_right_stick() const;
	bool pad_button_pressed(int p_button) const;
	// For each of the p_count buttons, whether any connected pad holds it; the pads are listed once.
	void pad_buttons_pressed(const int *p_buttons, bool *r_pressed, int p_count) const;
	void pad_rumble(float p_weak, float p_strong, float p_seconds);
	void update_pad_status(float p_delta);
	bool interact_input() const;
	// One rising-edge examination: r_prev takes p_held whatever the caller then does.
	static bool rising_edge(bool p_held, bool &r_prev);
	void hotkey_help();
	void hotkey_album();
	void hotkeys_main();
	void hotkeys_photo();
	void hotkey_weather();
	void set_master_volume(float p_volume);

	// Movement (player_movement.cpp).
	void physics_step();

	// Camera (player_camera.cpp).
	void camera_input(float p_delta);
	void update_camera(float p_delta);

	// Interaction (player_interaction.cpp).
	void scan_interactables();

	// Ground (player_ground.cpp).
	int surface_kind();
	void play_step_sound(int p_kind, float p_pitch);
	void play_surface_sound(int p_kind);
	void update_steps(bool p_on_floor, double p_delta);
	void update_body_stains(double p_delta);
	void update_rustle(bool p_in_bush);
	void spawn_footprint(int p_type, const Vector3 &p_position, float p_yaw, float p_scale, int p_surface);

	// Body effects (player_effects.cpp).
	void build_skate_shoes();
	void build_swim_propeller();
	void build_swim_bubbles();
	void build_breath();
	void build_glow_trail();
	void update_glow_trail(float p_delta);
	void update_bubbles();

	// Sound set (player_sounds.cpp).
	void load_sound_set();
	void load_ui_sounds();

	// HUD, toasts, UI sounds and settings (player_hud.cpp).
	void build_hud_labels();
	void build_hint_and_guide();
	void set_hud_visible(bool p_visible);
	void hide_hud_for_cutscene();
	// Shows or hides the debug overlay; the next frame refreshes its text.
	void toggle_debug_overlay();
	void show_toast(const String &p_text, float p_seconds);
	void play_ui_sound(int p_kind);
	void load_settings();
	// True when the file was written whole.
	bool save_settings();

	// Screens, sleep, body and costumes, fireworks and wishes (player_photo.cpp, player_album.cpp,
	// player_help.cpp, player_map.cpp, player_sleep.cpp, player_costume.cpp, player_wishes.cpp,
	// player_fireworks.cpp).
	void build_photo_overlays();
	void build_photo_camera_attributes();
	void build_album();
	void build_help();
	void build_map();
	void build_sleep_overlay();
	void rebuild_body();
	void build_wish_effect();
	void sleep_frame(double p_delta);
	void start_sleep(const Vector3 &p_bed_pos, float p_yaw);
	void stop_sleep();
	void teleport_to(const Vector3 &p_position);
	void toggle_map();
	void toggle_album();
	void close_album();
	void album_prev_page();
	void album_next_page();
	void toggle_help();
	void close_help();
	void set_photo_mode(bool p_enabled);
	void save_screenshot();
	void apply_photo_filter();
	bool try_star_wish();
	void launch_firework();
	void update_firework_flashes(float p_delta);
	void _on_map_gui_input(const Ref<InputEvent> &p_event);
	void _on_map_bg_gui_input(const Ref<InputEvent> &p_event);
	void _on_map_mouse_exited();
	void _on_firework_burst(Node *p_burst, Node *p_sparks, Node *p_willow, Node *p_bang_voice, Node *p_flash_light, float p_max_energy);
	void _on_firework_cleanup(Node *p_burst_root, Node *p_rocket, Node *p_launch_voice);

	// The screens' own builders and steps (player_help.cpp, player_photo.cpp, player_album.cpp,
	// player_map.cpp, player_sleep.cpp).
	static constexpr int MAP_CHART_PIXELS = 256;
	// The lake valley's chart, painted from the landmarks' rules; world x and z from -110 m to 110 m.
	static Ref<Image> paint_map_chart();
	void add_photo_grid_line(bool p_vertical, float p_fraction);
	Ref<StyleBoxTexture> make_paper_stylebox(float p_opacity) const;
	Button *make_album_button(const Ref<Font> &p_font, Node *p_parent, const String &p_name, const String &p_text) const;
	void make_map_label(const Ref<Font> &p_font, Control *p_parent, const String &p_text, const Color &p_color, float p_x, float p_z) const;
	void refresh_album_page();
	void update_sleep(double p_delta);
};

} // namespace godot
