/*
 * Steps a bird through a cycle of perching, flying off and staying away until it can return. The
 * perch is a fixed point in global space, and startle, flight and return are all measured from it,
 * not from the node or the model. take_off stores the ends of the flight, step interpolates
 * between them frame by frame, and an away timer then spaces out the attempts to come back. The
 * call is synthesised by a job begun on entering the tree and picked up when the node is ready.
 */
#include "entities/dock_gull.h"

#include "kit/clips.h"
#include "kit/editor.h"
#include "kit/lookup.h"
#include "kit/mesh.h"
#include "kit/random.h"
#include "world/sky_cycle.h"

#include <cmath>

namespace godot {

namespace {

const Color WHITE(0.94f, 0.95f, 0.93f);
const Color GREY(0.62f, 0.66f, 0.70f);
const Color DOCK_GULL_DARK(0.20f, 0.22f, 0.24f);
const Color YELLOW(0.95f, 0.72f, 0.20f);
const Color ORANGE(0.90f, 0.55f, 0.22f);

// The gull's post at the dock, wherever its node stands.
const Vector3 PERCH(-6.0f, 1.08f, -11.55f);
// Roughly 1000 m below the perch, so without a player the gull is never startled and is always
// free to return.
const Vector3 DOCK_GULL_NO_PLAYER(0, -999, 0);
const Vector3 CALL_LIFT(0, 0.3f, 0);
constexpr float NOTE_LENGTH = 0.23f;
constexpr float SECOND_NOTE = 0.34f;

// The pivot sits at the shoulder and p_side, -1 or 1, mirrors position and tilt. step turns the
// pivot, which replaces its own rotation but leaves the tilt of the box inside it.
Node3D *add_wing(Node3D *p_model, const Ref<Shader> &p_shader, const char *p_name, float p_side) {
	Node3D *pivot = memnew(Node3D);
	pivot->set_name(p_name);
	pivot->set_position(Vector3(0.12f * p_side, 0.22f, -0.02f));
	p_model->add_child(pivot);
	add_toon_box(pivot, p_shader, Vector3(0.04f, 0.16f, 0.34f), Vector3(0, 0.03f, -0.03f), GREY, Vector3(0, 0, 0.18f * p_side));
	return pivot;
}

} // namespace

void DockGull::_bind_methods() {
	ClassDB::bind_method(D_METHOD("is_perched"), &DockGull::is_perched);
	ClassDB::bind_method(D_METHOD("is_flying"), &DockGull::is_flying);
	ClassDB::bind_method(D_METHOD("is_call_ready"), &DockGull::is_call_ready);
}

ClipSamples DockGull::synth_call() {
	return synth_samples(CALL_FRAMES, [](int64_t p_frame) {
		const float t = clip_time(p_frame);
		// Two notes of 0.23 s start at 0 and 0.34 s, leaving a gap of 0.11 s; after 0.57 s the
		// rest of the clip is silent.
		for (float start : { 0.0f, SECOND_NOTE }) {
			const float tau = t - start;
			if (tau >= 0.0f && tau < NOTE_LENGTH) {
				// The frequency falls within the note, and since it is multiplied by tau again
				// below, the heard pitch drops twice as far as the formula suggests: from 1120 Hz
				// to 640 Hz at the end.
				const float w = static_cast<float>(Math_TAU) * (1120.0f - 240.0f * tau / NOTE_LENGTH);
				// Fades in over 0.02 s and out over the last 0.1 s, so the note starts and stops
				// without a click. With the overtone the sum stays within 1.3 * 0.4 = 0.52.
				const float v = std::fmin(1.0f, tau / 0.02f) * std::fmin(1.0f, (NOTE_LENGTH - tau) / 0.1f) * (std::sin(w * tau) + 0.3f * std::sin(2.0f * w * tau)) * 0.4f;
				return sample_scaled_clamp(v, 13000.0f);
			}
		}
		// The explicit type matters: a lambda with a deduced return type needs the same type from
		// each return.
		return int16_t(0);
	});
}

Ref<AudioStreamWAV> DockGull::make_call() {
	return make_clip_stream(synth_call(), false);
}

void DockGull::_notification(int p_what) {
	switch (p_what) {
		case NOTIFICATION_ENTER_TREE: {
			if (builds_on_entering(this)) {
				call_job.start(&DockGull::synth_call);
			}
		} break;
		case NOTIFICATION_READY: {
			if (in_editor()) {
				return;
			}
			sky.set(find_sibling<SkyCycle>(this, "SkyCycle"));
			player.set(find_sibling<Node3D>(this, "Player"));
			// Has to be set before build_body, which places the model on it.
			perch = PERCH;
			build_body();
			call = take_clip_stream(call_job, &DockGull::synth_call, false);
			voice = add_voice(this, "GullVoice", call, -14.0f, 48.0f);
			set_process(true);
		} break;
		case NOTIFICATION_PROCESS: {
			step(static_cast<float>(get_process_delta_time()));
		} break;
		default:
			break;
	}
}

void DockGull::build_body() {
	const Ref<Shader> shader = load_toon_shader();
	model = memnew(Node3D);
	model->set_name("GullModel");
	add_child(model);
	model->set_global_position(perch);

	add_toon_mesh(model, make_sphere_mesh(0.16f, 0.32f, 14, 8), shader, WHITE, Vector3(0, 0.17f, 0), Vector3(), Vector3(0.85f, 1.0f, 1.45f));
	add_toon_sphere(model, shader, Vector3(0, 0.33f, 0.17f), WHITE, 0.1f);
	add_toon_sphere(model, shader, Vector3(0, 0.31f, 0.27f), WHITE, 0.045f);
	add_toon_mesh(model, make_cylinder_mesh(0.0f, 0.025f, 0.11f, 5, 1), shader, YELLOW, Vector3(0, 0.3f, 0.35f), Vector3(static_cast<float>(Math_PI) / 2.0f, 0, 0), Vector3(1, 1, 1), 0.2f);
	add_toon_sphere(model, shader, Vector3(-0.06f, 0.35f, 0.22f), DOCK_GULL_DARK, 0.016f);
	add_toon_sphere(model, shader, Vector3(0.06f, 0.35f, 0.22f), DOCK_GULL_DARK, 0.016f);
	add_toon_box(model, shader, Vector3(0.22f, 0.03f, 0.2f), Vector3(0, 0.2f, -0.23f), WHITE);
	wing_l = add_wing(model, shader, "WingL", -1.0f);
	wing_r = add_wing(model, shader, "WingR", 1.0f);
	add_toon_box(model, shader, Vector3(0.03f, 0.12f, 0.03f), Vector3(-0.05f, 0.04f, 0.04f), ORANGE);
	add_toon_box(model, shader, Vector3(0.03f, 0.12f, 0.03f), Vector3(0.05f, 0.04f, 0.04f), ORANGE);
}

// Uses voice without a test, so callers must check it first.
void DockGull::play_call(float p_pitch, float p_volume_db) {
	voice->set_global_position(perch + CALL_LIFT);
	voice->set_pitch_scale(p_pitch);
	voice->set_volume_db(p_volume_db);
	voice->play();
}

void DockGull::take_off(const Vector3 &p_player) {
	state = STATE_FLYING;
	flight_time = 0.0f;
	flight_from = perch;
	Vector3 away(perch.x - p_player.x, 0, perch.z - p_player.z);
	// A player directly above or below the perch gives no horizontal direction, so the gull leaves
	// along -z.
	if (away.length_squared() < 0.01f) {
		away = Vector3(0, 0, -1);
	}
	// 22 m out and 7 m up. A player 4 m away on the +z side sends it to y = 8.08 and z = -33.55.
	flight_to = perch + 22.0f * away.normalized() + Vector3(0, 7, 0);
	if (voice) {
		play_call(1.08f, -12.0f);
	}
}

void DockGull::step(float p_delta) {
	time += p_delta;

	bool calm = true;
	if (const SkyCycle *cycle = sky.get()) {
		calm = cycle->get_night_factor() < 0.35f && cycle->rain_amount + cycle->snow_amount < 0.35f;
	}
	const Node3D *player_node = player.get();
	const Vector3 player_pos = player_node ? player_node->get_global_position() : DOCK_GULL_NO_PLAYER;
	const float distance = perch.distance_to(player_pos);
	if (!model) {
		return;
	}

	switch (state) {
		case STATE_PERCHED: {
			model->set_visible(calm);
			// In bad weather or darkness the call timer stands still and the startle test is
			// skipped, so a hidden gull neither calls nor takes off.
			if (!calm) {
				return;
			}
			model->set_global_position(perch + Vector3(0, 0.01f * std::sin(1.3f * time), 0));
			call_timer -= p_delta;
			if (call_timer <= 0.0f) {
				if (voice) {
					play_call(0.95f + static_cast<float>(rand_mod(rng, 100)) * 0.0015f, -15.0f);
				}
				// The next call comes 6 to 12 s later, whether or not there was a voice to play
				// this one.
				call_timer = static_cast<float>(rand_mod(rng, 600)) * 0.01f + 6.0f;
			}
			if (distance < STARTLE_DISTANCE) {
				take_off(player_pos);
			}
		} break;
		case STATE_FLYING: {
			flight_time += p_delta;
			const float k = std::fmin(1.0f, flight_time / flight_duration);
			const Vector3 path = flight_to - flight_from;
			// A sine arch is added to the straight climb and is zero at both ends. Halfway the
			// gull is 3.5 + 4.5 = 8 m above the perch, at the end 7 m.
			model->set_global_position(flight_from + path * k + Vector3(0, 4.5f * std::sin(static_cast<float>(Math_PI) * k), 0));
			if (path.x * path.x + path.z * path.z > 0.001f) {
				model->set_rotation(Vector3(0, std::atan2(path.x, path.z), 0));
			}
			const float s = 0.9f * std::sin(22.0f * time);
			if (wing_l) {
				wing_l->set_rotation(Vector3(0, 0, s));
			}
			if (wing_r) {
				// The opposite sign makes the wings beat as mirror images.
				wing_r->set_rotation(Vector3(0, 0, -s));
			}
			if (k >= 1.0f) {
				state = STATE_AWAY;
				model->hide();
				away_timer = static_cast<float>(rand_mod(rng, 500)) * 0.01f + 9.0f;
			}
		} break;
		case STATE_AWAY: {
			away_timer -= p_delta;
			if (away_timer > 0.0f) {
				return;
			}
			// The return distance is larger than the startle distance, 8 m against 5 m, so a gull
			// that has just landed is not scared off again at once.
			if (calm && distance > RETURN_DISTANCE) {
				state = STATE_PERCHED;
				model->set_global_position(perch);
				// Clears the heading left over from the flight.
				model->set_rotation(Vector3());
				model->show();
			} else {
				// Conditions are tested again every 1.5 s until they hold.
				away_timer = 1.5f;
			}
		} break;
		default:
			break;
	}
}

} // namespace godot
