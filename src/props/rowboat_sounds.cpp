/*
 * Synthesises the boat's splash, hull lapping and rain patter and adjusts their playback as the
 * boat and weather change. The synth functions work from fixed seeds or index noise, so the clips
 * do not vary between runs, and the make functions wrap them in streams, looping for lap and
 * patter. The audio stages then set volumes or trigger splashes from speed, occupied and the rain
 * amount, skipping a voice that does not exist.
 */
#include "props/rowboat.h"

#include "kit/clips.h"
#include "kit/random.h"

#include <godot_cpp/core/math.hpp>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace godot {

namespace {

// Only the splashes draw from it, so their pitches repeat on every run.
std::mt19937 &splash_pitch_rng() {
	static std::mt19937 rng(81818);
	return rng;
}

} // namespace

ClipSamples Rowboat::synth_oar_splash() {
	std::mt19937 rng(616161);
	float noise = 0.0f;
	return synth_samples(SPLASH_FRAMES, [&](int64_t p_i) {
		const float t = clip_time(p_i);
		const float attack = std::clamp(t / 0.008f, 0.0f, 1.0f);
		const float envelope = attack * std::exp(-16.0f * t);
		noise += 0.2f * (rand_range(rng, -0.5f, 0.5f) - noise);
		// A falling chirp under the noise.
		const float tone = std::sin(float(Math_TAU) * (210.0f - 500.0f * t) * t);
		return sample_scaled_clamp((2.2f * noise + 0.55f * tone) * envelope, 15000.0f);
	});
}

Ref<AudioStreamWAV> Rowboat::make_oar_splash_stream() {
	return make_clip_stream(synth_oar_splash(), false);
}

ClipSamples Rowboat::synth_hull_lap() {
	ClipSamples data = make_clip_samples(LAP_FRAMES);
	float lap = 0.0f;
	for (int i = 0; i < LAP_FRAMES; i++) {
		lap += 0.035f * (index_noise(uint32_t(i)) - lap);
		// A 0.55 Hz swell: 3.4557521 = 2π·0.55.
		const float swell = 0.55f + 0.45f * std::sin(3.4557521f * float(i) / float(CLIP_MIX_RATE) + 0.7f);
		float c = swell * lap * 0.9f;
		// Fades 1500 frames in and out, so the loop's ends meet near zero without a click.
		if (i < 1500) {
			c *= float(i) / 1500.0f;
		} else if (i > LAP_FRAMES - 1500) {
			c *= float(LAP_FRAMES - i) / 1500.0f;
		}
		set_clip_sample(data, i, sample_scaled_clamp(c, 9000.0f));
	}
	return data;
}

Ref<AudioStreamWAV> Rowboat::make_hull_lap_stream() {
	return make_clip_stream(synth_hull_lap(), true);
}

ClipSamples Rowboat::synth_rain_patter() {
	std::mt19937 rng(929292);
	std::vector<float> drops(PATTER_FRAMES, 0.0f);
	for (int d = 0; d < 70; d++) {
		const int start = int(rand_range(rng, 0.0f, 65550.0f));
		const float amplitude = rand_range(rng, 0.2f, 0.7f);
		for (int k = 0; k < 300; k++) {
			// The last index is 65550 + 299 = 65849, so PATTER_FRAMES must stay above that.
			// Alternating signs make each drop a sharp tick.
			drops[size_t(start + k)] += amplitude * std::exp(-float(k) / 65.0f) * (k % 2 == 0 ? 1.0f : -0.55f);
		}
	}
	ClipSamples data = make_clip_samples(PATTER_FRAMES);
	float hiss = 0.0f;
	for (int i = 0; i < PATTER_FRAMES; i++) {
		const float t = clip_time(i);
		hiss += 0.08f * (rand_range(rng, -0.5f, 0.5f) - hiss);
		const float s = 0.35f * drops[size_t(i)] + 0.55f * hiss;
		// 3.0 is the clip length in seconds and must match PATTER_FRAMES, or the fade-out would
		// miss the loop's end.
		const float fade = std::clamp(std::min(t / 0.04f, (3.0f - t) / 0.04f), 0.0f, 1.0f);
		set_clip_sample(data, i, sample_scaled_clamp(s * fade, 14000.0f));
	}
	return data;
}

Ref<AudioStreamWAV> Rowboat::make_rain_patter_stream() {
	return make_clip_stream(synth_rain_patter(), true);
}

void Rowboat::build_hull_lap() {
	hull_lap_stream = take_clip_stream(hull_lap_job, &Rowboat::synth_hull_lap, true);
	hull_lap_player = add_voice(hull ? static_cast<Node *>(hull) : this, "HullLap", hull_lap_stream, -50.0f, 16.0f);
}

void Rowboat::_audio_stage_hull_lap(float p_dt) {
	if (!hull_lap_player) {
		return;
	}
	const float target = occupied && std::fabs(speed) < 0.35f ? -26.0f : -50.0f;
	const float volume = hull_lap_player->get_volume_db();
	// Eases by elapsed time, not per frame: about 63% of the gap closes in 0.5 s.
	hull_lap_player->set_volume_db(volume + (target - volume) * (1.0f - std::exp(-2.0f * p_dt)));
	if (target == -26.0f && !hull_lap_player->is_playing()) {
		hull_lap_player->play(0.0);
	}
}

void Rowboat::_audio_stage_patter(float p_rain) {
	// No rain gives -60 dB, full rain -22 dB.
	const float volume = 38.0f * p_rain - 60.0f;
	for (AudioStreamPlayer3D *voice : { dock_rain_patter, boat_rain_patter }) {
		if (voice) {
			voice->set_volume_db(volume);
		}
	}
}

void Rowboat::_audio_stage_splash(float p_dt) {
	if (!occupied || std::fabs(speed) <= 0.4f) {
		// Zero makes the first splash come at once when rowing resumes.
		stroke_timer = 0.0f;
		return;
	}
	stroke_timer -= p_dt;
	if (stroke_timer > 0.0f || !oar_splash_player || oar_splash_stream.is_null()) {
		return;
	}
	// Alternates sides; oar_side has to start as 1 or -1, since zero would stay zero.
	oar_side = -oar_side;
	oar_splash_player->set_position(Vector3(0.85f * float(oar_side), 0.12f, 0.1f));
	oar_splash_player->set_pitch_scale(rand_range(splash_pitch_rng(), 0.94f, 1.1f));
	oar_splash_player->play(0.0);
	stroke_timer = STROKE_INTERVAL;
}

} // namespace godot
