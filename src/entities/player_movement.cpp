/*
 * Moves and poses the player for one physics frame. physics_step picks one path: an open screen,
 * sleep, photo mode, a held pose or free movement, and only the last takes movement input.
 * _free_movement goes from input to ground state, velocity and move_and_slide, then corrects the
 * swimming depth and poses the figure from the velocity that results. The previous key states,
 * jump_count, was_on_floor and the turn angles carry over between frames.
 */
#include "entities/player.h"

#include "props/rowboat.h"
#include "world/sky_cycle.h"
#include "world/terrain_builder.h"

#include <godot_cpp/classes/audio_stream_player.hpp>
#include <godot_cpp/classes/input.hpp>
#include <godot_cpp/classes/label3d.hpp>
#include <godot_cpp/classes/mesh_instance3d.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace godot {

namespace {

const Vector3 AXIS_X(1.0f, 0.0f, 0.0f);
const Vector3 AXIS_Y(0.0f, 1.0f, 0.0f);
const Vector3 AXIS_Z(0.0f, 0.0f, 1.0f);
const double HALF_PI = 1.570796;
const double TAU = 6.283185307179586;
const Vector3 RESPAWN_POINT(0.0f, 0.5f, -28.0f);

float horizontal_length(const Vector3 &p_v) {
	return std::sqrt(p_v.x * p_v.x + p_v.z * p_v.z);
}

// Places the figure with its own rotation and squash; the squash acts along the figure's axes.
void pose_model(Node3D *p_model, const Basis &p_rotation, const Vector3 &p_scale, const Vector3 &p_position) {
	p_model->set_transform(Transform3D(p_rotation.scaled_local(p_scale), p_position));
}

} // namespace

Basis Player::_rot(const Vector3 &p_axis, double p_angle) {
	return Basis(p_axis, real_t(p_angle));
}

// Sets zero velocity and adds no gravity, so a player caught in mid-air stays there while a screen
// is open.
bool Player::_halt_for_screen() {
	set_velocity(Vector3());
	move_and_slide();
	return true;
}

void Player::physics_step() {
	const double delta = get_physics_process_delta_time();
	if (is_map_open) {
		_halt_for_screen();
		return;
	}
	// Called before the test, so a change to is_help_open counts in this same frame; the album
	// below works the same way.
	hotkey_help();
	if (is_help_open) {
		_halt_for_screen();
		return;
	}
	hotkey_album();
	if (is_album_open) {
		_halt_for_screen();
		return;
	}
	if (is_sleeping) {
		sleep_frame(delta);
		return;
	}
	hotkeys_main();
	if (photo_mode) {
		_photo_branch();
	} else if (is_lying || is_sitting || is_boating) {
		_held_pose_branch();
	} else {
		_free_movement(delta);
	}
}

void Player::_photo_branch() {
	set_velocity(Vector3());
	move_and_slide();
	if (model) {
		model->set_visible(false);
	}
	hotkeys_photo();
	_common_tail();
}

void Player::_held_pose_branch() {
	set_velocity(Vector3());
	if (is_lying) {
		// Puts the player back on the stored spot every frame instead of calling move_and_slide,
		// so collisions don't push the figure off it.
		set_global_position(lie_position);
		if (model) {
			pose_model(model, _rot(AXIS_Y, lie_yaw) * _rot(AXIS_X, -1.35), Vector3(1.0f, 0.62f, 1.0f), Vector3(0.0f, 0.1f, 0.0f));
		}
	} else if (is_sitting) {
		set_global_position(seat_position);
		if (model) {
			pose_model(model, _rot(AXIS_Y, seat_yaw) * _rot(AXIS_X, -0.1), Vector3(1.0f, 0.65f, 1.0f), Vector3(0.0f, -0.24f, 0.0f));
		}
	} else {
		facing = Vector3(0.0f, 0.0f, 1.0f);
		if (current_boat && model) {
			// Up to a speed of 0.1 the boat does not sway the figure; above it the tilt ranges
			// from -0.22 to -0.02.
			const float sway = std::fabs(current_boat->speed) > 0.1f ? 0.1f * std::sin(current_boat->yaw) : 0.0f;
			pose_model(model, _rot(AXIS_X, sway - 0.12f), Vector3(0.95f, 0.55f, 0.95f), Vector3(0.0f, -0.03f, 0.0f));
		}
	}
	_common_tail();
}

// Outside free movement the prompt stays hidden, and the interaction key is tracked so that the press
// that left a seat does not use something on the first free frame.
void Player::_common_tail() {
	if (prompt_label) {
		prompt_label->set_visible(false);
	}
	_hint_visible(false);
	if (target_ring) {
		target_ring->set_visible(false);
	}
	interact_key_prev = interact_input();
}

void Player::_free_movement(double p_delta) {
	const float dt = float(p_delta);

	static const StringName roll("roll");
	static const StringName firework("firework");
	static const StringName move_right("move_right");
	static const StringName move_left("move_left");
	static const StringName move_back("move_back");
	static const StringName move_forward("move_forward");
	static const StringName jump("jump");

	const bool roll_held = action_or_key(roll, KEY_R) || pad_button_pressed(JOY_BUTTON_X);
	if (rising_edge(roll_held, roll_key_prev)) {
		is_rolling = !is_rolling;
		roll_angle = 0.0;
		if (ui_voice) {
			play_ui_sound(is_rolling ? 0 : 1);
		}
	}

	const bool firework_held = action_or_key(firework, KEY_G) || pad_button_pressed(JOY_BUTTON_Y);
	if (rising_edge(firework_held, firework_key_prev)) {
		// A wish takes the press first, so a firework goes up only when no wish was made.
		if (!try_star_wish()) {
			launch_firework();
		}
	}

	// Move input, relative to the camera.
	const Vector2 stick = pad_left_stick();
	float in_x = stick.x + (action_or_key(move_right, KEY_D) ? 1.0f : 0.0f) - (action_or_key(move_left, KEY_A) ? 1.0f : 0.0f);
	float in_z = stick.y + (action_or_key(move_back, KEY_S) ? 1.0f : 0.0f) - (action_or_key(move_forward, KEY_W) ? 1.0f : 0.0f);
	in_x += (pad_button_pressed(JOY_BUTTON_DPAD_RIGHT) ? 1.0f : 0.0f) - (pad_button_pressed(JOY_BUTTON_DPAD_LEFT) ? 1.0f : 0.0f);
	in_z += (pad_button_pressed(JOY_BUTTON_DPAD_DOWN) ? 1.0f : 0.0f) - (pad_button_pressed(JOY_BUTTON_DPAD_UP) ? 1.0f : 0.0f);
	Vector3 v(in_x, 0.0f, in_z);
	// Only longer inputs are cut to length 1, so a half-tilted stick still walks slowly. D and W
	// together give (1, 0, -1), which becomes about (0.71, 0, -0.71).
	if (v.length_squared() > 1.0f) {
		v = v.is_finite() ? v.normalized() : Vector3();
	}
	if (v.length_squared() > 0.0001f) {
		v = _rot(AXIS_Y, camera_yaw).xform(v);
	}

	// The ground under the player.
	Vector3 p = get_global_position();
	TerrainBuilder *ground = _find_terrain();
	bool in_bush = false;
	float wl = 0.0f;
	float h = 0.0f;
	if (ground) {
		in_bush = ground->is_in_bush(p.x, p.z, p.y);
		on_ice = ground->is_on_frozen_lake(p.x, p.z, p.y);
		wl = ground->water_level;
		h = ground->height_at(p.x, p.z);
		if (on_ice) {
			is_swimming = false;
		} else {
			// Swimming needs water deeper than 1.25 and the player's origin more than 0.35 below
			// the surface. With the level at 0 and the ground at -2, a height of -0.5 swims and
			// -0.2 does not.
			is_swimming = wl - h > 1.25f && wl - 0.35f > p.y;
		}
	} else {
		on_ice = false;
		is_swimming = false;
	}
	if (swim_propeller && swim_propeller->is_visible() != is_swimming) {
		swim_propeller->set_visible(is_swimming);
	}
	if (is_swimming && !was_swimming) {
		if (steps_player) {
			play_surface_sound(SURFACE_WET);
		}
		if (!swim_hint_shown && _flash_hint(String::utf8("空格 上浮 · Ctrl 下潜 · 身体会自动横过来"), 4.0f)) {
			swim_hint_shown = true;
		}
	}
	was_swimming = is_swimming;
	const bool skates = on_ice && !is_rolling;
	if (skate_shoes && skate_shoes->is_visible() != skates) {
		skate_shoes->set_visible(skates);
	}

	// Exactly one factor: the bush slows even a roll.
	float s = float(move_speed);
	if (in_bush) {
		s *= 0.52f;
	} else if (is_rolling) {
		s *= 1.25f;
	} else if (on_ice) {
		s *= 1.65f;
	}

	Vector3 vel = get_velocity();
	if (is_swimming) {
		// The cap at 1 stops a long frame from overshooting the target speed; at 60 frames per
		// second b is about 0.057.
		const float b = std::min(1.0f, 3.4f * dt);
		vel.x += (4.6f * v.x - vel.x) * b;
		vel.z += (4.6f * v.z - vel.z) * b;
		s = 4.6f;
	} else if (on_ice && v.length_squared() > 0.001f) {
		// At 60 frames per second this closes 8 percent of the gap per frame while steering, and
		// the branch below only about 0.6 percent, so the player glides on after the input ends.
		vel.x += (s * v.x - vel.x) * (4.8f * dt);
		vel.z += (s * v.z - vel.z) * (4.8f * dt);
	} else if (on_ice) {
		vel.x += (0.0f - vel.x) * (0.38f * dt);
		vel.z += (0.0f - vel.z) * (0.38f * dt);
	} else {
		vel.x = s * v.x;
		vel.z = s * v.z;
	}

	const bool j = action_or_key(jump, KEY_SPACE) || pad_button_pressed(JOY_BUTTON_B);
	const bool on_floor = is_on_floor();
	if (is_swimming) {
		float up = j ? 1.0f : 0.0f;
		Input *input = Input::get_singleton();
		if (input->is_key_pressed(KEY_CTRL) || input->is_key_pressed(KEY_C)) {
			up -= 1.0f;
		}
		vel.y += (2.6f * up - vel.y) * std::min(1.0f, 4.5f * dt);
		jump_count = 0;
		flip = false;
		flip_angle = 0.0;
	} else if (on_floor) {
		vel.y = std::max(vel.y, 0.0f);
		jump_count = 0;
		flip = false;
		flip_angle = 0.0;
	} else {
		vel.y -= float(gravity) * dt;
		// Walking off an edge counts as the first jump, which leaves one jump in the air.
		if (jump_count == 0) {
			jump_count = 1;
		}
	}
	if (!is_swimming && j && !jump_key_prev) {
		if (on_floor) {
			jump_count = 1;
			vel.y = float(jump_velocity);
			if (on_ice) {
				ice_spin = true;
				ice_spin_angle = 0.0;
			}
			if (surface_kind() == SURFACE_WET) {
				play_step_sound(SURFACE_WET, 1.15f);
			}
		} else if (jump_count == 1) {
			jump_count = 2;
			// Replaces the vertical speed, so a fast fall does not weaken the second jump.
			vel.y = 0.95f * float(jump_velocity);
			flip = true;
			flip_angle = 0.0;
			if (v.length_squared() > 0.001f) {
				vel.x = 1.15f * s * v.x;
				vel.z = 1.15f * s * v.z;
			}
			if (steps_player && double_jump_sound.is_valid()) {
				const int r = std::rand() % 10;
				steps_player->set_stream(double_jump_sound);
				steps_player->set_pitch_scale(1.0f + float(r - 5) * 0.015f);
				steps_player->set_volume_db(-6.0f);
				steps_player->play(0.0f);
			}
		}
	}
	// Stored while swimming too, so a key held on leaving the water does not count as a new press.
	jump_key_prev = j;

	set_velocity(vel);
	move_and_slide();

	if (is_swimming && ground) {
		p = get_global_position();
		// Keeps a swimmer 0.75 away from both bottom and surface. The upper limit lies deeper than
		// the 0.35 that swimming requires, so floating at the top does not switch swimming off and
		// on.
		const float bottom = ground->height_at(p.x, p.z) + 0.75f;
		const float top = wl - 0.75f;
		vel = get_velocity();
		bool limited = false;
		if (p.y > top) {
			p.y = top;
			vel.y = std::min(vel.y, 0.0f);
			// Where the water is too shallow for both limits, the bottom wins.
			if (bottom > top) {
				p.y = bottom;
			}
			limited = true;
		} else if (p.y < bottom) {
			p.y = bottom;
			vel.y = std::max(vel.y, 0.0f);
			limited = true;
		}
		if (limited) {
			set_global_position(p);
			set_velocity(vel);
		}
	}

	if (get_global_position().y < -60.0f) {
		set_global_position(RESPAWN_POINT);
		vel = get_velocity();
		vel.y = 0.0f;
		set_velocity(vel);
	}
	if (landing_trample_time > 0.0) {
		landing_trample_time = std::max(0.0, landing_trample_time - p_delta);
	}

	// Read again after the move. was_on_floor is set only after update_steps, so during that call
	// it still holds the last frame's value.
	const bool floor_now = is_on_floor();
	update_steps(floor_now, p_delta);
	was_on_floor = floor_now;
	if (floor_now) {
		update_rustle(in_bush);
	}

	vel = get_velocity();
	const float planar = horizontal_length(vel);
	if (model) {
		Vector3 dir = v;
		if (v.length_squared() > 0.0001f) {
			facing = v;
		} else {
			dir = facing;
		}
		const double yaw = std::atan2(dir.x, dir.z);
		if (is_swimming) {
			const float lean = std::min(std::max(-0.14f * vel.y, -0.55f), 0.55f);
			swim_time += p_delta;
			swim_wobble = 0.06f * std::sin(2.1f * float(swim_time));
			// The quarter turn about x lays the body flat, and lean tips it with the vertical
			// speed by at most 0.55. The position keeps the point 0.9 up the body at a height of
			// 0.62.
			const Basis b = _rot(AXIS_Y, yaw) * _rot(AXIS_X, lean + HALF_PI) * _rot(AXIS_Z, swim_wobble);
			model->set_transform(Transform3D(b, Vector3(0.0f, 0.62f, 0.0f) - b.xform(Vector3(0.0f, 0.9f, 0.0f))));
			if (propeller_blades) {
				propeller_blades->rotate_object_local(AXIS_Y, (6.0f * planar + 5.0f) * dt);
			}
		} else if (is_rolling) {
			if (planar > 0.15f) {
				// Speed times time is distance, so the roll turns 6.5 radians per unit travelled,
				// however fast the player goes.
				roll_angle -= 6.5 * planar * p_delta;
			}
			const Basis b = _rot(AXIS_Y, yaw) * _rot(AXIS_X, roll_angle) * _rot(AXIS_Z, HALF_PI);
			model->set_transform(Transform3D(b, Vector3(0.0f, 0.38f, 0.0f) - b.xform(Vector3(0.0f, 0.9f, 0.0f))));
		} else {
			double tilt = 0.0;
			if (interact_nod_time > 0.0) {
				interact_nod_time -= p_delta;
				// The nod fills the last half second of the timer: 0 with 0.5 left, its peak of
				// 0.5 at 0.25, and 0 again at the end.
				tilt = 0.5 * std::sin((1.0 - std::min(std::max(2.0 * interact_nod_time, 0.0), 1.0)) * Math_PI);
			}
			if (ice_spin) {
				if (floor_now) {
					ice_spin = false;
					ice_spin_angle = 0.0;
				} else if (ice_spin_angle < TAU) {
					// Stops at a full turn, which looks the same as none, so a finished spin can
					// be reset on landing without a visible jump. The turn takes about 0.55 s.
					ice_spin_angle = std::min(TAU, ice_spin_angle + 11.4 * p_delta);
				}
			}
			if (flip) {
				if (floor_now) {
					flip = false;
					flip_angle = 0.0;
				} else if (flip_angle < TAU) {
					flip_angle = std::min(TAU, flip_angle + 13.5 * p_delta);
				}
			}
			Vector3 bob;
			if (planar > 0.6f && floor_now) {
				// Tied to distance, so the bobbing keeps pace with the speed; the absolute sine
				// gives one bounce per 1.05 units or so.
				bob_phase += 2.99 * planar * p_delta;
				bob.y = 0.05f * std::fabs(std::sin(float(bob_phase)));
			}
			// The ice spin and the second jump's turn are both added to the yaw, so both go about
			// the upright axis.
			model->set_transform(Transform3D(_rot(AXIS_Y, yaw + ice_spin_angle + flip_angle) * _rot(AXIS_X, tilt), bob));
		}
	} else if (v.length_squared() > 0.0001f) {
		facing = v;
	}

	update_bubbles();
	_meteor_hint();
	_update_breath(p_delta);
	hotkey_weather();
	scan_interactables();
}

void Player::_meteor_hint() {
	SkyCycle *night_sky = _find_sky();
	if (!night_sky || night_sky->meteor_count <= seen_meteor_count) {
		return;
	}
	// Stored before the flash is tested, so a meteor too faint for the message is not looked at
	// again.
	seen_meteor_count = night_sky->meteor_count;
	if (night_sky->meteor_flash > 0.4f) {
		show_toast(String::utf8("流星划过 · 按 G 许愿"), 2.6f);
	}
}

} // namespace godot
