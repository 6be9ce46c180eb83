/*
 * Startles a basking turtle off its log when the player nears and brings it back after a wait.
 * READY builds the meshes and starts processing; each frame then runs advance, which turns the
 * player's distance and a countdown into in_water. That flag, together with the hour and the snow,
 * decides whether the turtle is shown, so being in the water simply means being hidden.
 */
#include "props/turtle_log.h"

#include "kit/editor.h"
#include "kit/lookup.h"
#include "kit/mesh.h"
#include "world/sky_cycle.h"

#include <godot_cpp/core/class_db.hpp>

namespace godot {

namespace {

constexpr float TURTLE_LOG_HALF_PI = 1.57079632679f;
const Vector3 TURTLE_SPOT(0.05f, 0.22f, -0.18f);
const Color TURTLE_SKIN(0.44f, 0.48f, 0.26f);

} // namespace

void TurtleLog::advance(float p_delta) {
	if (!is_inside_tree()) {
		return;
	}
	Node3D *watcher = keep_neighbour(player, this, "Player", Lookup::FROM_ROOT);
	const SkyCycle *known = keep_neighbour(sky, this, "SkyCycle", Lookup::FROM_ROOT);
	// With no sky found the turtle basks at any hour. With one, 0.27 to 0.73 of a day is roughly
	// 06:29 to 17:31.
	const bool basking_weather = !known || (known->time_of_day > 0.27f && known->time_of_day < 0.73f && known->snow_amount < 0.4f);

	if (watcher) {
		const float d = watcher->get_global_position().distance_to(get_global_position() + Vector3(0, 0.25f, 0));
		if (in_water) {
			hide_timer -= p_delta;
			// Returning needs more room than startling (3.0 against 2.2), so a player standing at
			// 2.5 neither scares off a basking turtle nor lets a hidden one come back.
			if (hide_timer <= 0.0f && d > CLEAR_DISTANCE) {
				in_water = false;
			}
		} else if (d < STARTLE_DISTANCE) {
			in_water = true;
			plops += 1;
			// The frame of the splash already counts toward the eight seconds.
			hide_timer = HIDE_SECONDS - p_delta;
		}
	} else if (in_water) {
		// With no player to keep clear of, the countdown alone brings the turtle back.
		hide_timer -= p_delta;
		if (hide_timer <= 0.0f) {
			in_water = false;
		}
	}

	if (turtle) {
		turtle->set_visible(basking_weather && !in_water);
		if (!in_water) {
			turtle->set_position(TURTLE_SPOT);
		}
	}
}

void TurtleLog::_build() {
	const Ref<Shader> toon = load_toon_shader();
	add_toon_mesh(this, make_cylinder_mesh(0.2f, 0.2f, 1.8f, 10, 1), toon, Color(0.46f, 0.32f, 0.20f), Vector3(0, 0.1f, 0), Vector3(0, 0.5f, TURTLE_LOG_HALF_PI), Vector3(1, 1, 1), 0.2f);

	turtle = add_pivot(this, "Turtle", TURTLE_SPOT);
	add_toon_sphere(turtle, toon, Vector3(), Color(0.40f, 0.46f, 0.26f), 0.16f)->set_scale(Vector3(1.2f, 0.55f, 1.0f));
	add_toon_sphere(turtle, toon, Vector3(0.19f, 0, 0), Color(0.50f, 0.54f, 0.30f), 0.06f);
	const Vector3 legs[] = { Vector3(-0.12f, -0.06f, -0.12f), Vector3(0.12f, -0.06f, -0.12f), Vector3(-0.12f, -0.06f, 0.12f), Vector3(0.12f, -0.06f, 0.12f) };
	for (const Vector3 &leg : legs) {
		add_toon_box(turtle, toon, Vector3(0.06f, 0.03f, 0.08f), leg, TURTLE_SKIN);
	}
	add_toon_box(turtle, toon, Vector3(0.06f, 0.03f, 0.06f), Vector3(-0.18f, 0, 0), TURTLE_SKIN);
}

void TurtleLog::_bind_methods() {
	ClassDB::bind_method(D_METHOD("get_in_water"), &TurtleLog::get_in_water);
	ClassDB::bind_method(D_METHOD("get_plops"), &TurtleLog::get_plops);
}

void TurtleLog::_notification(int p_what) {
	switch (p_what) {
		case NOTIFICATION_READY: {
			if (in_editor()) {
				return;
			}
			_build();
			set_process(true);
		} break;
		case NOTIFICATION_PROCESS: {
			advance(static_cast<float>(get_process_delta_time()));
		} break;
		default:
			break;
	}
}

} // namespace godot
