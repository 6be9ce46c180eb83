/*
 * Plays the finale, from the ship leaving its berth to the title screen. start_departure sets the
 * scene once: it freezes the player on deck, lays the course curve and resets the clock, and
 * advance_departure then carries everything on by one time step. The ship is steered, not pinned
 * to the curve: path_offset runs along the course and the ship turns towards a point ahead of it.
 * Screens, wake or camera that are null are skipped.
 */
#include "props/ship_quest.h"

#include "entities/player/player.h"
#include "kit/clips.h"
#include "kit/lookup.h"
#include "world/terrain_builder.h"

#include <godot_cpp/classes/audio_stream_player.hpp>
#include <godot_cpp/core/memory.hpp>

#include <algorithm>
#include <cmath>

namespace godot {

// The points are joined by straight segments, about 203 m in all. At SAIL_SPEED 6 that is nearly
// 34 s, so the course lasts almost exactly until DEPARTURE_END; a change to the points or the
// speed shifts that match.
const float ShipQuest::COURSE[COURSE_POINTS][2] = {
	{ -60.0f, 70.0f },
	{ -66.0f, 64.0f },
	{ -80.0f, 58.0f },
	{ -92.0f, 44.0f },
	{ -102.0f, 30.0f },
	{ -116.0f, 22.0f },
	{ -124.0f, 8.0f },
	{ -138.0f, 0.0f },
	{ -150.0f, -12.0f },
	{ -165.0f, -14.0f },
	{ -182.0f, -28.0f },
	{ -200.0f, -45.0f },
	{ -212.0f, -56.0f },
};

namespace {

// Where the camera rides relative to the ship, and the point on board it watches.
const Vector3 CAMERA_OFFSET(10.5f, 5.2f, 6.5f);
const Vector3 CAMERA_TARGET(0.0f, 2.8f, 0.0f);
constexpr float COURSE_BAKE_INTERVAL = 0.8f;
// The hull floats this far below the water line.
constexpr float SHIP_DRAFT = 0.1f + 0.69f;
constexpr float SHIP_QUEST_DEPARTURE_TWO_PI = 6.2831855f;
constexpr float WRAP_LIMIT = 3.1415925f;

} // namespace

void ShipQuest::start_departure() {
	departing = true;
	if (tracker_layer) {
		tracker_layer->set_visible(false);
	}
	if (scaffold) {
		scaffold->set_visible(false);
	}

	if (Player *player = find_below_parent<Player>(this, "Player"); player && ship) {
		player->hide_hud_for_cutscene();
		// Without its own processing and collisions the player cannot walk off or push against the
		// hull, and is simply carried as a child of the ship. The position set below is therefore
		// in ship space.
		player->set_process(false);
		player->set_physics_process(false);
		player->set_collision_layer(0);
		player->set_collision_mask(0);
		player->reparent(ship, true);
		player->set_position(Vector3(0.0f, 2.05f, 1.8f));
		player->set_rotation(Vector3());
		if (Node3D *model = Object::cast_to<Node3D>(player->get_node_or_null(NodePath("Model")))) {
			model->set_scale(Vector3(1.0f, 1.0f, 1.0f));
			model->set_position(Vector3(0.0f, 0.9f, 0.0f));
			model->set_rotation(Vector3());
			model->set_visible(false);
		}
	}

	if (departure_camera && ship) {
		const Vector3 at = ship->get_global_position();
		departure_camera->set_global_position(at + CAMERA_OFFSET);
		departure_camera->look_at(at + CAMERA_TARGET, Vector3(0.0f, 1.0f, 0.0f));
		departure_camera->make_current();
	}

	path.instantiate();
	path->set_bake_interval(COURSE_BAKE_INTERVAL);
	for (const auto &point : COURSE) {
		path->add_point(Vector3(point[0], 0.0f, point[1]));
	}
	heading_valid = false;
	heading = 0.0f;
	path_offset = 0.0f;

	const Ref<AudioStream> music = load_optional_sound("res://assets/audio/goal_dreamy_harp.mp3");
	if (music.is_valid()) {
		AudioStreamPlayer *player = memnew(AudioStreamPlayer);
		player->set_name("DepartMusic");
		player->set_stream(music);
		player->set_volume_db(-8.0f);
		add_child(player);
		player->play(0.0f);
	}

	if (departure_layer) {
		departure_layer->set_visible(true);
	}
	if (title_layer) {
		title_layer->set_visible(true);
	}
	depart_time = 0.0f;
	if (wake) {
		wake->set_emitting(true);
	}
	set_process(true);
}

void ShipQuest::advance_departure(float p_delta) {
	depart_time += p_delta;
	const TerrainBuilder *ground = terrain.get();
	const float water = ground ? ground->water_level : -0.55f;
	const float length = path.is_valid() ? path->get_baked_length() : 1.0f;
	path_offset = std::min(path_offset + SAIL_SPEED * p_delta, length);

	if (ship) {
		const Vector3 p = ship->get_global_position();
		Vector3 target(COURSE[0][0], 0.0f, COURSE[0][1]);
		if (path.is_valid()) {
			target = path->sample_baked(std::min(length, path_offset + LOOK_AHEAD), false);
		}
		// Zero points along +z and grows towards +x, just like a turn about Y, so one angle serves
		// both the movement and the hull's rotation.
		const float desired = std::atan2(target.x - p.x, target.z - p.z);
		if (!heading_valid) {
			heading = desired;
			heading_valid = true;
		} else {
			// Takes the shorter way round: from heading 3.0 to desired -3.0 the raw -6.0 becomes
			// about 0.283. A difference smaller than step is added whole, so the bow does not
			// swing past its target.
			float d = desired - heading;
			while (d > WRAP_LIMIT) {
				d -= SHIP_QUEST_DEPARTURE_TWO_PI;
			}
			while (d < -WRAP_LIMIT) {
				d += SHIP_QUEST_DEPARTURE_TWO_PI;
			}
			const float step = TURN_RATE * p_delta;
			if (d < -step) {
				heading -= step;
			} else {
				heading += std::min(step, d);
			}
		}
		// The factor for the height is capped at 1 so that a long frame cannot overshoot the
		// floating level.
		const Vector3 next(p.x + SAIL_SPEED * std::sin(heading) * p_delta,
				p.y + (water - SHIP_DRAFT - p.y) * std::min(1.0f, 1.2f * p_delta),
				p.z + SAIL_SPEED * std::cos(heading) * p_delta);
		ship->set_global_position(next);
		ship->set_global_rotation(Vector3(0.0f, heading, 0.008f * std::sin(0.6f * depart_time)));

		if (departure_camera) {
			const Vector3 s = ship->get_global_position();
			const Vector3 c = departure_camera->get_global_position();
			const float k = std::min(1.0f, 1.1f * p_delta);
			// The offset is in world axes, so the camera trails the ship but does not swing round
			// when it turns.
			departure_camera->set_global_position(c + (s + CAMERA_OFFSET - c) * k);
			departure_camera->look_at(s + CAMERA_TARGET, Vector3(0.0f, 1.0f, 0.0f));
		}
	}

	if (fade_rect) {
		// The fade takes four seconds and is opaque at 29 s; the title appears at 27.5 s, over an
		// alpha of 0.625.
		const float alpha = std::clamp((depart_time - FADE_START) * 0.25f, 0.0f, 1.0f);
		fade_rect->set_color(Color(0.98f, 0.97f, 0.93f, alpha));
		if (title_label) {
			title_label->set_visible(depart_time > TITLE_TIME);
		}
		if (subtitle_label) {
			subtitle_label->set_visible(depart_time > SUBTITLE_TIME);
		}
	}
	if (depart_time > DEPARTURE_END) {
		set_process(false);
	}
}

} // namespace godot
