/*
 * Runs the player's physics frame: input, ground sampling, velocity, the move itself and the pose
 * of the figure. physics_step picks one state per frame; open screens and sleep end the frame
 * early, and otherwise photo mode, a held pose or free movement takes over. Free movement is a
 * fixed chain of steps that pass a FreeMoveFrame along, while anything that must outlast the
 * frame, such as the swimming and ice flags, the jump count and the previous key states, lives in
 * members. Steps before move_and_slide build the velocity; those after it correct the position and
 * pose the figure from the result.
 */
#include "entities/player/player.h"

#include "kit/lookup.h"
#include "props/rowboat.h"
#include "world/sky_cycle.h"
#include "world/terrain_builder.h"
#include "world/terrain_placement.h"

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

// One full turn of the body in the air at p_rate radians a second, ended by the landing.
void spin_turn(bool &r_spinning, double &r_angle, double p_rate, bool p_on_floor, double p_delta) {
	if (!r_spinning) {
		return;
	}
	if (p_on_floor) {
		r_spinning = false;
		r_angle = 0.0;
	} else if (r_angle < TAU) {
		// The angle stops at a full circle, which looks the same as zero, so a long fall shows one
		// turn only and the reset on landing causes no jump. At 11.4 radians a second the turn
		// takes about 0.55 seconds.
		r_angle = std::min(TAU, r_angle + p_rate * p_delta);
	}
}

// Places the figure with its own rotation and squash; the squash acts along the figure's axes.
void pose_model(Node3D *p_model, const Basis &p_rotation, const Vector3 &p_scale, const Vector3 &p_position) {
	p_model->set_transform(Transform3D(p_rotation.scaled_local(p_scale), p_position));
}

} // namespace

Basis Player::_rot(const Vector3 &p_axis, double p_angle) {
	return Basis(p_axis, real_t(p_angle));
}

// Clears the velocity so that no momentum is left over when the screen closes. The result is
// always true, and physics_step does not use it.
bool Player::_halt_for_screen() {
	set_velocity(Vector3());
	move_and_slide();
	return true;
}

// The order sets the priority: with the map open the help and album keys are not polled here, and
// a sleeping player does not reach hotkeys_main. Each of those two keys is polled before its flag
// is tested, so a change to the flag counts within the same frame.
void Player::physics_step() {
	const double delta = get_physics_process_delta_time();
	if (is_map_open) {
		_halt_for_screen();
		return;
	}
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

// The position is written afresh every frame while lying or sitting, and nothing calls
// move_and_slide, so collisions cannot push the player off the spot. In a boat the position is not
// set here.
void Player::_held_pose_branch() {
	set_velocity(Vector3());
	if (is_lying) {
		set_global_position(lie_position);
		if (model) {
			// The yaw stands on the left, so the figure first tips back by 1.35 radians (about 77
			// degrees) around its own x axis and is then turned to the direction of the bed.
			pose_model(model, _rot(AXIS_Y, lie_yaw) * _rot(AXIS_X, -1.35), Vector3(1.0f, 0.62f, 1.0f), Vector3(0.0f, 0.1f, 0.0f));
		}
	} else if (is_sitting) {
		set_global_position(seat_position);
		if (model) {
			pose_model(model, _rot(AXIS_Y, seat_yaw) * _rot(AXIS_X, -0.1), Vector3(1.0f, 0.65f, 1.0f), Vector3(0.0f, -0.24f, 0.0f));
		}
	} else {
		// _pose_body falls back on this direction when there is no input, so after a boat ride the
		// figure faces +Z until the player moves.
		facing = Vector3(0.0f, 0.0f, 1.0f);
		if (current_boat && model) {
			// The tilt rests at -0.12 and swings between -0.22 and -0.02 with the boat's heading
			// once the boat is moving.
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

// What the steps of one free-movement frame hand on to each other.
struct Player::FreeMoveFrame {
	double delta = 0.0;
	float dt = 0.0f;
	// The wanted direction, turned by the camera's yaw; zero without input.
	Vector3 wish;
	// Null when no terrain was found; the bush flag and the water level then keep their defaults.
	TerrainBuilder *ground = nullptr;
	bool in_bush = false;
	float water_level = 0.0f;
	float speed = 0.0f;
	Vector3 velocity;
	// After the move.
	bool on_floor = false;
};

void Player::_free_movement(double p_delta) {
	FreeMoveFrame frame;
	frame.delta = p_delta;
	frame.dt = float(p_delta);

	_roll_key();
	_firework_key();
	// The order matters from here: the ground sample sets the swimming and ice flags that the
	// splash, the skates, the speed and both velocity steps read.
	frame.wish = _move_input();
	_sample_ground(frame);
	_enter_water();
	_show_skates();
	frame.speed = _ground_speed(frame.in_bush);

	frame.velocity = get_velocity();
	_horizontal_velocity(frame);
	_vertical_velocity(frame);
	set_velocity(frame.velocity);
	move_and_slide();

	// Done after the move, because the limits correct the position that the move arrived at.
	if (is_swimming && frame.ground) {
		_swim_depth_limits(frame);
	}
	_fall_reset(p_delta);

	// Read again after the move; _vertical_velocity still worked with the floor state of the move
	// before.
	frame.on_floor = is_on_floor();
	update_steps(frame.on_floor, p_delta);
	was_on_floor = frame.on_floor;
	if (frame.on_floor) {
		update_rustle(frame.in_bush);
	}

	_pose_body(frame);
	update_bubbles();
	_meteor_hint();
	_update_breath(p_delta);
	hotkey_weather();
	scan_interactables();
}

void Player::_roll_key() {
	static const StringName roll("roll");
	const bool roll_held = action_or_key(roll, KEY_R) || pad_button_pressed(JOY_BUTTON_X);
	if (rising_edge(roll_held, roll_key_prev)) {
		is_rolling = !is_rolling;
		// Each toggle starts from zero, so a new roll does not continue at the angle of the last
		// one.
		roll_angle = 0.0;
		if (ui_voice) {
			play_ui_sound(is_rolling ? 0 : 1);
		}
	}
}

void Player::_firework_key() {
	static const StringName firework("firework");
	const bool firework_held = action_or_key(firework, KEY_G) || pad_button_pressed(JOY_BUTTON_Y);
	if (rising_edge(firework_held, firework_key_prev)) {
		// The wish has first claim on the key; a firework goes up only when it is refused.
		if (!try_star_wish()) {
			launch_firework();
		}
	}
}

// Relative to the camera, so W moves away from it.
Vector3 Player::_move_input() {
	static const StringName move_right("move_right");
	static const StringName move_left("move_left");
	static const StringName move_back("move_back");
	static const StringName move_forward("move_forward");
	const Vector2 stick = pad_left_stick();
	// Stick, keys and d-pad add up, so opposite directions cancel, and the length limit below
	// keeps two devices together from being faster than one.
	float in_x = stick.x + (action_or_key(move_right, KEY_D) ? 1.0f : 0.0f) - (action_or_key(move_left, KEY_A) ? 1.0f : 0.0f);
	float in_z = stick.y + (action_or_key(move_back, KEY_S) ? 1.0f : 0.0f) - (action_or_key(move_forward, KEY_W) ? 1.0f : 0.0f);
	static const int dpad[4] = { JOY_BUTTON_DPAD_RIGHT, JOY_BUTTON_DPAD_LEFT, JOY_BUTTON_DPAD_DOWN, JOY_BUTTON_DPAD_UP };
	bool held[4];
	pad_buttons_pressed(dpad, held, 4);
	in_x += (held[0] ? 1.0f : 0.0f) - (held[1] ? 1.0f : 0.0f);
	in_z += (held[2] ? 1.0f : 0.0f) - (held[3] ? 1.0f : 0.0f);
	Vector3 v(in_x, 0.0f, in_z);
	// Only longer vectors are shortened: W and D together give a length of 1.41 and come down to
	// 1, while a stick pushed halfway keeps its half speed.
	if (v.length_squared() > 1.0f) {
		v = v.is_finite() ? v.normalized() : Vector3();
	}
	if (v.length_squared() > 0.0001f) {
		v = _rot(AXIS_Y, camera_yaw).xform(v);
	}
	return v;
}

// The ground under the player decides the bush, the ice and the swimming.
void Player::_sample_ground(FreeMoveFrame &r_frame) {
	const Vector3 p = get_global_position();
	r_frame.ground = keep_terrain(terrain, this, Lookup::SIBLING, true);
	if (r_frame.ground) {
		TerrainBuilder *ground = r_frame.ground;
		r_frame.in_bush = ground->is_in_bush(p.x, p.z, p.y);
		on_ice = ground->is_on_frozen_lake(p.x, p.z, p.y);
		r_frame.water_level = ground->water_level;
		const float h = standing_ground.height_at(*ground, p.x, p.z);
		if (on_ice) {
			is_swimming = false;
		} else {
			// Swimming needs water deeper than 1.25 and a player more than 0.35 below the surface.
			// With water at 0 and ground at -2, a height of -0.5 swims and -0.2 does not.
			is_swimming = r_frame.water_level - h > 1.25f && r_frame.water_level - 0.35f > p.y;
		}
	} else {
		on_ice = false;
		is_swimming = false;
	}
	if (swim_propeller && swim_propeller->is_visible() != is_swimming) {
		swim_propeller->set_visible(is_swimming);
	}
}

void Player::_enter_water() {
	if (is_swimming && !was_swimming) {
		if (steps_player) {
			play_surface_sound(SURFACE_WET);
		}
		// The flag is set only when the hint was really shown; otherwise the next dive tries
		// again.
		if (!swim_hint_shown && flash_hint(this, String::utf8("空格 上浮 · Ctrl 下潜 · 身体会自动横过来"), 4.0f, Lookup::SIBLING)) {
			swim_hint_shown = true;
		}
	}
	was_swimming = is_swimming;
}

void Player::_show_skates() {
	const bool skates = on_ice && !is_rolling;
	if (skate_shoes && skate_shoes->is_visible() != skates) {
		skate_shoes->set_visible(skates);
	}
}

// Exactly one factor: the bush slows even a roll.
float Player::_ground_speed(bool p_in_bush) const {
	float s = float(move_speed);
	if (p_in_bush) {
		s *= 0.52f;
	} else if (is_rolling) {
		// This comes before the ice, so rolling on a frozen lake gives 1.25 and not 1.65.
		s *= 1.25f;
	} else if (on_ice) {
		s *= 1.65f;
	}
	return s;
}

// Land turns at once; water and ice ease towards the wanted speed, and ice without input glides on.
void Player::_horizontal_velocity(FreeMoveFrame &r_frame) const {
	const Vector3 &v = r_frame.wish;
	const float s = r_frame.speed;
	const float dt = r_frame.dt;
	Vector3 &vel = r_frame.velocity;
	if (is_swimming) {
		// The share of the gap closed in this frame. The cap at 1 makes a very long frame land on
		// the wanted speed instead of overshooting it.
		const float b = std::min(1.0f, 3.4f * dt);
		vel.x += (4.6f * v.x - vel.x) * b;
		vel.z += (4.6f * v.z - vel.z) * b;
		r_frame.speed = 4.6f;
	} else if (on_ice && v.length_squared() > 0.001f) {
		// At 60 frames a second this closes 8 percent of the gap per frame, so turns drift; the
		// glide without input below loses only about 0.6 percent per frame.
		vel.x += (s * v.x - vel.x) * (4.8f * dt);
		vel.z += (s * v.z - vel.z) * (4.8f * dt);
	} else if (on_ice) {
		vel.x += (0.0f - vel.x) * (0.38f * dt);
		vel.z += (0.0f - vel.z) * (0.38f * dt);
	} else {
		vel.x = s * v.x;
		vel.z = s * v.z;
	}
}

void Player::_vertical_velocity(FreeMoveFrame &r_frame) {
	static const StringName jump("jump");
	const bool j = action_or_key(jump, KEY_SPACE) || pad_button_pressed(JOY_BUTTON_B);
	const bool on_floor = is_on_floor();
	Vector3 &vel = r_frame.velocity;
	if (is_swimming) {
		// Both keys together cancel out. With neither, the wanted speed is zero, so the swimmer
		// comes to hover, since gravity is not applied in this branch.
		float up = j ? 1.0f : 0.0f;
		Input *input = Input::get_singleton();
		if (input->is_key_pressed(KEY_CTRL) || input->is_key_pressed(KEY_C)) {
			up -= 1.0f;
		}
		vel.y += (2.6f * up - vel.y) * std::min(1.0f, 4.5f * r_frame.dt);
		jump_count = 0;
		flip = false;
		flip_angle = 0.0;
	} else if (on_floor) {
		// Drops the downward speed but keeps an upward one.
		vel.y = std::max(vel.y, 0.0f);
		jump_count = 0;
		flip = false;
		flip_angle = 0.0;
	} else {
		vel.y -= float(gravity) * r_frame.dt;
		// Walking off an edge uses up the first jump but keeps the double jump.
		if (jump_count == 0) {
			jump_count = 1;
		}
	}
	if (!is_swimming && j && !jump_key_prev) {
		_jump_press(r_frame, on_floor);
	}
	// Updated while swimming too, so a jump key still held from rising through the water does not
	// count as a new press on leaving it.
	jump_key_prev = j;
}

void Player::_jump_press(FreeMoveFrame &r_frame, bool p_on_floor) {
	const Vector3 &v = r_frame.wish;
	Vector3 &vel = r_frame.velocity;
	if (p_on_floor) {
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
		// A count of 2 blocks further presses until the floor or the water sets it back to 0.
		jump_count = 2;
		vel.y = 0.95f * float(jump_velocity);
		flip = true;
		flip_angle = 0.0;
		// With input the second jump redirects the player at 1.15 times the ground speed; without
		// it the momentum stays as it was.
		if (v.length_squared() > 0.001f) {
			vel.x = 1.15f * r_frame.speed * v.x;
			vel.z = 1.15f * r_frame.speed * v.z;
		}
		if (steps_player && double_jump_sound.is_valid()) {
			// Ten steps of pitch from 0.925 to 1.06, so that repeated jumps do not sound
			// identical.
			const int r = std::rand() % 10;
			steps_player->set_stream(double_jump_sound);
			steps_player->set_pitch_scale(1.0f + float(r - 5) * 0.015f);
			steps_player->set_volume_db(-6.0f);
			steps_player->play(0.0f);
		}
	}
}

void Player::_swim_depth_limits(const FreeMoveFrame &p_frame) {
	Vector3 p = get_global_position();
	const float bottom = p_frame.ground->height_at(p.x, p.z) + 0.75f;
	// Lower than the 0.35 that _sample_ground asks for, so a swimmer held at the top limit still
	// counts as swimming and does not flicker between the two states.
	const float top = p_frame.water_level - 0.75f;
	Vector3 vel = get_velocity();
	bool limited = false;
	if (p.y > top) {
		p.y = top;
		// Only the part of the velocity that points out of the allowed range is removed, so the
		// player can turn back at once.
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

// A fall out of the world puts the player back at the start, keeping the horizontal momentum.
void Player::_fall_reset(double p_delta) {
	if (get_global_position().y < -60.0f) {
		set_global_position(RESPAWN_POINT);
		Vector3 vel = get_velocity();
		// Otherwise the speed gathered in the long fall would carry on from the respawn point.
		vel.y = 0.0f;
		set_velocity(vel);
	}
	if (landing_trample_time > 0.0) {
		landing_trample_time = std::max(0.0, landing_trample_time - p_delta);
	}
}

// The body turns to the last direction moved; the swim pose wins over the roll.
void Player::_pose_body(const FreeMoveFrame &p_frame) {
	const Vector3 &v = p_frame.wish;
	const Vector3 vel = get_velocity();
	const float planar = horizontal_length(vel);
	if (!model) {
		if (v.length_squared() > 0.0001f) {
			facing = v;
		}
		return;
	}
	Vector3 dir = v;
	if (v.length_squared() > 0.0001f) {
		facing = v;
	} else {
		dir = facing;
	}
	// With x as the first argument, +Z gives a yaw of 0 and +X a quarter turn, matching a figure
	// whose front is +Z.
	const double yaw = std::atan2(dir.x, dir.z);
	if (is_swimming) {
		_pose_swimming(yaw, vel, planar, p_frame.delta);
	} else if (is_rolling) {
		_pose_rolling(yaw, planar, p_frame.delta);
	} else {
		_pose_upright(yaw, planar, p_frame.on_floor, p_frame.delta);
	}
}

void Player::_pose_swimming(double p_yaw, const Vector3 &p_velocity, float p_planar, double p_delta) {
	// Rising lifts the head end and sinking lowers it: at 2.6 upwards the lean is about -0.36 from
	// level. The clamp takes hold at a vertical speed of about 3.9.
	const float lean = std::min(std::max(-0.14f * p_velocity.y, -0.55f), 0.55f);
	swim_time += p_delta;
	swim_wobble = 0.06f * std::sin(2.1f * float(swim_time));
	const Basis b = _rot(AXIS_Y, p_yaw) * _rot(AXIS_X, lean + HALF_PI) * _rot(AXIS_Z, swim_wobble);
	// Subtracting the turned offset makes the point 0.9 up the figure the pivot: it stays at
	// height 0.62 whatever the rotation. Rolling uses the same method at height 0.38.
	model->set_transform(Transform3D(b, Vector3(0.0f, 0.62f, 0.0f) - b.xform(Vector3(0.0f, 0.9f, 0.0f))));
	if (propeller_blades) {
		propeller_blades->rotate_object_local(AXIS_Y, (6.0f * p_planar + 5.0f) * float(p_delta));
	}
}

void Player::_pose_rolling(double p_yaw, float p_planar, double p_delta) {
	if (p_planar > 0.15f) {
		roll_angle -= 6.5 * p_planar * p_delta;
	}
	// Read from the right: the figure is laid on its side, spun around its long axis, and then
	// turned so that this axis lies across the heading.
	const Basis b = _rot(AXIS_Y, p_yaw) * _rot(AXIS_X, roll_angle) * _rot(AXIS_Z, HALF_PI);
	model->set_transform(Transform3D(b, Vector3(0.0f, 0.38f, 0.0f) - b.xform(Vector3(0.0f, 0.9f, 0.0f))));
}

// Upright: the nod after a use, the spin of a jump from the ice, the double jump's flip and the
// walking bob.
void Player::_pose_upright(double p_yaw, float p_planar, bool p_on_floor, double p_delta) {
	double tilt = 0.0;
	if (interact_nod_time > 0.0) {
		interact_nod_time -= p_delta;
		// The nod fills the last half second of the timer: 0.5 left gives no tilt, 0.25 the full
		// 0.5 radians, and 0 none again.
		tilt = 0.5 * std::sin((1.0 - std::min(std::max(2.0 * interact_nod_time, 0.0), 1.0)) * Math_PI);
	}
	spin_turn(ice_spin, ice_spin_angle, 11.4, p_on_floor, p_delta);
	spin_turn(flip, flip_angle, 13.5, p_on_floor, p_delta);
	Vector3 bob;
	if (p_planar > 0.6f && p_on_floor) {
		// The phase grows with distance and not with time, so there is one bob for about every
		// 1.05 units walked at any speed.
		bob_phase += 2.99 * p_planar * p_delta;
		bob.y = 0.05f * std::fabs(std::sin(float(bob_phase)));
	}
	// Both jump angles are added to the yaw, so the flip too is a turn around the vertical axis.
	model->set_transform(Transform3D(_rot(AXIS_Y, p_yaw + ice_spin_angle + flip_angle) * _rot(AXIS_X, tilt), bob));
}

void Player::_meteor_hint() {
	SkyCycle *night_sky = keep_neighbour(sky, this, "SkyCycle", Lookup::SIBLING);
	if (!night_sky || night_sky->meteor_count <= seen_meteor_count) {
		return;
	}
	// Recorded before the brightness test, so a meteor that is too faint when noticed is not
	// announced later.
	seen_meteor_count = night_sky->meteor_count;
	if (night_sky->meteor_flash > 0.4f) {
		show_toast(String::utf8("流星划过 · 按 G 许愿"), 2.6f);
	}
}

} // namespace godot
