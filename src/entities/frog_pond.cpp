/*
 * Runs three frogs, each of which rests, leaps or lies submerged, along with one ripple ring and
 * one voice that they share. Entering the tree may start the making of the two sounds, and the
 * ready step builds the nodes and takes the finished clips. Each frame counts down to the next
 * croak, moves every frog through its states, then spreads and fades the ring. A landing hides the
 * frog, sets off the ring and the plop, and starts the timer that brings the frog home.
 */
#include "entities/frog_pond.h"

#include "kit/clips.h"
#include "kit/editor.h"
#include "kit/lookup.h"
#include "kit/mesh.h"
#include "kit/random.h"
#include "kit/transform.h"

#include <godot_cpp/classes/torus_mesh.hpp>

#include <cmath>
#include <cstdlib>

namespace godot {

namespace {

const Color SKIN(0.24f, 0.46f, 0.22f);
const Color BELLY(0.68f, 0.73f, 0.52f);
const Color FROG_POND_EYE(0.86f, 0.87f, 0.62f);
const Color PUPIL(0.05f, 0.06f, 0.04f);
const Color RING_WHITE(0.94f, 0.98f, 1.0f, 0.55f);
// Stands in for a missing player: so far below the pond that no frog comes within leaping distance
// of it.
const Vector3 FROG_POND_NO_PLAYER(0, -999, 0);

// Where the frogs sit, across the water from one another, without their height.
const float HOMES[3][2] = { { -4.15f, 30.85f }, { -7.15f, 21.85f }, { -13.65f, 12.35f } };

struct BodyPiece {
	Vector3 position;
	Vector3 scale;
	float radius;
	Color colour;
};
// The pupils sit farther toward -Z than the eyes, by more than the difference in radius, so they
// show on the front.
const BodyPiece FROG_POND_BODY[8] = {
	{ Vector3(0, 0.055f, 0), Vector3(1.25f, 0.70f, 1.35f), 0.075f, SKIN },
	{ Vector3(0, 0.035f, -0.035f), Vector3(1.05f, 0.45f, 1.05f), 0.055f, BELLY },
	{ Vector3(0.042f, 0.115f, -0.035f), Vector3(1, 1, 1), 0.026f, FROG_POND_EYE },
	{ Vector3(0.042f, 0.118f, -0.056f), Vector3(1, 1, 1), 0.012f, PUPIL },
	{ Vector3(-0.042f, 0.115f, -0.035f), Vector3(1, 1, 1), 0.026f, FROG_POND_EYE },
	{ Vector3(-0.042f, 0.118f, -0.056f), Vector3(1, 1, 1), 0.012f, PUPIL },
	{ Vector3(0.07f, 0.035f, 0.055f), Vector3(0.55f, 0.5f, 0.9f), 0.04f, SKIN },
	{ Vector3(-0.07f, 0.035f, 0.055f), Vector3(0.55f, 0.5f, 0.9f), 0.04f, SKIN },
};

} // namespace

void FrogPond::_bind_methods() {}

std::mt19937 &FrogPond::shared_generator() {
	// Seeded on the first call only, so a pond that is built again carries on with the sequence
	// rather than restarting it.
	static std::mt19937 shared(SHARED_SEED);
	return shared;
}

ClipSamples FrogPond::synth_croak() {
	// A generator of its own keeps the samples the same on every run and leaves the shared
	// sequence untouched.
	std::mt19937 noise(CROAK_SEED);
	return synth_samples(CROAK_FRAMES, [&noise](int64_t p_frame) {
		const float t = clip_time(p_frame);
		// Two pulses of 0.16 seconds, starting at 0 and 0.2, never overlap, so the first match can
		// return. Frames outside them are silent and draw no noise.
		for (float start : { 0.0f, 0.2f }) {
			const float tau = t - start;
			if (tau >= 0.0f && tau <= 0.16f) {
				const float env = std::fmin(1.0f, tau / 0.008f) * std::exp(-18.0f * tau);
				const float am = 0.55f + 0.45f * std::sin(207.34512f * tau);
				// The factor slides from 150 to 112.5 cycles over a pulse, but as it is multiplied
				// by the time again below, the pitch heard falls twice as far, to about 75.
				const float omega = static_cast<float>(Math_TAU) * 150.0f * (1.0f - 0.25f * tau / 0.16f);
				const float n = rand_range(noise, -0.04f, 0.04f);
				const float v = env * n + am * env * (std::sin(omega * tau) + 0.45f * std::sin(2.0f * omega * tau) + 0.18f * std::sin(3.0f * omega * tau));
				return sample_scaled_clamp(v, 9000.0f);
			}
		}
		return int16_t(0);
	});
}

Ref<AudioStreamWAV> FrogPond::make_croak() {
	return make_clip_stream(synth_croak(), false);
}

ClipSamples FrogPond::synth_plop() {
	std::mt19937 noise(PLOP_SEED);
	float w = 0.0f;
	return synth_samples(PLOP_FRAMES, [&noise, &w](int64_t p_frame) {
		const float t = clip_time(p_frame);
		const float env = std::fmin(std::fmax(t / 0.006f, 0.0f), 1.0f) * std::exp(-22.0f * t);
		// Smooths the noise by moving 18 percent of the way to each new draw. The value carries
		// over from frame to frame, so the samples must be made in order.
		w += (rand_range(noise, -0.5f, 0.5f) - w) * 0.18f;
		// Because the time is multiplied in twice, the pitch starts at 180 cycles a second and
		// falls by 600 for each second: at 0.1 seconds it is 120.
		const float tone = std::sin(static_cast<float>(Math_TAU) * (180.0f - 300.0f * t) * t);
		return sample_scaled_clamp((0.8f * tone + 1.6f * w) * env, 16000.0f);
	});
}

Ref<AudioStreamWAV> FrogPond::make_plop() {
	return make_clip_stream(synth_plop(), false);
}

void FrogPond::_notification(int p_what) {
	switch (p_what) {
		case NOTIFICATION_ENTER_TREE: {
			if (builds_on_entering(this)) {
				// Godot sends the ready notification after this one, so the jobs begin before
				// their clips are asked for.
				croak_job.start(&FrogPond::synth_croak);
				plop_job.start(&FrogPond::synth_plop);
			}
		} break;
		case NOTIFICATION_READY: {
			if (in_editor()) {
				return;
			}
			frogs.clear();
			for (int i = 0; i < 3; i++) {
				build_frog(i, Vector3(HOMES[i][0], water_y + 0.16f, HOMES[i][1]));
			}
			build_ring();
			croak_stream = take_clip_stream(croak_job, &FrogPond::synth_croak, false);
			plop_stream = take_clip_stream(plop_job, &FrogPond::synth_plop, false);
			// It starts without a stream, as croaks and plops each set their own before playing.
			// With a single voice, a new sound replaces one still playing.
			voice = add_voice(this, "FrogVoice", Ref<AudioStream>(), -8.0f, 35.0f);
			player.set(find_sibling<Node3D>(this, "Player"));
			set_process(true);
		} break;
		case NOTIFICATION_PROCESS: {
			step(static_cast<float>(get_process_delta_time()));
		} break;
		default:
			break;
	}
}

void FrogPond::build_frog(int p_index, const Vector3 &p_home) {
	std::mt19937 rng(610001u + 131u * static_cast<uint32_t>(p_index));
	const float tau = static_cast<float>(Math_TAU);
	Frog frog;
	frog.phase = rand_range(rng, 0.0f, tau);
	frog.home = p_home;
	const Ref<Shader> shader = load_toon_shader();

	Node3D *node = memnew(Node3D);
	node->set_name(String("Frog") + String::num_int64(p_index));
	node->set_rotation(Vector3(0, rand_range(rng, 0.0f, tau), 0));
	add_child(node);
	node->set_global_position(p_home);
	for (const BodyPiece &piece : FROG_POND_BODY) {
		add_toon_mesh(node, make_sphere_mesh(piece.radius, 2.0f * piece.radius, 10, 6), shader, piece.colour, piece.position, Vector3(), piece.scale);
	}
	frog.node.set(node);
	frogs.push_back(frog);
}

void FrogPond::build_ring() {
	const Ref<TorusMesh> torus = make_torus_mesh(0.05f, 0.075f, 6, 24);
	ring_material = make_fade_material(RING_WHITE);
	// The material is kept as a member because the step fades its alpha while the ring spreads.
	torus->set_material(ring_material);
	ring = memnew(MeshInstance3D);
	ring->set_name("FrogRing");
	ring->set_mesh(torus);
	ring->hide();
	add_child(ring);
}

void FrogPond::croak() {
	std::mt19937 &shared = shared_generator();
	for (const Frog &frog : frogs) {
		Node3D *node = frog.node.get();
		if (!node || frog.submerged || frog.leaping) {
			continue;
		}
		// Frogs are asked in order and the first to pass ends the round. With three at rest the
		// chances are 1/2, 1/4 and 1/8, and one round in eight stays silent. The timer is set
		// again either way.
		if (rand_unit(shared) >= 0.5f) {
			continue;
		}
		if (voice && croak_stream.is_valid()) {
			voice->set_global_position(node->get_global_position() + Vector3(0, 0.2f, 0));
			voice->set_stream(croak_stream);
			voice->set_pitch_scale(0.9f + 0.25f * rand_unit(shared));
			voice->play();
		}
		break;
	}
	croak_timer = rand_range(shared, 4.0f, 9.0f);
}

void FrogPond::step(float p_delta) {
	pond_time += p_delta;
	croak_timer -= p_delta;
	if (croak_timer <= 0.0f) {
		croak();
	}
	const Node3D *player_node = player.get();
	const Vector3 player_pos = player_node ? player_node->get_global_position() : FROG_POND_NO_PLAYER;
	for (Frog &frog : frogs) {
		if (Node3D *node = frog.node.get()) {
			step_frog(frog, node, player_pos, p_delta);
		}
	}

	if (ring_active && ring) {
		ring_age += p_delta;
		// Halfway through its 0.6 seconds the ring is 1.3 times its built width with an alpha of
		// 0.275; at the end it is fully clear and is hidden.
		const float c = std::fmin(ring_age / ring_duration, 1.0f);
		const float spread = 0.5f + 1.6f * c;
		ring->set_scale(Vector3(spread, 1, spread));
		Color albedo = ring_material->get_albedo();
		albedo.a = 0.55f - 0.55f * c;
		ring_material->set_albedo(albedo);
		if (c >= 1.0f) {
			ring->hide();
			ring_active = false;
		}
	}
}

void FrogPond::step_frog(Frog &r_frog, Node3D *p_node, const Vector3 &p_player, float p_delta) {
	if (r_frog.submerged) {
		r_frog.dive_timer -= p_delta;
		if (r_frog.dive_timer > 0.0f) {
			return;
		}
		// Once back home the frog goes straight on to the resting branch, so a player still close
		// by sets off another leap in the same step.
		r_frog.submerged = false;
		p_node->set_global_position(r_frog.home);
		p_node->show();
	}
	if (!r_frog.leaping) {
		const float s = 1.0f + 0.03f * std::sin(2.2f * pond_time + r_frog.phase);
		p_node->set_scale(Vector3(s, 1, s));
		if (p_node->get_global_position().distance_to(p_player) < LEAP_DISTANCE) {
			start_leap(r_frog, p_node, p_player);
		}
		return;
	}

	r_frog.leap_time += p_delta;
	const float h = std::fmin(r_frog.leap_time / r_frog.leap_duration, 1.0f);
	const Vector3 path = r_frog.leap_target - r_frog.leap_start;
	// The curve adds nothing at either end and 0.42 at the middle. Start and target are equally
	// high, so the frog comes down at its starting height.
	const Vector3 at = r_frog.leap_start + path * h + Vector3(0, 1.68f * h * (1.0f - h), 0);
	p_node->set_global_position(at);
	look_at_from_origin(p_node, at + path, Vector3(0, 1, 0));
	if (h >= 1.0f) {
		land(r_frog, p_node);
	}
}

void FrogPond::start_leap(Frog &r_frog, Node3D *p_node, const Vector3 &p_player) {
	r_frog.leaping = true;
	r_frog.leap_time = 0.0f;
	r_frog.leap_start = p_node->get_global_position();
	Vector3 away(r_frog.leap_start.x - p_player.x, 0, r_frog.leap_start.z - p_player.z);
	// A player almost directly above or below gives no clear direction to flee, so +X is taken and
	// the vector stays fit to normalize.
	if (away.length_squared() < 0.01f) {
		away = Vector3(1, 0, 0);
	}
	away = away.normalized();
	std::mt19937 &shared = shared_generator();
	const float turn = rand_range(shared, -0.6f, 0.6f);
	const float distance = rand_range(shared, 2.0f, 3.0f);
	// Turns the flat direction by up to 0.6 radians, about 34 degrees, either way. From (1, 0, 0)
	// a turn of 0.6 gives roughly (0.83, 0, 0.56).
	const Vector3 turned(away.x * std::cos(turn) - away.z * std::sin(turn), 0, away.x * std::sin(turn) + away.z * std::cos(turn));
	r_frog.leap_target = r_frog.leap_start + distance * turned;
}

void FrogPond::land(Frog &r_frog, Node3D *p_node) {
	r_frog.dive_timer = DIVE_TIME;
	r_frog.submerged = true;
	r_frog.leaping = false;
	p_node->hide();
	if (ring) {
		// There is one ring for all frogs, so a second landing within 0.6 seconds moves it and
		// starts it over.
		ring->set_global_position(Vector3(r_frog.leap_target.x, water_y + 0.012f, r_frog.leap_target.z));
		ring->set_scale(Vector3(0.5f, 1, 0.5f));
		ring->show();
		ring_active = true;
		ring_age = 0.0f;
	}
	if (voice && plop_stream.is_valid()) {
		voice->set_global_position(r_frog.leap_target);
		voice->set_stream(plop_stream);
		// Uses std::rand rather than the shared generator, so a plop does not shift the later
		// croaks and leaps. The pitch runs from 0.95 to 1.022 in ten steps.
		voice->set_pitch_scale(0.95f + 0.008f * static_cast<float>(std::rand() % 10));
		voice->play();
	}
}

} // namespace godot
