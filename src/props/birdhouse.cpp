/*
 * Builds a nest box on a post and moves two birds between a spot outside and one within the box.
 * Entering the tree starts the chirp synthesis, READY builds the nodes, and process_frame() then
 * runs each bird's own timer. Weather and the player's distance decide whether the birds are
 * shown, while change_state() flips a bird's place and pose_bird() turns that state into a
 * position and wing beat. Interacting only counts a peek and shows a hint; it does not touch the
 * birds.
 */
#include "props/birdhouse.h"

#include "kit/clips.h"
#include "kit/editor.h"
#include "kit/lookup.h"
#include "kit/mesh.h"
#include "kit/random.h"
#include "world/sky_cycle.h"
#include "world/terrain_placement.h"

#include <godot_cpp/classes/audio_stream_player3d.hpp>
#include <godot_cpp/classes/mesh_instance3d.hpp>
#include <godot_cpp/core/class_db.hpp>

#include <algorithm>
#include <cmath>
#include <random>

namespace godot {

namespace {

const Color ROOF(0.52f, 0.26f, 0.18f);
const Color BIRDHOUSE_WING(0.22f, 0.36f, 0.54f);
const Vector3 WING_SIZE(0.075f, 0.008f, 0.045f);

} // namespace

void Birdhouse::_bind_methods() {
	bind_interactable_operations<Birdhouse>();
	ClassDB::bind_method(D_METHOD("get_birds_visible"), &Birdhouse::get_birds_visible);
	ClassDB::bind_method(D_METHOD("get_peeks"), &Birdhouse::get_peeks);
}

// All limits are strict, so a time_of_day of exactly 0.27 or 0.73 already counts as unfair.
bool Birdhouse::fair_weather(const SkyCycle *p_sky) {
	if (!p_sky) {
		return true;
	}
	return p_sky->time_of_day > 0.27f && p_sky->time_of_day < 0.73f && p_sky->snow_amount < 0.4f && p_sky->rain_amount < 0.5f;
}

ClipSamples Birdhouse::synth_chirp() {
	std::mt19937 rng(3344u);
	const float two_pi = static_cast<float>(Math_TAU);
	float phase = 0.0f;
	return synth_samples(CHIRP_FRAMES, [&](int64_t p_index) {
		const float t = clip_time(p_index);
		const float frequency = 3000.0f + 700.0f * std::sin(55.0f * t);
		// The pitch swings between 2300 and 3700 Hz, so the phase is summed sample by sample.
		// Computing it as frequency × t would make it jump about as the frequency changes. The
		// samples must therefore be produced in order.
		phase += two_pi * frequency / static_cast<float>(CLIP_MIX_RATE);
		// Half a sine wave over 0.22 s, so the chirp starts and ends at silence. The min keeps
		// later samples at that silent end instead of letting the sine turn negative.
		const float shape = std::sin(3.14159f * std::min(t / 0.22f, 1.0f)) * std::exp(-4.0f * t);
		const float value = shape * (0.5f * std::sin(phase) + 0.2f * (rand_unit(rng) - 0.5f));
		return sample_unit_clamp(value, 22000.0f);
	});
}

Ref<AudioStreamWAV> Birdhouse::make_chirp() {
	return make_clip_stream(synth_chirp(), false);
}

String Birdhouse::get_prompt() const {
	return String::utf8("按 E 探头看看鸟屋");
}

Vector3 Birdhouse::get_interact_pos() const {
	return get_global_position() + Vector3(0, 1.5f, 0);
}

int Birdhouse::get_birds_visible() const {
	return birds_visible;
}

int Birdhouse::get_peeks() const {
	return peeks;
}

void Birdhouse::_notification(int p_what) {
	switch (p_what) {
		case NOTIFICATION_ENTER_TREE: {
			if (builds_on_entering(this)) {
				chirp_job.start(&Birdhouse::synth_chirp);
			}
		} break;
		case NOTIFICATION_READY: {
			if (in_editor()) {
				return;
			}
			add_to_group("interactables");
			build();
			set_process(true);
		} break;
		case NOTIFICATION_PROCESS: {
			process_frame(static_cast<float>(get_process_delta_time()));
		} break;
		default:
			break;
	}
}

void Birdhouse::build() {
	const Ref<Shader> shader = load_toon_shader();
	// The parts below are laid out with y = 0 at the foot of the post, so the node itself has to
	// stand on the terrain.
	snap_to_ground(this, Lookup::FROM_ROOT);

	add_toon_box(this, shader, Vector3(0.09f, 1.15f, 0.09f), Vector3(0, 0.575f, 0), Color(0.48f, 0.33f, 0.19f));
	add_toon_box(this, shader, Vector3(0.36f, 0.32f, 0.32f), Vector3(0, 1.3f, 0), Color(0.62f, 0.44f, 0.26f));
	add_toon_box(this, shader, Vector3(0.46f, 0.06f, 0.4f), Vector3(-0.1f, 1.5f, 0), ROOF, Vector3(0, 0, 0.5f));
	add_toon_box(this, shader, Vector3(0.46f, 0.06f, 0.4f), Vector3(0.1f, 1.5f, 0), ROOF, Vector3(0, 0, -0.5f));
	// The nest hole is a dark plate, not an opening: it reaches from z = 0.155 to 0.175, and the
	// front of the box is at 0.16.
	add_toon_box(this, shader, Vector3(0.1f, 0.1f, 0.02f), Vector3(0, 1.3f, 0.165f), Color(0.12f, 0.09f, 0.07f));
	add_toon_box(this, shader, Vector3(0.03f, 0.03f, 0.14f), Vector3(0, 1.2f, 0.24f), Color(0.46f, 0.32f, 0.20f));

	for (int i = 0; i < BIRD_COUNT; i++) {
		build_bird(i, shader);
	}

	chirp_sound = take_clip_stream(chirp_job, &Birdhouse::synth_chirp, false);
	chirp_voice = add_voice(this, "ChirpVoice", chirp_sound, -11.0f, 18.0f);
}

void Birdhouse::build_bird(int p_index, const Ref<Shader> &p_shader) {
	Node3D *bird = memnew(Node3D);
	bird->set_name(String("Bluebird") + String::num_int64(p_index));
	add_child(bird);
	birds[p_index] = bird;
	add_toon_sphere(bird, p_shader, Vector3(0, 0.04f, 0), Color(0.26f, 0.42f, 0.62f), 0.045f);
	add_toon_sphere(bird, p_shader, Vector3(0, 0.085f, 0.035f), Color(0.36f, 0.50f, 0.66f), 0.032f);
	add_toon_box(bird, p_shader, Vector3(0.016f, 0.01f, 0.026f), Vector3(0, 0.085f, 0.068f), Color(0.84f, 0.62f, 0.24f));
	wings[p_index][0] = add_toon_box(bird, p_shader, WING_SIZE, Vector3(-0.045f, 0.05f, 0), BIRDHOUSE_WING);
	wings[p_index][1] = add_toon_box(bird, p_shader, WING_SIZE, Vector3(0.045f, 0.05f, 0), BIRDHOUSE_WING);
}

// Time runs on even outside the tree, but timers, visibility and poses stand still there.
void Birdhouse::process_frame(float p_delta) {
	time += p_delta;
	if (!is_inside_tree()) {
		return;
	}
	const Node3D *watcher = keep_neighbour(player, this, "Player", Lookup::FROM_ROOT);
	const SkyCycle *weather = keep_neighbour(sky, this, "SkyCycle", Lookup::FROM_ROOT);
	const bool fair = fair_weather(weather);
	// Without a player the distance is 999, far beyond SHY_DISTANCE, so the birds behave as if
	// nobody were near. With a player at ground level, 2.0 to a point 1.4 up means about 1.43
	// along the ground.
	const float distance = watcher ? watcher->get_global_position().distance_to(get_global_position() + Vector3(0, 1.4f, 0)) : 999.0f;
	const bool near = distance < SHY_DISTANCE;

	birds_visible = 0;
	for (int i = 0; i < BIRD_COUNT; i++) {
		if (!birds[i]) {
			continue;
		}
		bird_timer[i] -= p_delta;
		if (fair && !near) {
			// The state changes before the pose is set, so a bird appears in its new place on the
			// same frame as its chirp.
			if (bird_timer[i] <= 0.0f) {
				change_state(i);
			}
			birds[i]->set_visible(true);
			// Counts birds whose node is shown, including one sitting inside the box where the
			// walls hide it.
			birds_visible++;
			pose_bird(i);
		} else {
			// Away from the box: a bird outside waits where it is, one inside still leaves on time.
			birds[i]->set_visible(false);
			if (!bird_inside[i]) {
				// Held at 1.5 s instead of counting down. If both birds end up outside, they go in
				// together once allowed, and their stays of 7 s and 10 s then separate them again.
				bird_timer[i] = WAIT_OUTSIDE;
			} else if (bird_timer[i] <= 0.0f) {
				change_state(i);
			}
		}
	}
}

// The flip must come first, since the new timer depends on the new state. Bird 0 stays 7 s inside
// and 5 s outside, bird 1 stays 10 s and 8 s. With its first timer of 2 s, bird 0 left undisturbed
// goes in at 2 s, out at 9 s and in again at 14 s.
void Birdhouse::change_state(int p_index) {
	bird_inside[p_index] = !bird_inside[p_index];
	bird_timer[p_index] = base_time(p_index) + (bird_inside[p_index] ? 3.0f : 1.0f);
	chirp();
}

void Birdhouse::pose_bird(int p_index) {
	const float phase = static_cast<float>(p_index);
	const float side = p_index == 0 ? -1.0f : 1.0f;
	Node3D *bird = birds[p_index];
	float amplitude = 0.15f;
	float rate = 4.0f;
	if (bird_inside[p_index]) {
		// Lies within the box, whose walls span z from -0.16 to 0.16, so the bird needs no hiding.
		// The yaw is left from the last pose outside.
		bird->set_position(Vector3(0, 1.28f, -0.04f));
	} else {
		bird->set_position(Vector3(0.1f * side, 1.22f + 0.02f * std::sin(2.0f * time + phase), 0.22f));
		bird->set_rotation(Vector3(0, 0.5f * side, 0));
		amplitude = 0.6f;
		rate = 14.0f;
	}
	// Outside the wings swing between -0.4 and 0.8 rad, inside only between 0.05 and 0.35. The
	// opposite signs below mirror the two wings.
	const float beat = 0.2f + amplitude * std::sin(rate * time + phase);
	if (wings[p_index][0]) {
		wings[p_index][0]->set_rotation(Vector3(0, 0, beat));
	}
	if (wings[p_index][1]) {
		wings[p_index][1]->set_rotation(Vector3(0, 0, -beat));
	}
}

void Birdhouse::chirp() {
	if (chirp_voice && chirp_sound.is_valid()) {
		chirp_voice->play();
	}
}

void Birdhouse::interact(const Vector3 &p_player_pos) {
	(void)p_player_pos;
	peeks++;
	flash_hint(this, String::utf8("鸟屋里铺着干草 · 三枚淡蓝色的小蛋"), 3.0f, Lookup::FROM_ROOT);
}

} // namespace godot
