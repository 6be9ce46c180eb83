// The sounds Ambience synthesises when no file is there: four seamless loops, each from its own seeded
// generator, and four animal calls dithered from the node's generator.

#include "world/ambience.h"

#include "kit/clips.h"
#include "kit/random.h"

#include <godot_cpp/core/math.hpp>

#include <algorithm>
#include <cmath>
#include <vector>

namespace godot {

namespace {

constexpr float RATE = float(CLIP_MIX_RATE);
constexpr float AMBIENCE_SYNTH_TAU = 6.28318530717958647692f;

float ambience_synth_clamp01(float p_x) {
	return Math::clamp(p_x, 0.0f, 1.0f);
}

// Closes a loop of p_frames over a buffer that runs p_fade samples further: the head fades from the
// continuation past the end into the buffer's own start, so the first sample follows on from the last.
std::vector<float> close_loop(const std::vector<float> &p_buf, int p_frames, int p_fade) {
	// The buffer must hold at least p_frames + p_fade samples, because the head reads up to that
	// far past the loop's end. At i = 0 the weight is 0, so out[0] is p_buf[p_frames], the sample
	// that followed p_buf[p_frames - 1], which is the last one returned.
	std::vector<float> out(static_cast<size_t>(p_frames));
	for (int i = 0; i < p_frames; i++) {
		if (i < p_fade) {
			const float w = float(i) / float(p_fade);
			out[size_t(i)] = (1.0f - w) * p_buf[size_t(i + p_frames)] + w * p_buf[size_t(i)];
		} else {
			out[size_t(i)] = p_buf[size_t(i)];
		}
	}
	return out;
}

ClipSamples loop_samples(const std::vector<float> &p_samples, float p_scale) {
	ClipSamples samples(p_samples.size());
	// The scale is applied before the conversion to integer samples, so a loop's level can be
	// changed without touching its generator.
	for (size_t i = 0; i < p_samples.size(); i++) {
		samples[i] = sample_full_scale(p_samples[i] * p_scale);
	}
	return samples;
}

// One voice of a call, sung once per sweep: its pitch falls by drop over the sweep's length and wobbles
// by the vibrato; it rises over attack, dies over release before the end, and mixes three harmonics.
struct CallVoice {
	float length;
	float attack;
	float release;
	// In Hz, taken off the opening pitch in proportion to the time into the sweep.
	float drop;
	float vibrato_depth;
	float vibrato_rate;
	// Levels of the fundamental, the second and the third harmonic; they are not normalised, so
	// their sum also affects loudness.
	float harmonics[3];
	float gain;
};

// One sweep of a call's voice: where it starts and its opening pitch.
struct Sweep {
	float start;
	float base;
};

template <size_t N>
float sing(const CallVoice &p_voice, const Sweep (&p_sweeps)[N], float p_t) {
	float v = 0.0f;
	for (const Sweep &sweep : p_sweeps) {
		// Time is counted from the sweep's own start, so its phase begins at zero. Sweeps that
		// overlap would add up.
		const float tau = p_t - sweep.start;
		if (tau < 0.0f || tau > p_voice.length) {
			continue;
		}
		const float f = sweep.base - p_voice.drop * tau / p_voice.length + p_voice.vibrato_depth * std::sin(AMBIENCE_SYNTH_TAU * p_voice.vibrato_rate * tau);
		const float ph = AMBIENCE_SYNTH_TAU * f * tau;
		const float tone = p_voice.harmonics[0] * std::sin(ph) + p_voice.harmonics[1] * std::sin(2.0f * ph) + p_voice.harmonics[2] * std::sin(3.0f * ph);
		// Both ramps are clamped to 0..1 and multiplied, so a sweep starts and ends at silence
		// without a click. For the owl, 0.015 s in gives 0.015 / 0.03 = 0.5, and 0.06 s before the
		// end gives 0.06 / 0.12 = 0.5.
		v += ambience_synth_clamp01(tau / p_voice.attack) * ambience_synth_clamp01((p_voice.length - tau) / p_voice.release) * tone * p_voice.gain;
	}
	return v;
}

// A call: its sweeps at each sample plus the dither (u − 0.5)·width, u one draw per sample.
template <size_t N>
ClipSamples call_samples(std::mt19937 &r_rng, int p_frames, float p_dither_width, float p_gain, const CallVoice &p_voice, const Sweep (&p_sweeps)[N]) {
	// A negative count would turn into a huge size_t, so it is raised to zero first.
	ClipSamples samples(size_t(std::max(p_frames, 0)));
	for (int i = 0; i < p_frames; i++) {
		const float t = float(i) / RATE;
		const float v = sing(p_voice, p_sweeps, t);
		// The draw is made in the silent gaps too, so a call uses up one draw per frame whatever
		// its sweeps are. Changing a frame count therefore shifts the dither of the calls made
		// after it.
		const float dither = (rand_unit(r_rng) - 0.5f) * p_dither_width;
		samples[size_t(i)] = sample_scaled_clamp(v + dither, p_gain);
	}
	return samples;
}

const CallVoice OWL_HOOT = { 0.32f, 0.03f, 0.12f, 18.0f, 0.0f, 0.0f, { 1.0f, 0.35f, 0.12f }, 0.45f };
const CallVoice LOON_WAIL = { 0.75f, 0.12f, 0.28f, 90.0f, 6.0f, 5.2f, { 0.8f, 0.12f, 0.0f }, 0.55f };
const CallVoice GULL_CRY = { 0.34f, 0.025f, 0.16f, 260.0f, 24.0f, 17.0f, { 1.0f, 0.3f, 0.16f }, 0.34f };

} // namespace

// Noise through a one-pole low-pass whose coefficient moves between b and a with a wandering gust.
// The snowy variant has smaller coefficients, so it sounds duller, and its own seed, so the two
// layers do not share a pattern.
ClipSamples Ambience::synth_wind(bool p_snowy) {
	const float a = p_snowy ? 0.065f : 0.32f;
	const float b = p_snowy ? 0.012f : 0.045f;
	const float c = p_snowy ? 0.0008f : 0.0015f;
	const float gain = p_snowy ? 1.15f : 0.7f;
	std::mt19937 gen(p_snowy ? 4021u : 1337u);
	constexpr int FADE = 11025;
	std::vector<float> buf(static_cast<size_t>(WIND_FRAMES + FADE));
	float gust = 0.5f;
	float y = 0.0f;
	for (float &v : buf) {
		// A random walk pulled back towards 0.5; without the pull it would linger at the clamps.
		// The pull of 0.0004 per sample acts over about 2500 samples, or 0.11 s.
		gust = ambience_synth_clamp01(gust + (0.5f - gust) * 0.0004f + rand_range(gen, -1.0f, 1.0f) * c);
		// A low-pass whose brightness follows the gust.
		y = y + (rand_range(gen, -1.0f, 1.0f) - y) * ((a - b) * gust + b);
		// The gust sets the level as well, from 0.3 to 0.95 before gain, so strong gusts are both
		// louder and brighter.
		v = (0.65f * gust + 0.3f) * y * gain;
	}
	return loop_samples(close_loop(buf, WIND_FRAMES, FADE), 1.0f);
}

ClipSamples Ambience::synth_rain() {
	std::mt19937 gen(909u);
	// RAIN_FRAMES plus the 11025 samples that close_loop fades from; the three numbers must change
	// together.
	constexpr int LENGTH = 99225;
	std::vector<float> buf(static_cast<size_t>(LENGTH));
	float y1 = 0.0f;
	float y2 = 0.0f;
	for (int i = 0; i < LENGTH; i++) {
		const float t = float(i) / RATE;
		y1 += (rand_range(gen, -1.0f, 1.0f) - y1) * 0.26f;
		y2 += (y1 - y2) * 0.26f;
		// Twice filtered noise with a slow swell between 0.7 and 1.0 of its level.
		buf[size_t(i)] = (0.85f + 0.15f * std::sin(AMBIENCE_SYNTH_TAU * 0.3f * t)) * y2 * 1.5f;
	}
	for (int drop = 0; drop < 50; drop++) {
		// Starts are spread over 4 s, the length of the loop itself, so a late drop can run past
		// the loop point.
		const int start = int(rand_unit(gen) * 4.0f * RATE);
		const float amplitude = 0.12f + 0.16f * rand_unit(gen);
		const int length = int((0.02f + 0.025f * rand_unit(gen)) * RATE);
		float z = 0.0f;
		for (int k = 0; k < length; k++) {
			const float tau = float(k) / RATE;
			const float n = rand_range(gen, -1.0f, 1.0f);
			z += (n - z) * 0.2f;
			// Subtracting the low-passed z leaves the bright part of the noise. A 3 ms rise avoids
			// a click and the exponential gives the quick decay.
			const float v = (n - z) * std::exp(-60.0f * tau) * ambience_synth_clamp01(tau / 0.003f) * amplitude;
			const int at = start + k;
			// Past the loop point a drop is written here and again at the head. The crossfade
			// weights add up to 1, so a drop at frame 88210 comes out of close_loop at frame 10
			// with its full level.
			if (at < LENGTH) {
				buf[size_t(at)] += v;
			}
			// A drop across the loop point wraps to the head.
			if (at >= RAIN_FRAMES && at - RAIN_FRAMES < LENGTH) {
				buf[size_t(at - RAIN_FRAMES)] += v;
			}
		}
	}
	return loop_samples(close_loop(buf, RAIN_FRAMES, 11025), 0.5f);
}

ClipSamples Ambience::synth_water_lap() {
	std::mt19937 gen(7788u);
	constexpr int LENGTH = 138915;
	constexpr float SWELL_RATE = 0.15672345f;
	std::vector<float> buf(static_cast<size_t>(LENGTH), 0.0f);
	float y1 = 0.0f;
	float y2 = 0.0f;
	float y3 = 0.0f;
	for (int i = 0; i < LENGTH; i++) {
		const float t = float(i) / RATE;
		y1 += (rand_range(gen, -1.0f, 1.0f) - y1) * SWELL_RATE;
		y2 += (y1 - y2) * SWELL_RATE;
		y3 += (y2 - y3) * SWELL_RATE;
		// The inner swell stays between 0.4 and 1.0, which keeps the whole factor between 0.1 and
		// 1.0, so the water never falls silent.
		buf[size_t(i)] += ((0.3f * std::sin(AMBIENCE_SYNTH_TAU * 0.23f * t + 1.2f) + 0.7f) * std::sin(AMBIENCE_SYNTH_TAU * 0.55f * t) * 0.45f + 0.55f) * y3 * 1.8f;
	}
	float z = 0.0f;
	for (int j = 0; j < 5; j++) {
		// Splashes are 1.818 s apart, one period of the 0.55 Hz swell above. The fourth starts at
		// 5.55 s, in the tail that close_loop fades into the head; the bound on start + k keeps
		// every write inside the 6.3 s buffer.
		const int start = int((1.8181818f * float(j) + 0.1f) * RATE);
		for (int k = 0; k <= 14331 && start + k < LENGTH; k++) {
			const float tk = float(k) / RATE;
			z += (rand_range(gen, -1.0f, 1.0f) - z) * 0.52f;
			buf[size_t(start + k)] += ambience_synth_clamp01(tk / 0.035f) * std::exp(-4.5f * tk) * z * 0.75f;
		}
	}
	float h = 0.0f;
	for (float &v : buf) {
		const float n = rand_range(gen, -1.0f, 1.0f);
		h += (n - h) * 0.38f;
		// A faint steady hiss: the noise minus its low-passed copy.
		v += (n - h) * 0.08f;
	}
	return loop_samples(close_loop(buf, WATER_LAP_FRAMES, 17640), 0.55f);
}

ClipSamples Ambience::synth_cricket() {
	ClipSamples samples(CRICKET_FRAMES);
	float phase = 0.0f;
	for (int i = 0; i < CRICKET_FRAMES; i++) {
		const float t = float(i) / RATE;
		phase += AMBIENCE_SYNTH_TAU * 4500.0f / RATE;
		// Squared below, this 30 Hz pulse gives nine short chirps in 0.3 s.
		const float p = 0.5f + 0.5f * std::sin(AMBIENCE_SYNTH_TAU * 30.0f * t);
		// Fades 10 ms at each end. The 0.3 is CRICKET_FRAMES in seconds (6615 / 22050) and must
		// follow it if that changes.
		const float w = ambience_synth_clamp01(std::min(t / 0.01f, (0.3f - t) / 0.01f));
		const float v = (std::sin(phase) + 0.15f * std::sin(2.0f * phase)) * p * p * w;
		samples[size_t(i)] = sample_full_scale(v * 0.4f);
	}
	return samples;
}

ClipSamples Ambience::synth_owl(std::mt19937 &r_rng) {
	const Sweep hoots[] = { { 0.0f, 335.0f }, { 0.45f, 335.0f } };
	return call_samples(r_rng, OWL_FRAMES, 0.008f, 12000.0f, OWL_HOOT, hoots);
}

ClipSamples Ambience::synth_loon(std::mt19937 &r_rng) {
	const Sweep wails[] = { { 0.0f, 470.0f }, { 0.85f, 430.0f } };
	return call_samples(r_rng, LOON_FRAMES, 0.01f, 14000.0f, LOON_WAIL, wails);
}

ClipSamples Ambience::synth_gull(std::mt19937 &r_rng) {
	const Sweep cries[] = { { 0.0f, 980.0f }, { 0.4f, 880.0f }, { 0.8f, 810.0f } };
	return call_samples(r_rng, GULL_FRAMES, 0.006f, 13000.0f, GULL_CRY, cries);
}

// The generator comes in by value, so the caller's copy is untouched. The order loon, owl, gull
// decides which draws each call gets, and the advanced state goes back in calls.rng for later
// draws to continue from.
Ambience::CallClips Ambience::synth_calls(std::mt19937 p_rng) {
	CallClips calls;
	calls.loon = synth_loon(p_rng);
	calls.owl = synth_owl(p_rng);
	calls.gull = synth_gull(p_rng);
	calls.rng = p_rng;
	return calls;
}

Ref<AudioStreamWAV> Ambience::make_wind(bool p_snowy) {
	return make_clip_stream(synth_wind(p_snowy), true);
}

Ref<AudioStreamWAV> Ambience::make_rain() {
	return make_clip_stream(synth_rain(), true);
}

Ref<AudioStreamWAV> Ambience::make_water_lap() {
	return make_clip_stream(synth_water_lap(), true);
}

Ref<AudioStreamWAV> Ambience::make_cricket() {
	return make_clip_stream(synth_cricket(), false);
}

// Unlike synth_calls, this advances the node's own rng, as do the loon and gull versions, so the
// order of calling them changes the dither.
Ref<AudioStreamWAV> Ambience::make_owl() {
	return make_clip_stream(synth_owl(rng), false);
}

Ref<AudioStreamWAV> Ambience::make_loon() {
	return make_clip_stream(synth_loon(rng), false);
}

Ref<AudioStreamWAV> Ambience::make_gull() {
	return make_clip_stream(synth_gull(rng), false);
}

} // namespace godot
