/*
 * Runs an animal as a state machine that is advanced once per process frame. The methods that pick
 * a wander, a flight or a walk home only set up a straight line in move_from, move_to,
 * move_duration and move_timer; _advance_move then carries the model along it and reports arrival.
 * The model moves in global coordinates while its parent node stays put, so distances are measured
 * from the model. The ready step must fix home before the body is built, because the model is
 * placed there.
 */
#include "entities/deer_meadow.h"

#include "kit/clips.h"
#include "kit/easing.h"
#include "kit/editor.h"
#include "kit/lookup.h"
#include "kit/mesh.h"
#include "kit/random.h"
#include "world/footprint_manager.h"
#include "world/sky_cycle.h"
#include "world/terrain_builder.h"
#include "world/terrain_placement.h"

#include <godot_cpp/core/class_db.hpp>

#include <algorithm>
#include <cmath>

namespace godot {

namespace {

const Color COAT(0.66f, 0.46f, 0.28f);
const Color LIGHT(0.8f, 0.64f, 0.44f);
const Color CREAM(0.92f, 0.86f, 0.74f);
const Color DEER_MEADOW_DARK(0.24f, 0.18f, 0.12f);
const Color EYE(0.08f, 0.06f, 0.05f);
const Color ANTLER(0.72f, 0.62f, 0.42f);

constexpr float TAU_F = 6.28318530718f;

} // namespace

ClipSamples DeerMeadow::synth_snort() {
	// The filter memory lives outside the lambda and carries over from one sample to the next, so
	// the frames have to be generated in rising order.
	float lp = 0.0f;
	return synth_samples(SNORT_FRAMES, [&lp](int64_t i) {
		const float t = clip_time(i);
		const float n = index_noise(static_cast<uint32_t>(i));
		// A one-pole low-pass: lp moves a tenth of the way towards the noise each sample, and n -
		// lp below keeps what is left, the hissing upper part.
		lp += 0.1f * (n - lp);
		// A short linear attack times an exponential decay. At t = 0.01 the attack is at one half;
		// at t = 0.2 it is long complete and the decay has fallen to about 0.33.
		const float e = std::min(t / 0.02f, 1.0f) * std::exp(-5.5f * t);
		return sample_scaled_clamp((n - lp) * e * 0.7f + 0.18f * std::sin(TAU_F * 220.0f * t) * e, 12000.0f);
	});
}

Ref<AudioStreamWAV> DeerMeadow::make_snort_stream() {
	return make_clip_stream(synth_snort(), false);
}

void DeerMeadow::_build_body() {
	const Ref<Shader> toon = load_toon_shader();
	model = memnew(Node3D);
	model->set_name("DeerModel");
	add_child(model);
	// A global position can only be set once the node is in the tree, so this has to follow
	// add_child.
	model->set_global_position(home);

	add_toon_mesh(model, make_sphere_mesh(0.36f, 0.72f, 14, 8), toon, COAT, Vector3(0, 1.02f, 0), Vector3(), Vector3(0.78f, 0.78f, 1.35f));
	add_toon_sphere(model, toon, Vector3(0, 1.02f, 0.38f), LIGHT, 0.22f);

	Node3D *neck_pivot = memnew(Node3D);
	neck_pivot->set_position(Vector3(0, 1.2f, 0.48f));
	model->add_child(neck_pivot);
	add_toon_box(neck_pivot, toon, Vector3(0.18f, 0.62f, 0.18f), Vector3(0, 0.28f, 0.06f), LIGHT, Vector3(-0.35f, 0, 0));

	// The head is a pivot of its own, so the grazing rotation in advance carries muzzle, eyes,
	// ears and antlers along.
	head = memnew(Node3D);
	head->set_name("Head");
	head->set_position(Vector3(0, 0.58f, 0.22f));
	neck_pivot->add_child(head);
	add_toon_sphere(head, toon, Vector3(), COAT, 0.16f);
	add_toon_sphere(head, toon, Vector3(0, -0.03f, 0.14f), CREAM, 0.09f);
	add_toon_sphere(head, toon, Vector3(-0.05f, 0.04f, 0.13f), EYE, 0.014f);
	add_toon_sphere(head, toon, Vector3(0.05f, 0.04f, 0.13f), EYE, 0.014f);
	// Left side first: each ear, then that side's two antler tines.
	for (const float side : { -1.0f, 1.0f }) {
		add_toon_mesh(head, make_cylinder_mesh(0.0f, 0.045f, 0.13f, 5, 1), toon, LIGHT, Vector3(0.09f * side, 0.15f, 0), Vector3(0.2f, 0, -0.45f * side));
		add_toon_box(head, toon, Vector3(0.035f, 0.22f, 0.035f), Vector3(0.08f * side, 0.24f, -0.02f), ANTLER, Vector3(0.15f, 0, -0.18f * side));
		add_toon_box(head, toon, Vector3(0.035f, 0.22f, 0.035f), Vector3(0.08f * side, 0.34f, 0.04f), ANTLER, Vector3(-0.2f, 0, -0.18f * side));
	}

	// The order is front then back for the first side, then the same for the other. The index also
	// sets each leg's phase in _advance_move, so reordering the hips changes the gait.
	const Vector3 hips[4] = { Vector3(-0.22f, 0.82f, 0.42f), Vector3(-0.22f, 0.82f, -0.42f), Vector3(0.22f, 0.82f, 0.42f), Vector3(0.22f, 0.82f, -0.42f) };
	for (int i = 0; i < 4; i++) {
		legs[i] = memnew(Node3D);
		legs[i]->set_name(String("Leg") + String::num_int64(i));
		legs[i]->set_position(hips[i]);
		model->add_child(legs[i]);
		// The box is 0.78 long and centred 0.39 below the pivot, so its top sits at the hip and
		// the leg swings from there.
		add_toon_box(legs[i], toon, Vector3(0.09f, 0.78f, 0.09f), Vector3(0, -0.39f, 0), COAT);
		add_toon_box(legs[i], toon, Vector3(0.1f, 0.07f, 0.13f), Vector3(0, -0.79f, 0.02f), DEER_MEADOW_DARK);
	}
	add_toon_sphere(model, toon, Vector3(0, 1.15f, -0.5f), CREAM, 0.07f);
}

bool DeerMeadow::_advance_move(float p_dt, bool p_fleeing) {
	move_timer += p_dt;
	// The clamp makes a long last frame end exactly on move_to. move_duration must stay above
	// zero, as it does for every move set up here.
	const float p = std::clamp(move_timer / move_duration, 0.0f, 1.0f);
	const Vector3 position = move_from + (move_to - move_from) * p;
	model->set_global_position(position);

	const float dx = move_to.x - move_from.x;
	const float dz = move_to.z - move_from.z;
	// A move with almost no horizontal length has no usable direction, so the model keeps its old
	// rotation and leaves no prints.
	const bool heading = dx * dx + dz * dz > 0.001f;
	if (heading) {
		// With the arguments in this order, yaw 0 faces +z, the side the head is built on; a move
		// along +x gives a quarter turn.
		model->set_rotation(Vector3(0, std::atan2(dx, dz), 0));
	}

	const float px = position.x - last_print_pos.x;
	const float pz = position.z - last_print_pos.z;
	// Prints are spaced by ground covered, not by time. A flight covers 10 m/s, about 0.17 m per
	// frame at 60 frames a second, so a pair falls on every third frame.
	if (std::sqrt(px * px + pz * pz) > 0.45f) {
		last_print_pos = position;
		if (FootprintManager::instance && heading) {
			const float yaw = std::atan2(dx, dz);
			// The offset (c, -s) is at right angles to the heading, which puts the two prints 0.12
			// m to either side of the path. For yaw 0 it is simply 0.12 along x.
			const float c = 0.12f * std::cos(yaw);
			const float s = 0.12f * std::sin(yaw);
			FootprintManager::instance->spawn_footprint(FootprintManager::TYPE_HOOF, Vector3(position.x + c, position.y + 0.02f, position.z - s), yaw, 1.35f, -1);
			FootprintManager::instance->spawn_footprint(FootprintManager::TYPE_HOOF, Vector3(position.x - c, position.y + 0.02f, position.z + s), yaw, 1.35f, -1);
		}
	}

	// Swing in radians, pace and phase step between legs; a flight swings wider and more than
	// twice as fast.
	const float a = p_fleeing ? 0.55f : 0.3f;
	const float f = p_fleeing ? 16.0f : 7.0f;
	const float k = p_fleeing ? 1.7f : 1.6f;
	for (int i = 0; i < 4; i++) {
		if (legs[i]) {
			legs[i]->set_rotation(Vector3(a * std::sin(f * elapsed + k * static_cast<float>(i)), 0, 0));
		}
	}
	return p >= 1.0f;
}

void DeerMeadow::_pick_wander_target() {
	// Normally the circle is centred on where the deer stands, so successive wanders can add up to
	// a distance from home.
	const Vector3 base = returning_home ? home : model->get_global_position();
	// Hundredths of a radian: a draw of 314 gives about half a turn. In the next line a draw of
	// 100 gives a radius of 3.2 m.
	const float a = 0.01f * static_cast<float>(rand_mod(rng, 628));
	const float r = 2.0f + 0.012f * static_cast<float>(rand_mod(rng, 200));
	Vector3 target(base.x + r * std::cos(a), base.y, base.z + r * std::sin(a));
	if (TerrainBuilder *terrain = find_terrain(this, Lookup::SIBLING)) {
		target.y = terrain->height_at(target.x, target.z) + 0.01f;
	}
	move_from = model->get_global_position();
	move_to = target;
	state = STATE_WALKING;
	move_timer = 0.0f;
	// Drawn separately from the distance, so the walking speed differs from one wander to the
	// next.
	move_duration = 2.0f + 0.012f * static_cast<float>(rand_mod(rng, 200));
}

void DeerMeadow::_start_flight(const Vector3 &p_from) {
	const Vector3 position = model->get_global_position();
	Vector3 d(position.x - p_from.x, 0, position.z - p_from.z);
	// Closer than 0.1 m horizontally there is no clear direction away from the player, so the deer
	// bolts along +z.
	if (d.x * d.x + d.z * d.z < 0.01f) {
		d = Vector3(0, 0, 1);
	}
	d = d.normalized();
	move_from = position;
	move_to = move_from + d * FLIGHT_LENGTH;
	if (TerrainBuilder *terrain = find_terrain(this, Lookup::SIBLING)) {
		move_to.y = terrain->height_at(move_to.x, move_to.z) + 0.01f;
	}
	state = STATE_FLEEING;
	move_timer = 0.0f;
	move_duration = FLIGHT_DURATION;
	// Drops a walk-home test still pending from an earlier flight; advance sets a new delay when
	// this flight ends.
	home_check_timer = 0.0f;
	if (voice) {
		// The voice hangs on this node and not on the moving model, so it has to be brought to the
		// deer before each snort.
		voice->set_global_position(position + Vector3(0, 0.8f, 0));
		voice->set_pitch_scale(0.95f + 0.0015f * static_cast<float>(rand_mod(rng, 100)));
		voice->set_volume_db(-14.0f);
		voice->play(0.0);
	}
}

void DeerMeadow::_start_walk_home() {
	move_from = model->get_global_position();
	// Up to about 0.9 m off home on each axis, so the deer does not end on the same spot each
	// time.
	const float oz = -0.9f + 0.03f * static_cast<float>(rand_mod(rng, 60));
	const float ox = -0.9f + 0.03f * static_cast<float>(rand_mod(rng, 60));
	move_to = Vector3(home.x + ox, home.y, home.z + oz);
	move_duration = 3.2f;
	move_timer = 0.0f;
	state = STATE_WALKING;
	returning_home = true;
}

void DeerMeadow::advance(float p_dt) {
	elapsed += p_dt;
	if (SkyCycle *weather = sky.get()) {
		// Rain and snow add up: 0.25 of each is enough to hide the deer. The return comes before
		// any timer or move is touched, so an interrupted walk or flight resumes where it stopped.
		if (weather->get_night_factor() >= 0.65f || weather->rain_amount + weather->snow_amount >= 0.5f) {
			if (model) {
				model->set_visible(false);
			}
			return;
		}
	}
	if (!model) {
		return;
	}
	model->set_visible(true);

	Node3D *watcher = player.get();
	const Vector3 p = watcher ? watcher->get_global_position() : Vector3(0, -999.0f, 0);

	// A flight runs to its end before the distance tests are reached, so a player who keeps close
	// cannot restart it midway.
	if (state == STATE_FLEEING) {
		if (_advance_move(p_dt, true)) {
			state = STATE_IDLE;
			idle_timer = 2.0f;
			home_check_timer = HOME_CHECK_DELAY;
		}
		return;
	}

	// The countdown also runs while the deer wanders, so the walk home can replace a wander that
	// is under way.
	if (home_check_timer > 0.0f) {
		home_check_timer -= p_dt;
		if (home_check_timer <= 0.0f && home.distance_to(p) > HOME_CLEAR_DISTANCE) {
			_start_walk_home();
			return;
		}
	}

	const float d = model->get_global_position().distance_to(p);
	if (d < SEEN_DISTANCE) {
		// Sent on each frame in range outside a flight, not once per encounter, so the receiver
		// must cope with repeats.
		call_if_present(find_sibling<Node>(this, "GameDirector"), "on_deer_seen");
	}
	if (d < FLIGHT_DISTANCE) {
		_start_flight(p);
		return;
	}

	if (state == STATE_WALKING) {
		if (_advance_move(p_dt, false)) {
			state = STATE_IDLE;
			returning_home = false;
			idle_timer = 2.5f + 0.01f * static_cast<float>(rand_mod(rng, 300));
		}
	} else {
		idle_timer -= p_dt;
		if (head) {
			const float grazing = 0.35f + 0.1f * std::sin(0.8f * elapsed);
			// Eases towards a target that itself sways between 0.25 and 0.45 rad, so the head
			// lowers smoothly after a flight or walk.
			head->set_rotation(Vector3(ease_exp(head->get_rotation().x, grazing, 2.0f, p_dt), 0, 0));
		}
		if (idle_timer <= 0.0f) {
			_pick_wander_target();
		}
	}
}

float DeerMeadow::get_distance_from_home() const {
	return model ? model->get_global_position().distance_to(home) : 0.0f;
}

void DeerMeadow::_bind_methods() {
	ClassDB::bind_method(D_METHOD("get_state"), &DeerMeadow::get_state);
	ClassDB::bind_method(D_METHOD("is_fleeing"), &DeerMeadow::is_fleeing);
	ClassDB::bind_method(D_METHOD("get_snort_ready"), &DeerMeadow::get_snort_ready);
	ClassDB::bind_method(D_METHOD("get_distance_from_home"), &DeerMeadow::get_distance_from_home);
}

void DeerMeadow::_notification(int p_what) {
	switch (p_what) {
		case NOTIFICATION_ENTER_TREE: {
			if (builds_on_entering(this)) {
				snort_job.start(&DeerMeadow::synth_snort);
			}
		} break;
		case NOTIFICATION_READY: {
			if (in_editor()) {
				return;
			}
			// This must come before home is read, and the player and sky handles it is given are
			// what advance relies on.
			settle_creature(this, sky, player, 0.01f);
			home = get_global_position();
			_build_body();
			snort_stream = take_clip_stream(snort_job, &DeerMeadow::synth_snort, false);
			voice = add_voice(this, "DeerVoice", snort_stream, -16.0f, 40.0f);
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
