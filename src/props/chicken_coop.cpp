/*
 * Builds a coop with a nest and three hens, then runs them frame by frame: an egg timer, a small
 * state machine for each hen and an occasional cluck. The egg passes between two places:
 * process_frame() makes it ready and shows it, and interact() takes it, hides it and restarts the
 * timer. Hens wander and peck near their homes until the player comes close, then run off for a
 * while. Their positions and headings live in the chickens array, and the nodes are only set from
 * it. The cluck clip is started on entering the tree and must be taken in build() before the voice
 * that plays it is created.
 */
#include "props/chicken_coop.h"

#include "kit/clips.h"
#include "kit/editor.h"
#include "kit/lookup.h"
#include "kit/mesh.h"
#include "kit/random.h"
#include "world/terrain_placement.h"

#include <godot_cpp/classes/audio_stream_player3d.hpp>
#include <godot_cpp/classes/mesh_instance3d.hpp>
#include <godot_cpp/core/class_db.hpp>
#include <godot_cpp/core/math.hpp>

#include <algorithm>
#include <cmath>
#include <random>

namespace godot {

namespace {

const Vector3 CHICKEN_COOP_HOMES[ChickenCoop::CHICKEN_COUNT] = { Vector3(1.0f, 0, 1.2f), Vector3(-1.1f, 0, 1.0f), Vector3(0.2f, 0, 1.8f) };
const Color HEN_COLORS[ChickenCoop::CHICKEN_COUNT] = { Color(0.94f, 0.91f, 0.84f), Color(0.82f, 0.62f, 0.36f), Color(0.90f, 0.88f, 0.80f) };
constexpr float WANDER_SPEED = 0.3f;
constexpr float FLEE_SPEED = 1.7f;
constexpr float HOME_RANGE = 3.0f;
constexpr float TURN_RATE = 2.0f;

} // namespace

void ChickenCoop::_bind_methods() {
	bind_interactable_operations<ChickenCoop>();
	ClassDB::bind_method(D_METHOD("get_chicken_count"), &ChickenCoop::get_chicken_count);
	ClassDB::bind_method(D_METHOD("get_egg_ready"), &ChickenCoop::get_egg_ready);
	ClassDB::bind_method(D_METHOD("get_egg_count"), &ChickenCoop::get_egg_count);
	ClassDB::bind_method(D_METHOD("get_scared_count"), &ChickenCoop::get_scared_count);
}

void ChickenCoop::_notification(int p_what) {
	switch (p_what) {
		case NOTIFICATION_ENTER_TREE: {
			if (builds_on_entering(this)) {
				// Entering the tree comes before READY, so the job has been started by the time
				// build() takes its stream.
				cluck_job.start(&ChickenCoop::synth_cluck);
			}
		} break;
		case NOTIFICATION_READY: {
			if (in_editor()) {
				return;
			}
			add_to_group("interactables");
			build();
			// Processing is switched on last, so the first frame finds the hens, the egg and the
			// voice in place.
			set_process(true);
		} break;
		case NOTIFICATION_PROCESS: {
			process_frame(static_cast<float>(get_process_delta_time()));
		} break;
		default:
			break;
	}
}

String ChickenCoop::get_prompt() const {
	return String::utf8(egg_ready ? "按 E 收走草窝里的鸡蛋" : "按 E 看看鸡窝");
}

// Beside the nest, along the world axes.
Vector3 ChickenCoop::get_interact_pos() const {
	return get_global_position() + Vector3(0.6f, 0.6f, 0.8f);
}

void ChickenCoop::interact(const Vector3 &p_player_pos) {
	(void)p_player_pos;
	if (!egg_ready) {
		flash_hint(this, String::utf8("草窝空着 · 母鸡还在一旁刨食"), 2.6f, Lookup::FROM_ROOT);
		return;
	}
	egg_count++;
	egg_ready = false;
	// The timer counts only while the nest is empty, so the wait for the next egg starts at this
	// press.
	egg_timer = 0.0f;
	if (egg_node) {
		egg_node->set_visible(false);
	}
	cluck(1.06f);
	flash_hint(this, String::utf8("收了一枚温热的鸡蛋 · 母鸡咕咕地应了一声"), 3.0f, Lookup::FROM_ROOT);
}

int ChickenCoop::get_chicken_count() const {
	return CHICKEN_COUNT;
}

bool ChickenCoop::get_egg_ready() const {
	return egg_ready;
}

int ChickenCoop::get_egg_count() const {
	return egg_count;
}

int ChickenCoop::get_scared_count() const {
	return scared_count;
}

Vector3 ChickenCoop::home_of(int p_index) {
	// An index outside the table falls back to the nearest hen: -1 gives the home of hen 0 and 7
	// that of hen 2.
	return CHICKEN_COOP_HOMES[std::clamp(p_index, 0, CHICKEN_COUNT - 1)];
}

// The noise starts from a fixed seed, so each run yields the same clip. Both the generator and the
// phase carry over from sample to sample, so the samples have to be made in order.
ClipSamples ChickenCoop::synth_cluck() {
	std::mt19937 rng(CLUCK_SEED);
	float phase = 0.0f;
	return synth_samples(CLUCK_FRAMES, [&](int64_t p_index) {
		const float t = clip_time(p_index);
		const float c = t / 0.3f;
		// The pitch falls from 900 Hz to about 480 Hz over 0.3 seconds, with a wobble of up to 60
		// Hz either way.
		const float f = 900.0f - 420.0f * c + 60.0f * std::sin(70.0f * t);
		// Summing the phase step by step keeps the wave continuous while the frequency changes;
		// computing it as frequency times time would bend the pitch.
		phase += static_cast<float>(Math_TAU) * f / static_cast<float>(CLIP_MIX_RATE);
		// The sine arch starts at zero and returns to practically zero at 0.3 seconds. Capping c
		// at 1 holds it there, where a longer clip would otherwise swing into a second, inverted
		// arch.
		const float envelope = std::sin(static_cast<float>(Math_PI) * std::min(c, 1.0f)) * std::exp(-4.0f * t);
		const float u = rand_unit(rng);
		return sample_unit_clamp(envelope * (0.55f * std::sin(phase) + 0.3f * (u - 0.5f)), 28000.0f);
	});
}

Ref<AudioStreamWAV> ChickenCoop::make_cluck_sound() {
	return make_clip_stream(synth_cluck(), false);
}

void ChickenCoop::cluck(float p_pitch) {
	if (cluck_voice && cluck_sound.is_valid()) {
		cluck_voice->set_pitch_scale(p_pitch);
		cluck_voice->play();
	}
}

void ChickenCoop::build() {
	const Ref<Shader> shader = load_toon_shader();
	snap_to_ground(this, Lookup::FROM_ROOT);

	const Color roof(0.52f, 0.26f, 0.18f);
	add_toon_box(this, shader, Vector3(1.2f, 1.0f, 0.95f), Vector3(0, 0.55f, 0), Color(0.46f, 0.31f, 0.18f));
	add_toon_box(this, shader, Vector3(1.34f, 0.06f, 1.08f), Vector3(-0.36f, 1.1f, 0), roof, Vector3(0, 0, 0.42f));
	add_toon_box(this, shader, Vector3(1.34f, 0.06f, 1.08f), Vector3(0.36f, 1.1f, 0), roof, Vector3(0, 0, -0.42f));
	add_toon_box(this, shader, Vector3(0.36f, 0.44f, 0.03f), Vector3(0, 0.3f, 0.49f), Color(0.14f, 0.11f, 0.09f));
	add_toon_box(this, shader, Vector3(0.44f, 0.04f, 0.62f), Vector3(0, 0.16f, 0.76f), Color(0.56f, 0.40f, 0.24f), Vector3(0.38f, 0, 0));
	add_toon_box(this, shader, Vector3(0.54f, 0.12f, 0.44f), Vector3(0.82f, 0.06f, 0.55f), Color(0.82f, 0.70f, 0.42f));

	// The egg hangs under its own node so that one visibility switch shows or hides it.
	egg_node = memnew(Node3D);
	egg_node->set_name("Egg");
	egg_node->set_position(Vector3(0.82f, 0.19f, 0.55f));
	add_child(egg_node);
	add_toon_mesh(egg_node, make_sphere_mesh(0.07f, 0.17f, 8, 5), shader, Color(0.96f, 0.92f, 0.82f, 1), Vector3(), Vector3(), Vector3(1, 1, 1), 0.3f);

	const Color comb(0.82f, 0.24f, 0.18f);
	const Color beak(0.92f, 0.66f, 0.22f);
	const Color leg(0.86f, 0.62f, 0.22f);
	for (int i = 0; i < CHICKEN_COUNT; i++) {
		ChickenState &hen = chickens[i];
		const Color color = HEN_COLORS[i];
		hen.position = CHICKEN_COOP_HOMES[i];
		// Heading, timer and phase differ by index so the hens don't move in step: the first state
		// changes are due after 1.5, 2.7 and 3.9 seconds.
		hen.heading = 2.1f * static_cast<float>(i);
		hen.state_timer = 1.5f + 1.2f * static_cast<float>(i);
		hen.phase = 1.7f * static_cast<float>(i);
		hen.state = WANDER;
		hen.flee_timer = 0.0f;

		hen.node = memnew(Node3D);
		hen.node->set_name(String("Chicken") + String::num_int64(i));
		hen.node->set_position(hen.position);
		hen.node->set_scale(Vector3(0.85f, 0.85f, 0.85f));
		add_child(hen.node);
		add_toon_sphere(hen.node, shader, Vector3(0, 0.19f, 0), color, 0.18f)->set_scale(Vector3(1.15f, 0.92f, 1.0f));
		hen.head = memnew(Node3D);
		hen.head->set_name("Head");
		// The head and beak lie towards +z, which is the direction heading 0 walks in;
		// update_chicken() relies on this to make a hen face the way it goes.
		hen.head->set_position(Vector3(0, 0.36f, 0.16f));
		hen.node->add_child(hen.head);
		add_toon_sphere(hen.head, shader, Vector3(0, 0.02f, 0), color, 0.095f);
		add_toon_box(hen.head, shader, Vector3(0.03f, 0.06f, 0.03f), Vector3(0, 0.09f, 0.02f), comb);
		add_toon_box(hen.head, shader, Vector3(0.045f, 0.022f, 0.03f), Vector3(0, 0.02f, 0.1f), beak);
		add_toon_sphere(hen.head, shader, Vector3(0, -0.03f, 0.09f), Color(0.78f, 0.22f, 0.18f), 0.018f);
		add_toon_box(hen.node, shader, Vector3(0.12f, 0.16f, 0.06f), Vector3(0, 0.26f, -0.19f), color, Vector3(-0.5f, 0, 0));
		hen.wing_left = add_toon_box(hen.node, shader, Vector3(0.035f, 0.16f, 0.19f), Vector3(-0.19f, 0.22f, 0), color);
		hen.wing_right = add_toon_box(hen.node, shader, Vector3(0.035f, 0.16f, 0.19f), Vector3(0.19f, 0.22f, 0), color);
		add_toon_box(hen.node, shader, Vector3(0.018f, 0.1f, 0.018f), Vector3(-0.055f, 0.05f, 0.02f), leg);
		add_toon_box(hen.node, shader, Vector3(0.018f, 0.1f, 0.018f), Vector3(0.055f, 0.05f, 0.02f), leg);
	}

	cluck_sound = take_clip_stream(cluck_job, &ChickenCoop::synth_cluck, false);
	cluck_voice = add_voice(this, "CluckVoice", cluck_sound, -9.0f, 20.0f);
}

void ChickenCoop::process_frame(float p_delta) {
	time += p_delta;
	if (!is_inside_tree() || !get_tree()->get_root()) {
		return;
	}
	const Node3D *watcher = keep_neighbour(player, this, "Player", Lookup::FROM_ROOT);

	if (!egg_ready) {
		egg_timer += p_delta;
		if (egg_timer > EGG_SECONDS) {
			egg_ready = true;
			egg_timer = 0.0f;
			if (egg_node) {
				egg_node->set_visible(true);
			}
		}
	}

	scared_count = 0;
	// Without a player the hens are never scared: the point lies far out of their reach.
	const Vector3 point = watcher ? watcher->get_global_position() : get_global_position() + Vector3(0, 0, -999.0f);
	for (int i = 0; i < CHICKEN_COUNT; i++) {
		if (chickens[i].node) {
			update_chicken(i, point, p_delta);
		}
	}
	// Counted after all hens have moved, so one whose flight ended in this frame is already left
	// out.
	for (const ChickenState &hen : chickens) {
		scared_count += hen.flee_timer > 0.0f ? 1 : 0;
	}

	if (time > next_cluck) {
		// The gap lies between 6 and just under 10 seconds and depends on the eggs collected: none
		// gives 6.007 seconds, ten give 7.317.
		next_cluck = time + 6.0f + static_cast<float>((egg_count * 131 + 7) % 4000) / 1000.0f;
		cluck(0.94f + 0.04f * static_cast<float>(egg_count % 4));
	}
}

void ChickenCoop::update_chicken(int p_index, const Vector3 &p_player, float p_delta) {
	ChickenState &hen = chickens[p_index];
	const Vector3 origin = get_global_position();
	const Vector3 seen = p_player - origin;

	// The flight direction is fixed at the moment of the scare, and the hen runs straight until
	// the timer ends. If the player is still in range on the next frame, a new flight starts with
	// a fresh direction.
	if (hen.flee_timer <= 0.0f && p_player.distance_to(origin + hen.position) < SCARE_RANGE) {
		hen.flee_timer = FLEE_SECONDS;
		// The angle points from the player to the hen. With the hen at z 1.2 and the player at z
		// 3.2 on the same x, it is atan2(0, -2), half a turn, and the hen runs towards -z.
		hen.heading = std::atan2(hen.position.x - seen.x, hen.position.z - seen.z);
	}

	float speed = 0.0f;
	if (hen.flee_timer > 0.0f) {
		hen.flee_timer -= p_delta;
		if (hen.flee_timer <= 0.0f) {
			// A hen that has calmed down walks for 1.5 seconds before it may peck; its earlier
			// state timer stood still during the flight and is overwritten here.
			hen.state_timer = 1.5f;
			hen.state = WANDER;
			speed = WANDER_SPEED;
		} else {
			hen.state = FLEE;
			speed = FLEE_SPEED;
		}
	} else {
		hen.state_timer -= p_delta;
		if (hen.state_timer <= 0.0f) {
			hen.state = hen.state == WANDER ? PECK : WANDER;
			// The next spell lasts between 1.6 and 3.4 seconds, varied by the clock and the hen's
			// own phase.
			hen.state_timer = 1.6f + 1.8f * (0.5f + 0.5f * std::sin(0.7f * time + hen.phase));
			speed = hen.state == PECK ? 0.0f : WANDER_SPEED;
		} else {
			speed = hen.state == PECK ? 0.0f : (hen.state == FLEE ? FLEE_SPEED : WANDER_SPEED);
		}
	}

	const Vector3 home = CHICKEN_COOP_HOMES[p_index];
	const float from_home = Vector2(home.x - hen.position.x, home.z - hen.position.z).length();
	// A fleeing hen is left alone even outside its range, since turning it home could send it back
	// to the player.
	if (from_home > HOME_RANGE && hen.state != FLEE) {
		float turn = std::atan2(home.x - hen.position.x, home.z - hen.position.z) - hen.heading;
		// Brings the turn into the half circle on either side so the hen takes the short way
		// round. With a heading of 3.0 and home at -3.0 the difference is -6.0, which becomes
		// about 0.28.
		while (turn > static_cast<float>(Math_PI)) {
			turn -= static_cast<float>(Math_TAU);
		}
		while (turn < -static_cast<float>(Math_PI)) {
			turn += static_cast<float>(Math_TAU);
		}
		// Limiting the step to TURN_RATE makes the hen curve home, and near the target the
		// remaining turn is used as is, so it doesn't overshoot.
		hen.heading += std::clamp(turn, -TURN_RATE * p_delta, TURN_RATE * p_delta);
	} else if (from_home <= HOME_RANGE && hen.state == WANDER) {
		hen.heading += 0.8f * p_delta * std::sin(1.7f * time + hen.phase);
	}

	if (speed > 0.0f) {
		// Sine goes with x and cosine with z, matching the atan2(x, z) order used for headings
		// above; swapping one alone would send hens the wrong way.
		hen.position.x += std::sin(hen.heading) * speed * p_delta;
		hen.position.z += std::cos(hen.heading) * speed * p_delta;
	}

	hen.node->set_position(hen.position);
	hen.node->set_rotation(Vector3(0, hen.heading, 0));
	if (hen.head) {
		// While pecking, the head swings between 0.12 and 0.64 radians and so stays tipped
		// downwards; in other states it is level.
		hen.head->set_rotation(Vector3(hen.state == PECK ? 0.38f + 0.26f * std::sin(7.0f * time + hen.phase) : 0.0f, 0, 0));
	}
	// The wings get the same angle with opposite signs, so they beat as mirror images.
	const float flap = hen.state == FLEE ? 0.7f + 0.5f * std::sin(22.0f * time + hen.phase) : 0.0f;
	if (hen.wing_left) {
		hen.wing_left->set_rotation(Vector3(0, 0, flap));
	}
	if (hen.wing_right) {
		hen.wing_right->set_rotation(Vector3(0, 0, -flap));
	}
}

} // namespace godot
