/*
 * Turns player input into an orbiting third-person camera. camera_input folds keys, the right
 * stick, mouse motion and the wheel into camera_yaw, camera_pitch and camera_zoom, and
 * update_camera places the camera from those values. It eases a pivot after the player, swings the
 * camera around it and pulls it in when a ray meets an obstacle. Swimming adds limits from the
 * water surface and the ground, while sleep bypasses the orbit and glides to a spot beside the
 * bed.
 */
#include "entities/player/player.h"

#include "kit/lookup.h"
#include "kit/transform.h"
#include "world/terrain_builder.h"
#include "world/terrain_placement.h"

#include <godot_cpp/classes/camera3d.hpp>
#include <godot_cpp/classes/input.hpp>
#include <godot_cpp/classes/physics_direct_space_state3d.hpp>
#include <godot_cpp/classes/physics_ray_query_parameters3d.hpp>
#include <godot_cpp/classes/world3d.hpp>

#include <algorithm>
#include <cmath>

namespace godot {

namespace {

// Radians. The upper limit stays short of a quarter turn, about 1.571, where the camera would look
// straight down and the up vector could no longer orient it.
const double PITCH_MIN = -0.5;
const double PITCH_MAX = 1.25;

double clamp_pitch(double p_pitch) {
	return std::min(std::max(p_pitch, PITCH_MIN), PITCH_MAX);
}

} // namespace

void Player::camera_input(float p_delta) {
	if (is_map_open) {
		return;
	}
	Input *input = Input::get_singleton();
	static const StringName camera_left("camera_left");
	static const StringName camera_right("camera_right");
	const int turn = (action_or_key(camera_left, KEY_LEFT) ? 1 : 0) - (action_or_key(camera_right, KEY_RIGHT) ? 1 : 0);
	if (turn != 0) {
		camera_yaw += 2.4 * turn * p_delta;
	}
	const Vector2 right = pad_right_stick();
	if (right.length_squared() > 0.0f) {
		camera_yaw -= 2.6 * right.x * p_delta;
		camera_pitch = clamp_pitch(camera_pitch + 1.9 * right.y * p_delta);
	}

	const bool left_button = input->is_mouse_button_pressed(MOUSE_BUTTON_LEFT);
	// The latch holds the button state of the previous pass, so only a fresh press captures the
	// mouse, not a button that is still held.
	if (left_button && !mouse_press_latch && !mouse_captured) {
		_capture_mouse();
		if (ui_voice) {
			play_ui_sound(2);
		}
	}
	mouse_press_latch = left_button;
	if (!mouse_captured) {
		mouse_delta = Vector2();
		return;
	}

	Vector2 look = mouse_delta;
	mouse_delta = Vector2();
	// Velocity times frame time is a distance in pixels, so this fallback can stand in for
	// mouse_delta.
	if (!mouse_moved) {
		look = input->get_last_mouse_velocity() * p_delta;
	}
	camera_yaw -= look.x * mouse_sensitivity;
	camera_pitch = clamp_pitch(camera_pitch + look.y * mouse_sensitivity_y);

	const double zoom_min = photo_mode ? 1.2 : 2.5;
	const double zoom_max = photo_mode ? 15.0 : 9.0;
	// Takes the larger count, not the sum, so a notch seen by both the counter and the button
	// state zooms once.
	const int up = std::max(wheel_up_notches, input->is_mouse_button_pressed(MOUSE_BUTTON_WHEEL_UP) ? 1 : 0);
	const int down = std::max(wheel_down_notches, input->is_mouse_button_pressed(MOUSE_BUTTON_WHEEL_DOWN) ? 1 : 0);
	for (int i = 0; i < up; i++) {
		camera_zoom = std::max(zoom_min, camera_zoom - 0.6);
	}
	for (int i = 0; i < down; i++) {
		camera_zoom = std::min(zoom_max, camera_zoom + 0.6);
	}
}

void Player::update_camera(float p_delta) {
	if (!camera) {
		return;
	}
	const Vector3 up(0.0f, 1.0f, 0.0f);
	if (is_sleeping) {
		const float theta = sleep_bed_yaw;
		const Vector3 b = sleep_bed_pos;
		// The offset (2.0, 1.85, 0.55) turned about the vertical axis by the bed's yaw; a quarter
		// turn makes it (0.55, 1.85, -2.0).
		const Vector3 target(b.x + 2.0f * std::cos(theta) + 0.55f * std::sin(theta), b.y + 1.85f, b.z - 2.0f * std::sin(theta) + 0.55f * std::cos(theta));
		const float k = std::min(std::max(sleep_time / 0.35f, 0.0f), 1.0f);
		const Vector3 from = camera->get_global_position();
		camera->set_global_position(from + (target - from) * k);
		look_at_from_origin(camera, b + Vector3(0.0f, 0.5f, 0.0f), up);
		return;
	}

	float pivot_height = float(camera_height);
	if (is_lying) {
		pivot_height = 0.72f;
	} else if (is_sitting) {
		pivot_height = 1.05f;
	} else if (is_swimming) {
		pivot_height = 0.55f;
	}
	const Vector3 feet = get_global_position();
	const Vector3 target = feet + Vector3(0.0f, pivot_height, 0.0f);
	if (!camera_pivot_ready) {
		camera_pivot = target;
		camera_pivot_ready = true;
	}
	// The exponential makes the easing independent of frame rate: two short steps towards a still
	// target leave the same gap as one step of double length.
	camera_pivot += (target - camera_pivot) * float(1.0 - std::exp(-camera_follow_rate * p_delta));

	// The limits below act on a copy, so the chosen zoom comes back after swimming or sitting.
	double d = camera_zoom;
	if (is_swimming) {
		d = std::min(d, 4.0);
	}
	if (is_sitting || is_lying) {
		d = std::min(d, 4.2);
	}
	const Basis turn(up, real_t(camera_yaw));
	Vector3 wanted = camera_pivot + turn.xform(Vector3(0.0f, float(d * std::sin(camera_pitch)), float(d * std::cos(camera_pitch))));

	Ref<World3D> world = get_world_3d();
	PhysicsDirectSpaceState3D *space = world.is_valid() ? world->get_direct_space_state() : nullptr;
	if (space) {
		const Dictionary hit = space->intersect_ray(_ray_query(camera_pivot, wanted));
		if (!hit.is_empty()) {
			const Vector3 e = Vector3(hit["position"]) - camera_pivot;
			const float length = e.length();
			const Vector3 n = length > 0.0f ? e / length : Vector3();
			// A hit 3.0 away puts the camera at 2.8, just in front of the surface.
			if (length > 0.45f) {
				wanted = camera_pivot + n * (length - 0.2f);
			} else {
				// Too close to pull in front of the wall: lift over the shoulder instead.
				wanted = camera_pivot + Vector3(0.0f, 0.4f, 0.0f) + n * 0.35f;
			}
		}
	}

	if (is_swimming) {
		if (TerrainBuilder *ground = keep_terrain(terrain, this, Lookup::SIBLING, true)) {
			const float wl = ground->water_level;
			if (feet.y < wl - 1.0f && wanted.y > wl - 0.22f) {
				wanted.y = wl - 0.22f;
			}
			// Comes after the surface cap, so where the water is shallow the ground clearance
			// wins.
			wanted.y = std::max(wanted.y, ground->height_at(wanted.x, wanted.z) + 0.35f);
		}
	}

	camera->set_global_position(wanted);
	look_at_from_origin(camera, camera_pivot + Vector3(0.0f, 0.25f, 0.0f), up);
}

} // namespace godot
