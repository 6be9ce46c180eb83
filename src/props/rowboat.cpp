/*
 * Runs a boat that a player can board, row and leave. Boarding moves the player node under the
 * hull and switches off its collisions; leaving reverses both and sets the player down beside the
 * boat. Each physics step reads the keys, lets the rowing function work out heading, speed and
 * position against the water depth, and then lays the bobbing height over the result. Sound,
 * weather and oar stages follow once the boat is in place. The occupied flag and the player
 * pointer are set and cleared together.
 */
#include "props/rowboat.h"

#include "entities/player/player.h"
#include "kit/clips.h"
#include "kit/editor.h"
#include "kit/lookup.h"
#include "world/sky_cycle.h"
#include "world/terrain_builder.h"

#include <godot_cpp/classes/input.hpp>
#include <godot_cpp/classes/input_map.hpp>
#include <godot_cpp/core/class_db.hpp>

#include <algorithm>
#include <cmath>

namespace godot {

void Rowboat::_bind_methods() {
	bind_interactable_operations<Rowboat>();
	ClassDB::bind_method(D_METHOD("is_occupied"), &Rowboat::is_occupied);
	ClassDB::bind_method(D_METHOD("get_speed"), &Rowboat::get_speed);
}

void Rowboat::_notification(int p_what) {
	switch (p_what) {
		case NOTIFICATION_ENTER_TREE: {
			if (builds_on_entering(this)) {
				oar_splash_job.start(&Rowboat::synth_oar_splash);
				hull_lap_job.start(&Rowboat::synth_hull_lap);
			}
		} break;
		case NOTIFICATION_READY: {
			if (in_editor()) {
				return;
			}
			add_to_group("interactables");
			// Only x and z last from here; physics_step rewrites the height every frame.
			set_global_position(start_position);
			build_dock();
			build_boat();
			sky.set(find_sibling<Node>(this, "SkyCycle"));
			build_hull_lap();
			oar_splash_stream = take_clip_stream(oar_splash_job, &Rowboat::synth_oar_splash, false);
			// The splash voice hangs on the hull, so this has to come after build_boat.
			if (oar_splash_stream.is_valid() && hull) {
				oar_splash_player = add_voice(hull, "OarSplash", oar_splash_stream, -13.0f, 20.0f);
			}
			// The terrain may go by either name. If neither is found, rowing gets no depth probe
			// and the boat can go anywhere.
			terrain = find_sibling<TerrainBuilder>(this, "Terrain");
			if (!terrain) {
				terrain = find_sibling<TerrainBuilder>(this, "TerrainBuilder");
			}
			set_physics_process(true);
		} break;
		case NOTIFICATION_PHYSICS_PROCESS: {
			physics_step(float(get_physics_process_delta_time()));
		} break;
	}
}

String Rowboat::get_prompt() const {
	return occupied ? String() : String::utf8("按 E 上船");
}

Vector3 Rowboat::get_interact_pos() const {
	return get_global_position() + Vector3(0.0f, 0.35f, 0.0f);
}

float Rowboat::get_interact_distance() const {
	return 3.6f;
}

bool Rowboat::requires_line_of_sight() const {
	return false;
}

void Rowboat::interact(const Vector3 &) {
	if (occupied) {
		return;
	}
	Player *rower = find_sibling<Player>(this, "Player");
	if (rower && !occupied) {
		board(rower);
	}
}

// The guarded way in for other code: board itself checks neither for null nor for a rower already
// aboard.
void Rowboat::board_if_free(Player *p_player) {
	if (!p_player || occupied) {
		return;
	}
	board(p_player);
}

void Rowboat::leave_if_aboard() {
	if (!occupied || !player) {
		return;
	}
	disembark();
}

void Rowboat::board(Player *p_player) {
	player = p_player;
	occupied = true;
	interact_held = true;

	p_player->current_boat = this;
	p_player->is_boating = true;
	p_player->is_swimming = false;
	p_player->was_swimming = false;
	if (p_player->swim_propeller) {
		p_player->swim_propeller->set_visible(false);
	}
	p_player->set_velocity(Vector3());
	// With no layer and no mask the rower collides with nothing while carried by the hull;
	// disembark sets both again.
	p_player->set_collision_layer(0);
	p_player->set_collision_mask(0);

	if (Node3D *seat = Object::cast_to<Node3D>(get_node_or_null(NodePath("Hull")))) {
		// The reparenting keeps the world transform, so the local seat position and rotation must
		// be set after it. Without a hull the player counts as boating but stays under the old
		// parent.
		p_player->reparent(seat, true);
		p_player->set_position(Vector3(0.0f, 0.46f, -0.36f));
		p_player->set_rotation(Vector3());
	}

	flash_hint(this, String::utf8("W/S 划行（Shift 加速）· A/D 转向 · E 下船"), 4.5f, Lookup::SIBLING);
}

void Rowboat::disembark() {
	Player *rower = player;
	if (rower) {
		const float s = std::sin(yaw);
		const float c = std::cos(yaw);
		const Vector3 p = get_global_position();
		// 1.25 m square to the bow: the bow points along (sin yaw, cos yaw) in x and z, the offset
		// along (cos yaw, -sin yaw). At yaw 0 the player lands at x + 1.25.
		rower->set_global_position(Vector3(p.x + 1.25f * c, water_y - 0.35f, p.z - 1.25f * s));
		rower->set_velocity(Vector3());

		// Read before current_boat is cleared, since its parent becomes the player's new one.
		Rowboat *boat = rower->current_boat;
		rower->is_boating = false;
		rower->current_boat = nullptr;
		Node *shore = boat ? boat->get_parent() : nullptr;
		if (shore && rower->get_parent() != shore) {
			// Keeps the world transform, so the landing spot set above survives the move out of
			// the hull.
			rower->reparent(shore, true);
		}
		rower->set_collision_layer(1);
		rower->set_collision_mask(3);
		if (rower->model) {
			rower->model->set_scale(Vector3(1.0f, 1.0f, 1.0f));
		}
		rower->interact_cooldown = 0.7f;
	}
	player = nullptr;
	occupied = false;
	speed = 0.0f;
}

void Rowboat::row(const RowControls &p_controls, float p_dt, const DepthProbe &p_depth, Vector3 &r_position, float &r_yaw, float &r_speed) {
	// Opposite keys cancel out: forward with back gives 0, and the boat coasts down.
	const float throttle = (p_controls.forward ? 1.0f : 0.0f) - (p_controls.back ? 1.0f : 0.0f);
	const float turn = (p_controls.left ? 1.0f : 0.0f) - (p_controls.right ? 1.0f : 0.0f);
	float target;
	if (throttle >= 0.0f) {
		target = throttle * (p_controls.boost ? 3.4f : 2.3f);
	} else {
		target = throttle * 1.2f;
	}
	// Closes a share of the gap to the target each step. The cap at 1 keeps a very long step from
	// overshooting. At 60 steps a second, a start from rest toward 2.3 gains about 0.08 in the
	// first step.
	r_speed += std::min(1.0f, 2.2f * p_dt) * (target - r_speed);
	// The boat turns even at rest, at about 0.38 radians a second, rising with speed to about 1.23
	// at 2.3 m/s and no further. Left raises the yaw.
	r_yaw += turn * p_dt * 0.85f * (0.45f + std::min(1.0f, std::fabs(r_speed) / 2.3f));

	const Vector3 p = r_position;
	const Vector3 q = p + Vector3(std::sin(r_yaw), 0.0f, std::cos(r_yaw)) * r_speed * p_dt;
	if (!p_depth) {
		r_position = q;
		return;
	}
	// The full move is tried first, then x alone, then z alone; each test looks only at the end
	// point.
	if (p_depth(q.x, q.z) > MIN_DEPTH) {
		r_position = q;
	} else if (p_depth(q.x, p.z) > MIN_DEPTH) {
		r_position = Vector3(q.x, p.y, p.z);
		// Applied per step, against the pull toward the target: holding W along a shore at 60
		// steps a second settles near 0.42 m/s instead of 2.3.
		r_speed *= SLIDE_KEEP;
	} else if (p_depth(p.x, q.z) > MIN_DEPTH) {
		r_position = Vector3(p.x, p.y, q.z);
		r_speed *= SLIDE_KEEP;
	} else {
		// No way forward: the position stays and the speed brakes toward zero, faster than it
		// builds up.
		r_speed += std::min(1.0f, 8.0f * p_dt) * (0.0f - r_speed);
	}
}

bool Rowboat::_key_or_action(const char *p_action, int64_t p_key) const {
	Input *input = Input::get_singleton();
	if (!input) {
		return false;
	}
	InputMap *map = InputMap::get_singleton();
	const StringName action(p_action);
	// An action that exists in the input map decides alone; the raw key counts only when the
	// project has no such action.
	if (map && map->has_action(action)) {
		return input->is_action_pressed(action);
	}
	return input->is_key_pressed(Key(p_key));
}

Rowboat::RowControls Rowboat::_read_controls() const {
	RowControls controls;
	controls.forward = _key_or_action("move_forward", KEY_W);
	controls.back = _key_or_action("move_back", KEY_S);
	controls.left = _key_or_action("move_left", KEY_A);
	controls.right = _key_or_action("move_right", KEY_D);
	Input *input = Input::get_singleton();
	controls.boost = input && input->is_physical_key_pressed(KEY_SHIFT);
	return controls;
}

bool Rowboat::_leave_input() const {
	return _key_or_action("interact", KEY_E);
}

SkyCycle *Rowboat::_sky() const {
	return Object::cast_to<SkyCycle>(sky.get());
}

void Rowboat::physics_step(float p_dt) {
	clock += p_dt;
	// Tried again every step until the dock is found, then never again.
	if (!dock_props_built) {
		if (Node *dock = find_sibling<Node>(this, "Dock")) {
			build_rain_props(dock);
			dock_props_built = true;
		}
	}

	bool leave_down;
	if (occupied && player) {
		Vector3 position = get_global_position();
		DepthProbe depth;
		if (TerrainBuilder *ground = terrain) {
			depth = [ground](float p_x, float p_z) { return ground->water_level - ground->height_at(p_x, p_z); };
		}
		row(_read_controls(), p_dt, depth, position, yaw, speed);
		// Moved before the leave key is looked at, so disembark measures the landing spot from the
		// new position.
		set_global_position(position);
		leave_down = _leave_input();
		if (leave_down && !interact_held && player) {
			disembark();
		}
	} else {
		speed += std::min(1.0f, 2.0f * p_dt) * (0.0f - speed);
		Input *input = Input::get_singleton();
		// The key is followed without a rower too, so interact_held is current at the next step.
		leave_down = input && input->is_key_pressed(KEY_E);
	}
	interact_held = leave_down;

	Vector3 floating = get_global_position();
	// Set from the fixed water height, not added to the last one, so the bob cannot creep. It runs
	// between 0.055 and 0.115 above water_y, once in about 4.7 seconds.
	floating.y = water_y + 0.085f + 0.03f * std::sin(1.35f * clock);
	set_global_position(floating);
	set_rotation(Vector3(0.0f, yaw, 0.0f));

	SkyCycle *weather = _sky();
	// With no sky found, the stages below get no rain and no snow.
	const float rain = weather ? weather->rain_amount : 0.0f;
	const float snow = weather ? weather->snow_amount : 0.0f;
	_visual_stage_rock_and_swing();
	_visual_stage_drip();
	_audio_stage_hull_lap(p_dt);
	_visual_stage_wake();
	_visual_stage_weather(p_dt, snow);
	_visual_stage_rain(rain);
	_audio_stage_patter(rain);
	_visual_stage_flicker();
	_audio_stage_splash(p_dt);
	_visual_stage_oars(p_dt);
}

} // namespace godot
