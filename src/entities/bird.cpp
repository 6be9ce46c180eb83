/*
 * Flies a bird in a circle round the place where it was put, beats its wings and lets it chirp now
 * and then. Ready builds the body, synthesises the chirps and draws the circle from a seed made of
 * the position, so one place gives the same flight each time. Each process frame runs step, which
 * reads night and wet weather from the sky and lets them shape the path, the wing beat and the
 * chirping in turn. last_position carries over from frame to frame to give the heading.
 */
#include "entities/bird.h"

#include "kit/clips.h"
#include "kit/editor.h"
#include "kit/lookup.h"
#include "kit/mesh.h"
#include "kit/random.h"
#include "kit/transform.h"
#include "world/sky_cycle.h"

#include <cmath>

namespace godot {

namespace {

const Color FEATHER(0.27f, 0.23f, 0.22f);

// One chirp: its length, the notes' starts and length, and the pitch over a note's progress k.
struct ChirpShape {
	int frames;
	float note_length;
	// Only the first "notes" entries are read; the rest are filler.
	float starts[2];
	int notes;
	float (*frequency)(float p_k);
};

const ChirpShape CHIRP_SHAPES[Bird::CHIRP_COUNT] = {
	{ 3969, 0.18f, { 0.0f, 0.0f }, 1, [](float k) { return 1900.0f + 1000.0f * k * k; } },
	{ 5292, 0.24f, { 0.0f, 0.0f }, 1, [](float k) { return 2700.0f - 1200.0f * k; } },
	{ 5733, 0.1f, { 0.0f, 0.16f }, 2, [](float k) { return 2100.0f + 600.0f * k; } },
};

} // namespace

void Bird::_bind_methods() {}

// Depends on the position alone, so two birds at the same spot get the same circle.
uint32_t Bird::circle_seed(const Vector3 &p_position) {
	float s = 73.0f * p_position.x + 7.0f * p_position.y;
	s = s + 131.0f * p_position.z;
	return position_seed(static_cast<double>(s), 17);
}

// p_index is not checked and must lie from 0 to CHIRP_COUNT - 1.
Ref<AudioStreamWAV> Bird::make_chirp(int p_index) {
	const ChirpShape &shape = CHIRP_SHAPES[p_index];
	float phase = 0.0f;
	return make_synth_clip(shape.frames, [&shape, &phase](int64_t p_frame) {
		const float t = clip_time(p_frame);
		for (int note = 0; note < shape.notes; note++) {
			const float tau = t - shape.starts[note];
			if (tau >= 0.0f && tau < shape.note_length) {
				const float k = std::fmin(1.0f, tau / shape.note_length);
				// The pitch moves during a note, so the phase is summed frame by frame; a sine of
				// pitch times time would bend the pitch wrongly. This needs the frames to be asked
				// for in rising order.
				phase += static_cast<float>(Math_TAU) * shape.frequency(k) / static_cast<float>(CLIP_MIX_RATE);
				// A note rises to full level in 1/60 of a second, which avoids a click, and then
				// dies away: after 0.1 seconds exp(-1.4) leaves about a quarter.
				const float value = (std::sin(phase) + 0.35f * std::sin(2.0f * phase)) * 0.42f * std::fmin(1.0f, 60.0f * tau) * std::exp(-14.0f * tau);
				return sample_full_scale(value);
			}
		}
		// Silence resets the phase, so the next note starts its wave afresh. The third chirp
		// passes here from 0.1 to 0.16 seconds.
		phase = 0.0f;
		return int16_t(0);
	});
}

void Bird::_notification(int p_what) {
	switch (p_what) {
		case NOTIFICATION_READY: {
			if (in_editor()) {
				return;
			}
			build_body();
			for (int i = 0; i < CHIRP_COUNT; i++) {
				chirps[i] = make_chirp(i);
			}
			const Vector3 at = get_global_position();
			center = at;
			// A generator of its own keeps the circle apart from the draws for chirps in step. The
			// order of the draws below is part of the result.
			std::mt19937 circle(circle_seed(at));
			radius = rand_range(circle, 7.0f, 13.0f);
			const float speed = rand_range(circle, 0.28f, 0.50f);
			angular_speed = rand_unit(circle) < 0.5f ? -speed : speed;
			angle = rand_range(circle, 0.0f, 6.2831f);
			flap_speed = rand_range(circle, 7.0f, 10.0f);
			chirp_timer = 5.0f;
			set_process(true);
		} break;
		case NOTIFICATION_PROCESS: {
			step(static_cast<float>(get_process_delta_time()));
		} break;
		default:
			break;
	}
}

// The head and beak lie towards -Z, the side that looking at a point turns towards it.
void Bird::build_body() {
	const Ref<Shader> shader = load_toon_shader();
	add_toon_mesh(this, make_sphere_mesh(0.11f, 0.2f, 8, 4), shader, Color(0.35f, 0.30f, 0.28f), Vector3(), Vector3(), Vector3(0.9f, 0.85f, 1.7f));
	add_toon_box(this, shader, Vector3(0.13f, 0.12f, 0.13f), Vector3(0, 0.05f, -0.16f), Color(0.62f, 0.57f, 0.52f));
	add_toon_mesh(this, make_sphere_mesh(0.028f, 0.05f, 6, 2), shader, Color(0.92f, 0.62f, 0.18f), Vector3(0, 0.05f, -0.24f), Vector3(-static_cast<float>(Math_PI) / 2.0f, 0, 0), Vector3(0.7f, 1.6f, 0.7f));
	add_toon_box(this, shader, Vector3(0.09f, 0.02f, 0.15f), Vector3(0, 0.02f, 0.17f), FEATHER);
	add_toon_sphere(this, shader, Vector3(-0.045f, 0.075f, -0.215f), Color(0.04f, 0.04f, 0.04f), 0.012f);
	add_toon_sphere(this, shader, Vector3(0.045f, 0.075f, -0.215f), Color(0.04f, 0.04f, 0.04f), 0.012f);

	// Each wing hangs from a pivot at the shoulder. The box is 0.3 wide and centred 0.15 out, so
	// its inner edge lies on the pivot and the wing swings from there.
	wing_r = memnew(Node3D);
	wing_r->set_name("WingR");
	wing_r->set_position(Vector3(0.09f, 0.03f, -0.02f));
	add_child(wing_r);
	add_toon_box(wing_r, shader, Vector3(0.3f, 0.02f, 0.14f), Vector3(0.15f, 0, 0), FEATHER);
	wing_l = memnew(Node3D);
	wing_l->set_name("WingL");
	wing_l->set_position(Vector3(-0.09f, 0.03f, -0.02f));
	add_child(wing_l);
	add_toon_box(wing_l, shader, Vector3(0.3f, 0.02f, 0.14f), Vector3(-0.15f, 0, 0), FEATHER);

	// Starts without a stream; step sets a chirp each time before it plays.
	voice = add_voice(this, "Voice", Ref<AudioStream>(), -4.0f, 48.0f);
	voice->set_unit_size(12.0f);
}

void Bird::step(float p_delta) {
	angle += angular_speed * p_delta;
	time += p_delta;

	const SkyCycle *cycle = Object::cast_to<SkyCycle>(keep_neighbour(sky, this, "SkyCycle", Lookup::SIBLING));
	bool shown = true;
	float radius_factor = 1.0f;
	float lift = 0.0f;
	float wet = 0.0f;
	// Reset each frame, so that without a sky the bird behaves as on a dry day.
	night = 0.0f;
	if (cycle) {
		night = cycle->get_night_factor();
		// Night sends the bird wider and higher before it vanishes: at 0.5 the circle is 1.6 times
		// as wide and 11 higher, and from 0.98 it is hidden.
		shown = night < 0.98f;
		radius_factor = 1.0f + 1.2f * night;
		lift = 22.0f * night;
		wet = std::fmin(std::fmax(cycle->rain_amount + cycle->snow_amount, 0.0f), 1.0f);
	}

	const float r = radius * radius_factor;
	const Vector3 next(center.x + r * std::cos(angle), center.y + 0.9f * std::sin(2.1f * angle) + lift - 3.5f * wet, center.z + r * std::sin(angle));
	if (is_visible() != shown) {
		set_visible(shown);
	}

	Vector3 direction(0, 0, -1);
	bool turn = true;
	// The first frame has no earlier position to compare with, so the bird faces -Z.
	if (first_frame) {
		first_frame = false;
	} else {
		direction = next - last_position;
		// A move of a thousandth of a unit or less gives no reliable heading, so the old one
		// stays.
		turn = direction.length_squared() > 0.000001f;
	}
	last_position = next;
	set_global_position(next);
	// Nearly straight up or down, the path would run along the up vector and leave the turn
	// undefined.
	if (turn && std::fabs(direction.normalized().y) < 0.99f) {
		look_at_from_origin(this, next + direction, Vector3(0, 1, 0));
	}

	// Night and wet weather both shrink the beat: full night leaves 0.3 of it, full wet 0.75. The
	// wings take opposite signs so that they rise together.
	const float a = 0.65f * std::sin(time * flap_speed) * (1.0f - 0.7f * night) * (1.0f - 0.25f * wet);
	if (wing_r) {
		wing_r->set_rotation(Vector3(0, 0, a));
	}
	if (wing_l) {
		wing_l->set_rotation(Vector3(0, 0, -a));
	}

	if (!voice || chirps[0].is_null()) {
		return;
	}
	chirp_timer -= p_delta;
	if (chirp_timer > 0.0f) {
		return;
	}
	if (night < 0.5f && wet < 0.25f) {
		voice->set_stream(chirps[rand_mod(rng, CHIRP_COUNT)]);
		voice->set_pitch_scale(0.92f + static_cast<float>(rand_mod(rng, 1000)) * 0.00016f);
		voice->play();
	}
	// The timer is set again even when the bird kept silent, so the next try waits at least 4
	// seconds instead of coming every frame. Full wet adds 5 more.
	chirp_timer = 4.0f + static_cast<float>(rand_mod(rng, 1000)) * 0.007f + 5.0f * wet;
}

} // namespace godot
