/*
 * Covers the player's life cycle: construction, the build at READY, the frame work and the cleanup
 * on leaving the tree. READY creates the prompt, HUD, screens, effects and voices, loads the
 * settings and seeds the random generator. From then on the process notification drives the pad,
 * camera, timers and visual effects, while the physics notification goes straight to physics_step.
 * Some settings take effect only after a short delay that READY starts and the frame work counts
 * down.
 */
#include "entities/player/player.h"

#include "interactables/interactable.h"
#include "kit/editor.h"
#include "kit/font.h"
#include "kit/lookup.h"
#include "world/footprint_manager.h"
#include "world/landing_press.h"
#include "world/sky_cycle.h"
#include "world/terrain_builder.h"

#include <godot_cpp/classes/audio_stream_player.hpp>
#include <godot_cpp/classes/camera3d.hpp>
#include <godot_cpp/classes/canvas_layer.hpp>
#include <godot_cpp/classes/display_server.hpp>
#include <godot_cpp/classes/font.hpp>
#include <godot_cpp/classes/input.hpp>
#include <godot_cpp/classes/label3d.hpp>
#include <godot_cpp/classes/mesh_instance3d.hpp>
#include <godot_cpp/classes/torus_mesh.hpp>
#include <godot_cpp/core/class_db.hpp>

#include <cmath>

namespace godot {

// Hands out the addresses of two members, so the loan must end before the object does; the
// destructor sees to that.
Player::Player() {
	lend_landing_press(this, { &landing_trample_time, &landing_position });
}

Player::~Player() {
	take_back_landing_press(this);
}

// The bound names are what scripts, deferred calls and name-based callbacks use, so renaming one
// here breaks such callers even though the C++ still compiles.
void Player::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_move_speed", "speed"), &Player::set_move_speed);
	ClassDB::bind_method(D_METHOD("get_move_speed"), &Player::get_move_speed);
	ClassDB::bind_method(D_METHOD("set_jump_velocity", "velocity"), &Player::set_jump_velocity);
	ClassDB::bind_method(D_METHOD("get_jump_velocity"), &Player::get_jump_velocity);
	ClassDB::bind_method(D_METHOD("set_camera_distance", "distance"), &Player::set_camera_distance);
	ClassDB::bind_method(D_METHOD("get_camera_distance"), &Player::get_camera_distance);
	ClassDB::bind_method(D_METHOD("set_mouse_sensitivity", "sensitivity"), &Player::set_mouse_sensitivity);
	ClassDB::bind_method(D_METHOD("get_mouse_sensitivity"), &Player::get_mouse_sensitivity);
	ClassDB::bind_method(D_METHOD("set_camera_height", "height"), &Player::set_camera_height);
	ClassDB::bind_method(D_METHOD("get_camera_height"), &Player::get_camera_height);
	ClassDB::bind_method(D_METHOD("set_costume", "costume"), &Player::set_costume);
	ClassDB::bind_method(D_METHOD("get_costume"), &Player::get_costume);
	ClassDB::bind_method(D_METHOD("start_sleep", "bed_pos", "yaw"), &Player::start_sleep);
	ClassDB::bind_method(D_METHOD("stop_sleep"), &Player::stop_sleep);
	ClassDB::bind_method(D_METHOD("get_is_sleeping"), &Player::get_is_sleeping);
	ClassDB::bind_method(D_METHOD("teleport_to", "position"), &Player::teleport_to);
	ClassDB::bind_method(D_METHOD("toggle_map"), &Player::toggle_map);
	ClassDB::bind_method(D_METHOD("get_is_map_open"), &Player::get_is_map_open);
	ClassDB::bind_method(D_METHOD("get_is_boating"), &Player::get_is_boating);
	ClassDB::bind_method(D_METHOD("get_is_sitting"), &Player::get_is_sitting);
	ClassDB::bind_method(D_METHOD("get_is_lying"), &Player::get_is_lying);
	ClassDB::bind_method(D_METHOD("get_photo_mode"), &Player::get_photo_mode);
	ClassDB::bind_method(D_METHOD("toggle_album"), &Player::toggle_album);
	ClassDB::bind_method(D_METHOD("close_album"), &Player::close_album);
	ClassDB::bind_method(D_METHOD("album_prev_page"), &Player::album_prev_page);
	ClassDB::bind_method(D_METHOD("album_next_page"), &Player::album_next_page);
	ClassDB::bind_method(D_METHOD("toggle_help"), &Player::toggle_help);
	ClassDB::bind_method(D_METHOD("close_help"), &Player::close_help);
	ClassDB::bind_method(D_METHOD("launch_firework"), &Player::launch_firework);
	ClassDB::bind_method(D_METHOD("get_star_wishes"), &Player::get_star_wishes);
	ClassDB::bind_method(D_METHOD("set_star_wishes", "n"), &Player::set_star_wishes);
	ClassDB::bind_method(D_METHOD("get_photo_filter"), &Player::get_photo_filter);
	ClassDB::bind_method(D_METHOD("get_pad_connected"), &Player::get_pad_connected);
	ClassDB::bind_method(D_METHOD("get_pad_device"), &Player::get_pad_device);
	ClassDB::bind_method(D_METHOD("get_pad_rumble_left"), &Player::get_pad_rumble_left);
	ClassDB::bind_method(D_METHOD("get_pad_left_stick"), &Player::get_pad_left_stick);
	ClassDB::bind_method(D_METHOD("apply_stick_deadzone", "raw"), &Player::apply_stick_deadzone);
	ClassDB::bind_method(D_METHOD("_on_map_gui_input", "event"), &Player::_on_map_gui_input);
	ClassDB::bind_method(D_METHOD("_on_map_bg_gui_input", "event"), &Player::_on_map_bg_gui_input);
	ClassDB::bind_method(D_METHOD("_on_map_mouse_exited"), &Player::_on_map_mouse_exited);
	ClassDB::bind_method(D_METHOD("_on_firework_burst", "burst", "sparks", "willow", "bang_voice", "flash_light", "max_energy"), &Player::_on_firework_burst);
	ClassDB::bind_method(D_METHOD("_on_firework_cleanup", "burst_root", "rocket", "launch_voice"), &Player::_on_firework_cleanup);

	// The accessors are referred to by their bound names, so these lines must follow the
	// bind_method calls above.
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "move_speed"), "set_move_speed", "get_move_speed");
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "jump_velocity"), "set_jump_velocity", "get_jump_velocity");
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "camera_distance"), "set_camera_distance", "get_camera_distance");
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "mouse_sensitivity"), "set_mouse_sensitivity", "get_mouse_sensitivity");
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "camera_height"), "set_camera_height", "get_camera_height");
}

void Player::_notification(int p_what) {
	switch (p_what) {
		case NOTIFICATION_READY: {
			_ready_build();
		} break;
		case NOTIFICATION_PROCESS: {
			_process_frame(float(get_process_delta_time()));
		} break;
		case NOTIFICATION_PHYSICS_PROCESS: {
			physics_step();
		} break;
		case NOTIFICATION_EXIT_TREE: {
			// The cleanup writes the settings file, which closing a scene in the editor must not
			// do.
			if (!in_editor()) {
				_exit_tree_cleanup();
			}
		} break;
		default:
			break;
	}
}

// Runs inside the editor too, so the scene shows the built player; only the mouse is left free there.
void Player::_ready_build() {
	// Either child may be missing, which leaves a null pointer; code using the model or camera has
	// to check first.
	model = Object::cast_to<Node3D>(get_node_or_null(NodePath("Model")));
	camera = Object::cast_to<Camera3D>(get_node_or_null(NodePath("Camera3D")));
	if (camera) {
		// A top-level node ignores its parent's transform, so the body's moves and turns do not
		// drag the camera along.
		camera->set_as_top_level(true);
		camera->set_near(0.1f);
		camera->set_far(800.0f);
	}

	// The frame work arrives through _notification, and the engine does not switch processing on
	// by itself for that.
	set_physics_process(true);
	set_process(true);
	// In radians, about 54 degrees; steeper ground counts as a wall, not as floor.
	set_floor_max_angle(0.95f);
	set_floor_snap_length(0.35f);
	set_floor_stop_on_slope_enabled(true);
	set_process_input(true);

	prompt_label = memnew(Label3D);
	prompt_label->set_billboard_mode(BaseMaterial3D::BILLBOARD_ENABLED);
	prompt_label->set_pixel_size(0.005f);
	prompt_label->set_font_size(52);
	prompt_label->set_outline_size(12);
	prompt_label->set_modulate(Color(1.0f, 0.95f, 0.7f, 1.0f));
	// Without the depth test the prompt stays readable through whatever stands in front of it.
	prompt_label->set_draw_flag(Label3D::FLAG_DISABLE_DEPTH_TEST, true);
	const Ref<Font> ui_font = load_game_font();
	if (ui_font.is_valid()) {
		prompt_label->set_font(ui_font);
	}

	Ref<TorusMesh> ring_mesh;
	ring_mesh.instantiate();
	ring_mesh->set_inner_radius(0.34f);
	ring_mesh->set_outer_radius(0.52f);
	ring_mesh->set_rings(28);
	ring_mesh->set_ring_segments(4);
	// Kept as a member because _update_target_ring changes its alpha while the ring is shown.
	target_ring_material.instantiate();
	target_ring_material->set_shading_mode(BaseMaterial3D::SHADING_MODE_UNSHADED);
	target_ring_material->set_transparency(BaseMaterial3D::TRANSPARENCY_ALPHA);
	target_ring_material->set_blend_mode(BaseMaterial3D::BLEND_MODE_ADD);
	target_ring_material->set_cull_mode(BaseMaterial3D::CULL_DISABLED);
	target_ring_material->set_flag(BaseMaterial3D::FLAG_DISABLE_FOG, true);
	target_ring_material->set_albedo(Color(1.0f, 0.84f, 0.46f, 0.34f));
	ring_mesh->set_material(target_ring_material);
	target_ring = memnew(MeshInstance3D);
	target_ring->set_name("TargetRing");
	target_ring->set_mesh(ring_mesh);
	target_ring->set_rotation(Vector3());
	target_ring->set_visible(false);
	add_child(target_ring);
	prompt_label->set_visible(false);
	add_child(prompt_label);

	hud_layer = memnew(CanvasLayer);
	hud_layer->set_layer(6);
	add_child(hud_layer);

	photo_layer = memnew(CanvasLayer);
	photo_layer->set_name("PhotoLayer");
	// Above the HUD's layer 6, so the photo overlays draw over the HUD.
	photo_layer->set_layer(9);
	add_child(photo_layer);
	build_photo_overlays();
	build_photo_camera_attributes();
	build_hud_labels();
	build_album();
	build_help();

	load_settings();
	// Starts the countdown in _process_frame that applies the HUD and fullscreen state. Zero or
	// less means nothing is pending.
	settings_apply_delay = 0.35f;

	build_hint_and_guide();
	build_map();
	// Built only if there is none yet, so an existing overlay is not replaced and left behind as a
	// second one.
	if (!sleep_layer) {
		build_sleep_overlay();
	}
	rebuild_body();
	build_skate_shoes();
	if (model) {
		build_swim_propeller();
	}
	build_swim_bubbles();
	build_breath();
	if (!wish_sparks) {
		build_wish_effect();
	}

	steps_player = memnew(AudioStreamPlayer);
	steps_player->set_name("Steps");
	steps_player->set_volume_db(-9.0f);
	steps_player->set_bus("SFX");
	add_child(steps_player);
	load_sound_set();
	rustle_player = memnew(AudioStreamPlayer);
	rustle_player->set_name("Rustle");
	rustle_player->set_volume_db(-16.0f);
	rustle_player->set_bus("SFX");
	add_child(rustle_player);
	load_ui_sounds();
	ui_voice = memnew(AudioStreamPlayer);
	ui_voice->set_name("UIVoice");
	ui_voice->set_volume_db(-10.0f);
	ui_voice->set_bus("SFX");
	add_child(ui_voice);

	// The seed follows the spawn point, so two players placed apart never share their variation.
	const Vector3 spawn = get_global_position();
	// Rounding to a signed 64-bit integer first lets negative coordinates wrap into 32 bits in a
	// defined way. A spawn at x 0, z 1 gives 19349663, then shifted by 13 bits; a spawn at the
	// origin gives seed 0.
	const uint32_t seed_z = uint32_t(uint64_t(std::llround(double(spawn.z) * 19349663.0)));
	const uint32_t seed_x = uint32_t(uint64_t(std::llround(double(spawn.x) * 73856093.0)));
	rng.seed((seed_z << 13) ^ seed_x);

	set_collision_mask_value(1, true);
	set_collision_mask_value(2, true);
	// Copied here, after the scene has set its properties, so the zoom starts from the scene's
	// distance and not from the default of 5.5.
	camera_zoom = camera_distance;

	if (!in_editor()) {
		mouse_captured = true;
		Input::get_singleton()->set_mouse_mode(Input::MOUSE_MODE_CAPTURED);
	}

	Node *parent = get_parent();
	// Adds a manager only when none is registered and no sibling bears the name. It becomes a
	// sibling because as a child it would leave the tree together with the player.
	if (!FootprintManager::instance && parent && !find_sibling<Node>(this, "FootprintManager")) {
		FootprintManager *manager = memnew(FootprintManager);
		manager->set_name("FootprintManager");
		// The parent is still becoming ready; the engine refuses a new child until it is.
		parent->call_deferred("add_child", manager);
	}
}

// The order matters: the pad status is refreshed before the camera reads input, the wheel notches
// are cleared only after that reading, and update_camera follows with this frame's input.
void Player::_process_frame(float p_delta) {
	update_pad_status(p_delta);
	// Sleep and open screens block only the camera's input; update_camera below still runs, so the
	// view keeps up with the body.
	if (!is_sleeping && !is_map_open && !is_album_open && !is_help_open) {
		camera_input(p_delta);
	}
	// Notches while the camera takes no input are dropped, not saved up.
	wheel_up_notches = 0;
	wheel_down_notches = 0;
	update_camera(p_delta);
	if (settings_apply_delay > 0.0f) {
		settings_apply_delay -= p_delta;
		// Runs once: with the delay at or below zero the outer test fails from the next frame on.
		// At 60 frames per second, 0.35 s takes about 21 frames.
		if (settings_apply_delay <= 0.0f) {
			set_hud_visible(!hud_hidden);
			// Only switches to fullscreen; when the flag is off the window keeps the mode it has.
			if (fullscreen) {
				DisplayServer::get_singleton()->window_set_mode(DisplayServer::WINDOW_MODE_FULLSCREEN);
			}
		}
	}
	_update_target_ring(p_delta);
	_refresh_debug_overlay(p_delta);
	_update_toast(p_delta);
	update_firework_flashes(p_delta);
	update_glow_trail(p_delta);
	_update_hint_hold(p_delta);
}

void Player::_update_target_ring(float p_delta) {
	// The clock also runs while the ring is hidden, so the ring reappears at whatever point of the
	// pulse the time has reached.
	target_ring_time += p_delta;
	if (!target_ring || !target_ring->is_visible()) {
		return;
	}
	const float t = target_ring_time;
	// Swings between -1 and 1 about every 2 s. The scale then ranges from 0.93 to 1.07 and the
	// alpha from 0.28 to 0.38, with 0.33 at the midpoint.
	const float pulse = std::sin(3.1f * t);
	target_ring->set_scale(Vector3(1.0f, 1.0f, 1.0f) * (1.0f + 0.07f * pulse));
	target_ring->set_rotation(Vector3(0.0f, 0.35f * t, 0.0f));
	if (target_ring_material.is_valid()) {
		target_ring_material->set_albedo(Color(1.0f, 0.84f, 0.46f, 0.28f + 0.1f * (0.5f + 0.5f * pulse)));
	}
}

// Saves the settings first, then silences the voices and lets go of the sounds.
void Player::_exit_tree_cleanup() {
	save_settings();
	AudioStreamPlayer *players[] = { steps_player, rustle_player, ui_voice };
	for (AudioStreamPlayer *player : players) {
		if (player) {
			player->stop();
			// A voice holds its own reference to its stream, so unless it is dropped here, the
			// unref calls below would not free a sound still assigned.
			player->set_stream(Ref<AudioStream>());
		}
	}
	grass_step_sound.unref();
	dirt_step_sound.unref();
	pitch_step_sound.unref();
	double_jump_sound.unref();
	snow_step_sound.unref();
	for (Ref<AudioStream> &variant : snow_step_variants) {
		variant.unref();
	}
	stone_step_sound.unref();
	ui_press_sound.unref();
	ui_back_sound.unref();
	ui_expand_sound.unref();
}

void Player::_capture_mouse() {
	mouse_captured = true;
	// Drops motion gathered before the capture, so it cannot turn the camera afterwards.
	mouse_delta = Vector2();
	Input::get_singleton()->set_mouse_mode(Input::MOUSE_MODE_CAPTURED);
}

void Player::set_move_speed(double p_speed) {
	move_speed = p_speed;
}

void Player::set_jump_velocity(double p_velocity) {
	jump_velocity = p_velocity;
}

// Leaves camera_zoom alone: that took its value at READY, so a later call here does not change it.
void Player::set_camera_distance(double p_distance) {
	camera_distance = p_distance;
}

void Player::set_mouse_sensitivity(double p_sensitivity) {
	mouse_sensitivity = p_sensitivity;
	// Vertical look follows at a fixed ratio, so both must be set together: 0.0032 gives 0.0028,
	// the same pair as the defaults.
	mouse_sensitivity_y = 0.875 * p_sensitivity;
}

void Player::set_camera_height(double p_height) {
	camera_height = p_height;
}

void Player::set_star_wishes(int p_count) {
	// A negative count becomes 0, so -3 is stored as 0.
	star_wishes = p_count > 0 ? p_count : 0;
}

} // namespace godot
