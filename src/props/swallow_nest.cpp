/*
 * Builds a nest with its chicks and two birds from toon primitives, then animates them from a
 * single clock. The ready notification builds the nodes, and each process frame calls advance,
 * which reads weather and time, runs the visit schedule and poses birds and chicks from the
 * result. Three values carry the schedule and must change together: visit_timer counts down to the
 * next start, feed_timer measures the current visit, and feeding_swallow holds the visitor's index
 * or -1. The chirp's samples come from a job started on entering the tree and collected while
 * building.
 */
#include "props/swallow_nest.h"

#include "kit/clips.h"
#include "kit/editor.h"
#include "kit/lookup.h"
#include "kit/mesh.h"
#include "kit/random.h"
#include "world/sky_cycle.h"

#include <godot_cpp/classes/audio_stream_player3d.hpp>
#include <godot_cpp/core/class_db.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>

namespace godot {

namespace {

constexpr float SWALLOW_NEST_PI_F = 3.14159265358979f;
const Color SWALLOW_WING(0.14f, 0.18f, 0.28f);

// Rest position shared by _build and advance, so the bob is added to the same base each frame and
// cannot drift. Indices 0, 1 and 2 give x of -0.06, 0 and 0.06.
Vector3 chick_home(int p_index) {
	const float i = static_cast<float>(p_index);
	return Vector3(0.06f * i - 0.06f, 0.12f, 0.02f * i + 0.02f);
}

} // namespace

// Phase and generator state carry over from sample to sample, so the samples must be computed in
// order. The fixed seed makes the noise repeat.
ClipSamples SwallowNest::synth_chirp() {
	std::mt19937 rng(8842u);
	float phase = 0.0f;
	return synth_samples(CHIRP_FRAMES, [&rng, &phase](int64_t p_i) {
		const float t = clip_time(p_i);
		const float f = 2600.0f + 900.0f * std::sin(70.0f * t);
		// Adding up the phase keeps the wave continuous while f swings between 1700 and 3500 Hz;
		// multiplying a changing f by t would distort the pitch.
		phase += 2.0f * SWALLOW_NEST_PI_F * f / static_cast<float>(CLIP_MIX_RATE);
		// The half sine starts at zero and returns to it at 0.35 s, which avoids a click at either
		// end; the min holds it there instead of letting it go negative.
		const float envelope = std::sin(3.14159f * std::min(t / 0.35f, 1.0f)) * std::exp(-3.0f * t);
		const float value = envelope * (0.5f * std::sin(phase) + 0.22f * (rand_unit(rng) - 0.5f));
		const float scaled = std::clamp(value * 24000.0f, -24000.0f, 24000.0f);
		return static_cast<int16_t>(scaled);
	});
}

Ref<AudioStreamWAV> SwallowNest::make_chirp_clip() {
	return make_clip_stream(synth_chirp(), false);
}

// Scatters the intervals without a random generator, so they depend on the count alone: 0 visits
// give 6.031 s, 1 gives 7950 % 3000 = 1950 and so 7.95 s, 2 give 6.869 s.
float SwallowNest::visit_interval(int p_visits) {
	// Wide arithmetic: the count only grows, and a long session must not overflow it.
	const int64_t spread = (static_cast<int64_t>(p_visits) * 7919 + 31) % 3000;
	return 6.0f + static_cast<float>(spread < 0 ? spread + 3000 : spread) / 1000.0f;
}

void SwallowNest::advance(float p_delta) {
	clock += p_delta;
	const SkyCycle *known = keep_neighbour(sky, this, "SkyCycle", Lookup::FROM_ROOT);
	// Without a sky the birds count as active and rain_hide keeps its last value.
	bool active = true;
	if (known) {
		rain_hide = known->rain_amount > 0.45f || known->snow_amount > 0.3f;
		active = !rain_hide && known->time_of_day > 0.26f && known->time_of_day < 0.74f;
	}

	// The countdown also runs while the birds are away, so a visit that fell due at night starts
	// on the first active frame.
	visit_timer -= p_delta;
	swallows_visible = active ? SWALLOW_COUNT : 0;
	if (active && visit_timer <= 0.0f && feeding_swallow == -1) {
		feed_timer = 0.0f;
		feeding_swallow = visits % SWALLOW_COUNT;
		// Set when the visit starts, so the interval runs from start to start; at 6 s or more it
		// outlasts the visit itself.
		visit_timer = visit_interval(visits);
	}
	if (feeding_swallow >= 0) {
		feed_timer += p_delta;
		if (feed_timer > VISIT_SECONDS) {
			feeding_swallow = -1;
			visits += 1;
			if (chirp_player && chirp_stream.is_valid()) {
				// The count has already gone up, so the first visit plays at 1.01; the fourth
				// reaches 1.16 and the fifth drops to 0.96.
				chirp_player->set_pitch_scale(0.96f + 0.05f * static_cast<float>(visits % 5));
				chirp_player->play(0.0);
			}
		}
	}

	const float flap_base = 16.0f * clock;
	for (int s = 0; s < SWALLOW_COUNT; s++) {
		Node3D *swallow = swallows[s];
		if (!swallow) {
			continue;
		}
		swallow->set_visible(active);
		if (!active) {
			continue;
		}
		const float fs = static_cast<float>(s);
		if (feeding_swallow == s) {
			swallow->set_position(Vector3(0.04f * std::sin(10.0f * clock), 0.28f, 0.55f));
			swallow->set_rotation(Vector3(0, 0, 0.15f * std::sin(6.0f * clock)));
		} else {
			// The half-turn offset keeps the two birds on opposite sides of the loop, whose radius
			// varies between 2.3 and 2.9 around z = 1.2.
			const float a = 1.1f * clock + 3.14159f * fs;
			const float r = 2.6f + 0.3f * std::sin(fs + 0.6f * clock);
			swallow->set_position(Vector3(r * std::cos(a), 1.2f + 0.4f * std::sin(fs + 1.3f * clock), 1.2f + r * std::sin(a)));
			swallow->set_rotation(Vector3(0, 1.5708f - a, 0));
		}
		const float w = 0.2f + 0.7f * std::sin(flap_base + 1.4f * fs);
		if (wings[s][0]) {
			wings[s][0]->set_rotation(Vector3(0, 0, w));
		}
		if (wings[s][1]) {
			wings[s][1]->set_rotation(Vector3(0, 0, -w));
		}
	}

	const bool feeding = feeding_swallow >= 0;
	for (int i = 0; i < CHICK_COUNT; i++) {
		if (!chicks[i]) {
			continue;
		}
		const float fi = static_cast<float>(i);
		// While feeding, max cuts off the lower half of the wave, so the chicks only hop upward,
		// by at most 0.035; otherwise they sway 0.008 either way.
		const float bob = feeding ? std::max(0.0f, std::sin(9.0f * clock + fi)) * 0.035f : 0.008f * std::sin(1.7f * clock + fi);
		chicks[i]->set_position(chick_home(i) + Vector3(0, bob, 0));
		chicks[i]->set_rotation(feeding ? Vector3(-0.35f, 0, 0) : Vector3());
	}
}

void SwallowNest::_build() {
	const Ref<Shader> toon = load_toon_shader();
	add_toon_mesh(this, make_cylinder_mesh(0.17f, 0.10f, 0.13f, 14, 1), toon, Color(0.52f, 0.42f, 0.30f), Vector3(), Vector3(), Vector3(1, 1, 1), 0.2f);
	add_toon_mesh(this, make_torus_mesh(0.155f, 0.19f, 16, 4), toon, Color(0.60f, 0.50f, 0.34f), Vector3(0, 0.065f, 0), Vector3(), Vector3(1, 1, 1), 0.15f);
	add_toon_box(this, toon, Vector3(0.24f, 0.02f, 0.24f), Vector3(0, 0.075f, 0), Color(0.72f, 0.60f, 0.38f));

	const Color eye(0.10f, 0.09f, 0.08f);
	for (int i = 0; i < CHICK_COUNT; i++) {
		Node3D *chick = add_pivot(this, "Chick" + String::num_int64(i), chick_home(i));
		chicks[i] = chick;
		add_toon_sphere(chick, toon, Vector3(), Color(0.80f, 0.76f, 0.60f), 0.038f);
		add_toon_box(chick, toon, Vector3(0.022f, 0.026f, 0.045f), Vector3(0, 0.005f, 0.045f), Color(0.90f, 0.62f, 0.24f), Vector3(0.2f, 0, 0));
		add_toon_sphere(chick, toon, Vector3(-0.015f, 0.022f, 0.026f), eye, 0.006f);
		add_toon_sphere(chick, toon, Vector3(0.015f, 0.022f, 0.026f), eye, 0.006f);
	}

	for (int s = 0; s < SWALLOW_COUNT; s++) {
		Node3D *swallow = add_pivot(this, "Swallow" + String::num_int64(s), Vector3());
		swallows[s] = swallow;
		add_toon_sphere(swallow, toon, Vector3(), Color(0.16f, 0.20f, 0.30f), 0.05f)->set_scale(Vector3(0.85f, 0.85f, 1.5f));
		add_toon_sphere(swallow, toon, Vector3(0, 0.02f, 0.075f), Color(0.18f, 0.22f, 0.34f), 0.033f);
		add_toon_box(swallow, toon, Vector3(0.018f, 0.012f, 0.03f), Vector3(0, 0.015f, 0.115f), Color(0.16f, 0.14f, 0.12f));
		add_toon_box(swallow, toon, Vector3(0.07f, 0.012f, 0.11f), Vector3(-0.045f, 0, -0.1f), SWALLOW_WING, Vector3(0, -0.5f, 0));
		add_toon_box(swallow, toon, Vector3(0.07f, 0.012f, 0.11f), Vector3(0.045f, 0, -0.1f), SWALLOW_WING, Vector3(0, 0.5f, 0));
		wings[s][0] = add_toon_box(swallow, toon, Vector3(0.16f, 0.012f, 0.07f), Vector3(-0.09f, 0.02f, 0), SWALLOW_WING);
		wings[s][1] = add_toon_box(swallow, toon, Vector3(0.16f, 0.012f, 0.07f), Vector3(0.09f, 0.02f, 0), SWALLOW_WING);
	}

	chirp_stream = take_clip_stream(chirp_job, &SwallowNest::synth_chirp, false);
	chirp_player = add_voice(this, "ChirpVoice", chirp_stream, -10.0f, 24.0f);
}

void SwallowNest::_bind_methods() {
	ClassDB::bind_method(D_METHOD("get_chick_count"), &SwallowNest::get_chick_count);
	ClassDB::bind_method(D_METHOD("get_swallows_visible"), &SwallowNest::get_swallows_visible);
	ClassDB::bind_method(D_METHOD("get_visits"), &SwallowNest::get_visits);
	ClassDB::bind_method(D_METHOD("get_rain_hide"), &SwallowNest::get_rain_hide);
}

void SwallowNest::_notification(int p_what) {
	switch (p_what) {
		case NOTIFICATION_ENTER_TREE: {
			if (builds_on_entering(this)) {
				chirp_job.start(&SwallowNest::synth_chirp);
			}
		} break;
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
