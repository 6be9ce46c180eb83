/*
 * Plays one synthesised chirp through several voices at night, and falls silent when the player
 * comes near or snow lies. The clip job starts on entering the tree and build() takes its result
 * on READY, before processing begins. Each voice then counts down its own timer, while the shared
 * chirp count varies interval and pitch.
 */
#include "props/cricket_chorus.h"

#include "kit/clips.h"
#include "kit/editor.h"
#include "kit/lookup.h"
#include "kit/random.h"
#include "world/sky_cycle.h"

#include <godot_cpp/classes/audio_stream_player3d.hpp>
#include <godot_cpp/core/class_db.hpp>
#include <godot_cpp/core/math.hpp>

#include <cmath>
#include <random>

namespace godot {

namespace {

struct CricketVoice {
	Vector3 position;
	float base_interval;
};

const CricketVoice VOICE_TABLE[CricketChorus::VOICE_COUNT] = {
	{ Vector3(0.4f, 0.1f, 0.2f), 1.6f },
	{ Vector3(-0.5f, 0.1f, 0.1f), 2.5f },
	{ Vector3(0.5f, 0.1f, -0.6f), 3.4f },
};

} // namespace

bool CricketChorus::get_night() const {
	return night;
}

bool CricketChorus::get_hushed() const {
	return hushed;
}

int CricketChorus::get_chirps() const {
	return chirps;
}

void CricketChorus::_bind_methods() {
	ClassDB::bind_method(D_METHOD("get_night"), &CricketChorus::get_night);
	ClassDB::bind_method(D_METHOD("get_hushed"), &CricketChorus::get_hushed);
	ClassDB::bind_method(D_METHOD("get_chirps"), &CricketChorus::get_chirps);
}

void CricketChorus::_notification(int p_what) {
	switch (p_what) {
		case NOTIFICATION_ENTER_TREE: {
			if (builds_on_entering(this)) {
				chirp_job.start(&CricketChorus::synth_chirp);
			}
		} break;
		case NOTIFICATION_READY: {
			if (in_editor()) {
				return;
			}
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

ClipSamples CricketChorus::synth_chirp() {
	// The fixed seed gives the same clip on every run.
	std::mt19937 rng(5511u);
	float phase = 0.0f;
	return synth_samples(CHIRP_FRAMES, [&](int64_t p_index) {
		const float t = clip_time(p_index);
		float envelope = 0.0f;
		for (int k = 0; k < 3; k++) {
			// Three pulses peak at 0.025, 0.08 and 0.135 s; 10 ms from a peak, its level is down
			// to exp(-1.6), about 0.2.
			envelope += std::exp(-160.0f * std::fabs(t - (0.025f + 0.055f * static_cast<float>(k))));
		}
		// The pitch wavers between 3900 and 4500 Hz, so the phase is summed sample by sample to
		// stay continuous. This relies on the samples being made in order.
		phase += static_cast<float>(Math_TAU) * (4200.0f + 300.0f * std::sin(40.0f * t)) / static_cast<float>(CLIP_MIX_RATE);
		const float tone = std::sin(phase);
		const float noise = rand_range(rng, -0.5f, 0.5f);
		return sample_unit_clamp(envelope * (0.5f * tone + 0.08f * noise), 22000.0f);
	});
}

Ref<AudioStreamWAV> CricketChorus::make_chirp_stream() {
	return make_clip_stream(synth_chirp(), false);
}

void CricketChorus::build() {
	chirp_stream = take_clip_stream(chirp_job, &CricketChorus::synth_chirp, false);
	for (int i = 0; i < VOICE_COUNT; i++) {
		const String name = String("Cricket") + String::num_int64(i);
		voices[i] = add_voice(this, name.utf8().get_data(), chirp_stream, -16.0f - 2.0f * static_cast<float>(i), 22.0f);
		voices[i]->set_position(VOICE_TABLE[i].position);
	}
}

void CricketChorus::process_frame(float p_delta) {
	if (!is_inside_tree() || !get_tree()->get_root()) {
		return;
	}
	const Node3D *listener = keep_neighbour(player, this, "Player", Lookup::FROM_ROOT);
	const SkyCycle *cycle = keep_neighbour(sky, this, "SkyCycle", Lookup::FROM_ROOT);
	night = cycle && (cycle->time_of_day < 0.24f || cycle->time_of_day > 0.76f);
	hushed = listener && listener->get_global_position().distance_to(get_global_position()) < HUSH_DISTANCE;
	// night is false without a sky, which keeps this line from reading a null cycle.
	const bool singing = night && !hushed && cycle->snow_amount < 0.35f;
	for (int i = 0; i < VOICE_COUNT; i++) {
		// Timers run on during silence, so voices whose time has passed all chirp in the first
		// singing frame; their different intervals then spread them out.
		chirp_timers[i] -= p_delta;
		if (!singing || chirp_timers[i] > 0.0f) {
			continue;
		}
		// Taken before the count goes up, so interval and pitch use the same number. With c = 1
		// and i = 1 the wait is 2.5 + 0.4 * sin(2) = 2.86 s and the pitch 0.96 + 0.05 * 2 = 1.06.
		const int c = chirps;
		chirp_timers[i] = VOICE_TABLE[i].base_interval + 0.4f * std::sin(static_cast<float>(c + i));
		AudioStreamPlayer3D *voice = voices[i];
		if (voice && chirp_stream.is_valid()) {
			voice->set_pitch_scale(0.96f + 0.05f * static_cast<float>((c + i) % 4));
			voice->play(0.0f);
			chirps++;
		}
	}
}

} // namespace godot
