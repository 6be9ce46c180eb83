/*
 * Runs one bird as a three-state machine that advance steps each frame: perched, flying off, away,
 * then perched again. While perched, the knock timer sets off bursts, and a player coming close
 * starts a flight. Distances are measured from home, the node's position stored at ready, so
 * moving the node later would not move them. The knock clip is started as a job on entering the
 * tree and collected at ready, after the body is built.
 */
#include "entities/woodpecker.h"

#include "kit/clips.h"
#include "kit/editor.h"
#include "kit/lookup.h"
#include "kit/mesh.h"
#include "kit/random.h"
#include "world/sky_cycle.h"
#include "world/terrain_placement.h"

#include <godot_cpp/core/class_db.hpp>

#include <cmath>

namespace godot {

namespace {

const Color SNAG(0.33f, 0.24f, 0.16f);
const Color STUB(0.44f, 0.33f, 0.22f);
const Color WOODPECKER_PLUMAGE(0.16f, 0.16f, 0.18f);
const Color BREAST(0.92f, 0.9f, 0.84f);
const Color CROWN(0.86f, 0.18f, 0.14f);
const Color BEAK(0.28f, 0.24f, 0.18f);
const Color WOODPECKER_EYE(0.06f, 0.05f, 0.05f);

constexpr float WOODPECKER_TAU_F = 6.28318530718f;
constexpr float PI_F = 3.14159265359f;

} // namespace

// Each knock lasts 0.03 s, less than the 0.062 s spacing, so at most one adds to a sample. The
// decay brings it to about 0.5% (exp(-5.4)) by its cut-off, which keeps the cut inaudible. The
// last knock starts at 0.496 s and ends at 0.526 s.
ClipSamples Woodpecker::synth_knock() {
	// Nine knocks 0.062 s apart, their pitch stepping up over three.
	const float pitches[3] = { 900.0f, 1020.0f, 1140.0f };
	return synth_samples(KNOCK_FRAMES, [&pitches](int64_t i) {
		const float t = clip_time(i);
		float sum = 0.0f;
		for (int k = 0; k < 9; k++) {
			const float tau = t - 0.062f * static_cast<float>(k);
			if (tau < 0.0f || tau > 0.03f) {
				continue;
			}
			const float f = pitches[k % 3];
			sum += (0.6f * std::sin(WOODPECKER_TAU_F * f * tau) + 0.25f * std::sin(WOODPECKER_TAU_F * 1.7f * f * tau)) * std::exp(-180.0f * tau);
		}
		return sample_scaled_clamp(sum, 12000.0f);
	});
}

Ref<AudioStreamWAV> Woodpecker::make_knock_stream() {
	return make_clip_stream(synth_knock(), false);
}

void Woodpecker::_build_body() {
	const Ref<Shader> toon = load_toon_shader();
	MeshInstance3D *snag = add_toon_mesh(this, make_cylinder_mesh(0.14f, 0.2f, 3.2f, 10, 2), toon, SNAG, Vector3(0, 1.6f, 0), Vector3(), Vector3(1, 1, 1), 0.25f);
	snag->set_name("Snag");
	add_toon_box(this, toon, Vector3(0.09f, 0.7f, 0.09f), Vector3(-0.32f, 2.2f, 0.1f), STUB, Vector3(0, 0, 0.65f));
	add_toon_box(this, toon, Vector3(0.09f, 0.5f, 0.09f), Vector3(0.26f, 1.5f, -0.12f), STUB, Vector3(0.2f, 0, -0.55f));

	// The bird hangs from its own node so that pecking and flight move it without the snag; the
	// head is a child of it and tilts on its own.
	bird = memnew(Node3D);
	bird->set_name("WoodpeckerBird");
	bird->set_position(Vector3(PERCH_X, PERCH_Y, 0));
	add_child(bird);
	add_toon_mesh(bird, make_sphere_mesh(0.075f, 0.15f, 10, 6), toon, WOODPECKER_PLUMAGE, Vector3(), Vector3(), Vector3(0.85f, 1.5f, 0.75f));
	add_toon_sphere(bird, toon, Vector3(-0.02f, 0.02f, 0.05f), BREAST, 0.045f);

	head = memnew(Node3D);
	head->set_name("Head");
	head->set_position(Vector3(0, 0.12f, 0));
	bird->add_child(head);
	add_toon_sphere(head, toon, Vector3(), WOODPECKER_PLUMAGE, 0.055f);
	add_toon_sphere(head, toon, Vector3(0, 0.04f, 0.01f), CROWN, 0.038f);
	add_toon_box(head, toon, Vector3(0.1f, 0.028f, 0.028f), Vector3(-0.075f, 0.005f, 0), BEAK);
	add_toon_sphere(head, toon, Vector3(-0.02f, 0.015f, 0.045f), WOODPECKER_EYE, 0.012f);
}

// Without a sky the bird counts as active. Rain and snow are added together, so 0.25 of one and
// 0.2 of the other hide it although neither reaches 0.4 alone.
bool Woodpecker::_is_active() const {
	SkyCycle *weather = sky.get();
	return !weather || (weather->get_night_factor() < 0.35f && weather->rain_amount + weather->snow_amount < 0.4f);
}

void Woodpecker::_burst(const Vector3 &p_player) {
	peck_timer = 0.55f;
	if (voice) {
		voice->set_global_position(home + Vector3(0.3f, 1.6f, 0));
		voice->set_pitch_scale(0.95f + 0.0015f * static_cast<float>(rand_mod(rng, 100)));
		voice->set_volume_db(-13.0f);
		voice->play(0.0);
	}
	knock_timer = 5.0f + 0.01f * static_cast<float>(rand_mod(rng, 600));
	// Hearing is tested once per burst, at its start; walking into range during a burst does not
	// count until the next one.
	if (home.distance_to(p_player) < HEARD_DISTANCE) {
		call_if_present(find_sibling<Node>(this, "GameDirector"), "on_woodpecker_heard");
	}
}

void Woodpecker::_perched(float p_dt, bool p_active, const Vector3 &p_player) {
	bird->set_visible(p_active);
	// Returning here freezes both timers and skips the flight test, so a hidden bird neither
	// knocks nor flees and resumes where it stopped.
	if (!p_active) {
		return;
	}
	if (peck_timer > 0.0f) {
		peck_timer -= p_dt;
	}
	knock_timer -= p_dt;
	if (knock_timer <= 0.0f) {
		_burst(p_player);
	}
	// The offset swings between 0 and 0.07 while a peck lasts, moving the bird from x 0.3 to 0.23,
	// towards the trunk, and tilting the head by up to 0.42 rad.
	const float b = peck_timer > 0.0f ? 0.07f * std::fabs(std::sin(26.0f * elapsed)) : 0.0f;
	bird->set_position(Vector3(PERCH_X - b, PERCH_Y, 0));
	if (head) {
		head->set_rotation(Vector3(0, 0, 6.0f * b));
	}
	if (home.distance_to(p_player) < FLIGHT_DISTANCE) {
		_start_flight(p_player);
	}
}

void Woodpecker::_start_flight(const Vector3 &p_player) {
	state = STATE_FLYING_OFF;
	move_timer = 0.0f;
	flight_from = home;
	Vector3 d(home.x - p_player.x, 0, home.z - p_player.z);
	// A player within 0.1 m horizontally gives no usable direction, so the bird leaves along +X.
	// Otherwise a player 3 m away on the -X side gives (1, 0, 0) and a target 18 m along +X and 6
	// m up.
	if (d.x * d.x + d.z * d.z < 0.01f) {
		d = Vector3(1, 0, 0);
	}
	d = d.normalized();
	flight_to = home + d * 18.0f + Vector3(0, 6.0f, 0);
}

void Woodpecker::advance(float p_dt) {
	elapsed += p_dt;
	const bool active = _is_active();
	Node3D *watcher = player.get();
	const Vector3 p = watcher ? watcher->get_global_position() : Vector3(0, -999.0f, 0);
	if (!bird) {
		return;
	}
	switch (state) {
		case STATE_PERCHED: {
			_perched(p_dt, active, p);
		} break;
		case STATE_FLYING_OFF: {
			move_timer += p_dt;
			const float progress = std::fmin(move_timer / move_duration, 1.0f);
			// A straight line plus a sine hump that is zero at both ends. Halfway, at 0.8 s of
			// 1.6, the bird is 3 + 4 = 7 m above its start.
			bird->set_global_position(flight_from + (flight_to - flight_from) * progress + Vector3(0, 4.0f * std::sin(PI_F * progress), 0));
			const float dx = flight_to.x - flight_from.x;
			const float dz = flight_to.z - flight_from.z;
			if (dx * dx + dz * dz > 0.001f) {
				bird->set_rotation(Vector3(0, std::atan2(dx, dz), 0));
			}
			if (progress >= 1.0f) {
				state = STATE_AWAY;
				bird->set_visible(false);
				away_timer = 12.0f + 0.01f * static_cast<float>(rand_mod(rng, 500));
			}
		} break;
		case STATE_AWAY: {
			away_timer -= p_dt;
			if (away_timer > 0.0f) {
				break;
			}
			// The return distance exceeds the flight distance, so a bird that has just landed is
			// not scared off at once: a player at 7 m neither chases it away nor lets it back.
			// When refused, it tries again after 1.5 s.
			if (active && home.distance_to(p) > RETURN_DISTANCE) {
				state = STATE_PERCHED;
				bird->set_global_position(home);
				// Flight left a yaw on the bird, and _perched sets only its position, so the turn
				// is undone here.
				bird->set_rotation(Vector3());
				bird->set_visible(true);
			} else {
				away_timer = 1.5f;
			}
		} break;
		default:
			break;
	}
}

void Woodpecker::_bind_methods() {
	ClassDB::bind_method(D_METHOD("is_perched"), &Woodpecker::is_perched);
	ClassDB::bind_method(D_METHOD("get_knock_ready"), &Woodpecker::get_knock_ready);
	ClassDB::bind_method(D_METHOD("get_peck_offset"), &Woodpecker::get_peck_offset);
}

void Woodpecker::_notification(int p_what) {
	switch (p_what) {
		case NOTIFICATION_ENTER_TREE: {
			if (builds_on_entering(this)) {
				knock_job.start(&Woodpecker::synth_knock);
			}
		} break;
		case NOTIFICATION_READY: {
			if (in_editor()) {
				return;
			}
			settle_creature(this, sky, player, 0.01f);
			home = get_global_position();
			_build_body();
			knock_stream = take_clip_stream(knock_job, &Woodpecker::synth_knock, false);
			voice = add_voice(this, "WoodpeckerVoice", knock_stream, -14.0f, 38.0f);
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
