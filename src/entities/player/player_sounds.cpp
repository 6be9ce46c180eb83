/*
 * Fills the player's sound fields, either with a recording or with a clip built from noise and
 * decaying sine tones. synthesize walks through the frames in order and asks a recipe for each
 * value; the recipes keep filter state between samples, so frames can't be computed out of order.
 * load_sound_set reuses earlier results for later fields, so its order matters as well.
 * load_ui_sounds only tries files and can leave its fields null.
 */
#include "entities/player/player.h"

#include "kit/clips.h"
#include "kit/random.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace godot {

namespace {

const float TWO_PI = 6.2831853f;

float clamp01(float p_v) {
	return std::min(std::max(p_v, 0.0f), 1.0f);
}

// One-pole low-pass of the noise, y <- y + (n - y)·k.
struct LowPass {
	// Share of the remaining gap closed per sample, so a smaller value gives a duller sound. With
	// k at 0.15 and a steady input of 1, y goes to 0.15, then 0.2775.
	float k = 0.0f;
	float y = 0.0f;
	float step(float p_n) {
		y += (p_n - y) * k;
		return y;
	}
};

// A clip of p_frames samples; p_value gets the time in seconds and the sample's noise draw in [-1, 1).
Ref<AudioStream> synthesize(std::mt19937 &p_rng, int p_frames, const std::function<float(float, float)> &p_value) {
	PackedByteArray data = make_clip_data(p_frames);
	for (int i = 0; i < p_frames; i++) {
		const float t = float(i) / float(CLIP_MIX_RATE);
		const float n = rand_range(p_rng, -1.0f, 1.0f);
		write_clip_sample(data, i, sample_full_scale(p_value(t, n)));
	}
	return make_clip_stream(data, false);
}

// Multiplies a decay by a short attack: clamp01(500 t) climbs from 0 to 1 in 2 ms, so the clip
// starts from silence and does not click. The lambda holds lp by reference, which works because
// synthesize finishes calling it before lp goes out of scope.
Ref<AudioStream> land_thud(std::mt19937 &p_rng) {
	LowPass lp{ 0.15f };
	return synthesize(p_rng, 2646, [&](float t, float n) {
		const float low = lp.step(n);
		return std::exp(-32.0f * t) * clamp01(500.0f * t) * (std::exp(-36.0f * t) * std::sin(TWO_PI * 65.0f * t) * 0.38f + low) * 0.42f;
	});
}

Ref<AudioStream> grass_step(std::mt19937 &p_rng) {
	LowPass lp{ 0.15f };
	return synthesize(p_rng, 2425, [&](float t, float n) {
		const float low = lp.step(n);
		return std::exp(-36.0f * t) * clamp01(400.0f * t) * (std::sin(TWO_PI * 85.0f * t) * 0.35f * std::exp(-32.0f * t) + low * 1.6f) * 0.45f;
	});
}

Ref<AudioStream> field_step(std::mt19937 &p_rng) {
	LowPass lp{ 0.1f };
	return synthesize(p_rng, 2205, [&](float t, float n) {
		const float low = lp.step(n);
		return std::exp(-32.0f * t) * clamp01(500.0f * t) * (low * 1.6f + std::sin(TWO_PI * 75.0f * t) * 0.4f * std::exp(-36.0f * t)) * 0.4f;
	});
}

// Subtracting the low-passed noise leaves its high part, which with the 480 Hz tone and the 0.5 ms
// attack makes a hard click.
Ref<AudioStream> stone_step(std::mt19937 &p_rng) {
	LowPass lp{ 0.42f };
	return synthesize(p_rng, 1984, [&](float t, float n) {
		const float high = n - lp.step(n);
		return std::exp(-55.0f * t) * clamp01(2000.0f * t) * (std::sin(TWO_PI * 480.0f * t) * 0.16f * std::exp(-40.0f * t) + high * 1.5f) * 0.5f;
	});
}

Ref<AudioStream> double_jump_whoosh(std::mt19937 &p_rng) {
	LowPass lp{ 0.22f };
	float phase = 0.0f;
	return synthesize(p_rng, 3528, [&](float t, float n) {
		// The pitch slides from 280 to 720 Hz over 0.16 s, so the phase is summed sample by
		// sample; a sine of frequency times t would make it rise twice as fast.
		phase += TWO_PI * (280.0f + 440.0f * t / 0.16f) / float(CLIP_MIX_RATE);
		const float high = n - lp.step(n);
		return std::exp(-22.0f * t) * clamp01(t / 0.008f) * (std::sin(phase) * 0.42f * 0.75f + high * 0.35f * 0.45f) * 0.55f;
	});
}

Ref<AudioStream> field_landing(std::mt19937 &p_rng) {
	LowPass lp{ 0.09f };
	return synthesize(p_rng, 3528, [&](float t, float n) {
		const float low = lp.step(n);
		// The frequency factor falls from 110 to 55 in the first 0.06 s and then holds. As it
		// multiplies t, the heard pitch drops faster than the factor while it is changing.
		const float tone = std::sin(TWO_PI * (110.0f - 55.0f * clamp01(t / 0.06f)) * t) * 0.54f * std::exp(-28.0f * t);
		return std::exp(-30.0f * t) * clamp01(600.0f * t) * (low * 1.3f + tone) * 0.5f;
	});
}

Ref<AudioStream> dirt_step(std::mt19937 &p_rng) {
	LowPass lp{ 0.28f };
	return synthesize(p_rng, 1984, [&](float t, float n) {
		const float low = lp.step(n);
		const float high = n - low;
		return std::exp(-40.0f * t) * clamp01(800.0f * t) * (low * 1.3f + std::sin(TWO_PI * 120.0f * t) * 0.42f * std::exp(-45.0f * t) + high * 0.3f * std::exp(-60.0f * t)) * 0.48f;
	});
}

Ref<AudioStream> puddle_step(std::mt19937 &p_rng) {
	LowPass lp{ 0.3f };
	return synthesize(p_rng, 3087, [&](float t, float n) {
		const float high = n - lp.step(n);
		const float tone = std::sin(TWO_PI * (260.0f - 140.0f * clamp01(t / 0.06f)) * t) * 0.3f * std::exp(-50.0f * t);
		// The tone stays outside the noise envelope and has its own decay; it needs no attack
		// because a sine starts at 0.
		return (std::exp(-32.0f * t) * clamp01(700.0f * t) * high * 0.9f + tone) * 0.4f;
	});
}

Ref<AudioStream> wood_step(std::mt19937 &p_rng) {
	LowPass lp{ 0.22f };
	return synthesize(p_rng, 2425, [&](float t, float n) {
		const float low = lp.step(n);
		return std::exp(-30.0f * t) * clamp01(600.0f * t) * (std::sin(TWO_PI * 170.0f * t) * 0.55f * std::exp(-38.0f * t) + low * 1.2f + std::sin(TWO_PI * 320.0f * t) * 0.18f * std::exp(-55.0f * t)) * 0.55f;
	});
}

// The difference of two low-passes fed the same noise keeps a middle band. Two bell curves,
// centred at 0.04 s and 0.12 s with the second at 0.8 strength, turn one step into two crunches.
Ref<AudioStream> snow_step(std::mt19937 &p_rng) {
	LowPass fast{ 0.22f };
	LowPass slow{ 0.06f };
	return synthesize(p_rng, 4851, [&](float t, float n) {
		const float band = fast.step(n) - slow.step(n);
		const float a = (t - 0.04f) / 0.026f;
		const float b = (t - 0.12f) / 0.038f;
		const float crunch = std::exp(-a * a) + 0.8f * std::exp(-b * b);
		return (std::sin(TWO_PI * 92.0f * t) * 0.32f * std::exp(-24.0f * t) + band * 1.25f) * crunch * clamp01(t / 0.022f) * 0.42f;
	});
}

Ref<AudioStream> wet_landing(std::mt19937 &p_rng) {
	LowPass fast{ 0.25f };
	LowPass slow{ 0.08f };
	return synthesize(p_rng, 4851, [&](float t, float n) {
		const float band = fast.step(n) - slow.step(n);
		const float tone1 = std::sin(TWO_PI * (115.0f - 60.0f * clamp01(t / 0.07f)) * t) * 0.52f * std::exp(-22.0f * t);
		float tone2 = 0.0f;
		if (t >= 0.028f) {
			const float late = t - 0.028f;
			tone2 = std::sin(TWO_PI * 85.0f * late) * 0.34f * std::exp(-26.0f * late);
		}
		const float noise = std::exp(-16.0f * t) * clamp01(500.0f * t) * band * 1.8f;
		return (noise + tone2 + tone1) * 0.55f;
	});
}

Ref<AudioStream> bush_rustle(std::mt19937 &p_rng) {
	LowPass lp{ 0.18f };
	return synthesize(p_rng, 6615, [&](float t, float n) {
		const float low = lp.step(n);
		// u runs from 0 to 1 in 0.3 s: the half sine swells and fades the noise once, while the
		// inner term makes three ripples between 0.6 and 1.4.
		const float u = clamp01(t / 0.3f);
		const float pi = TWO_PI / 2.0f;
		return std::sin(pi * u) * (1.0f + 0.4f * std::sin(3.0f * TWO_PI * u)) * low * 2.4f * 0.5f;
	});
}

} // namespace

Ref<AudioStream> Player::_load_sound(const String &p_file) const {
	return load_optional_sound(audio_asset_path(p_file));
}

void Player::load_sound_set() {
	grass_step_sound = _load_sound("grass_step.wav");
	if (grass_step_sound.is_null()) {
		grass_step_sound = grass_step(rng);
	}
	dirt_step_sound = _load_sound("dirt_step.wav");
	if (dirt_step_sound.is_null()) {
		dirt_step_sound = dirt_step(rng);
	}
	pitch_step_sound = field_step(rng);

	// Files count from 1, so index 0 holds snow_step_1.wav. The variants come first because the
	// fallbacks below look at them.
	for (int i = 0; i < STEP_VARIANTS; i++) {
		snow_step_variants[i] = _load_sound(vformat("snow_step_%d.wav", i + 1));
	}
	snow_step_sound = _load_sound("snow_step.mp3");
	if (snow_step_sound.is_null()) {
		snow_step_sound = _load_sound(String::utf8("踩雪声.mp3"));
	}
	// A clip is synthesized only when the first variant is missing too, so snow_step_sound can
	// stay null while variants exist.
	if (snow_step_sound.is_null() && snow_step_variants[0].is_null()) {
		snow_step_sound = snow_step(rng);
	}

	puddle_step_sound = _load_sound("puddle_step.wav");
	if (puddle_step_sound.is_null()) {
		puddle_step_sound = puddle_step(rng);
	}

	for (int i = 0; i < STEP_VARIANTS; i++) {
		stone_step_variants[i] = _load_sound(vformat("stone_step_crisp_%d.wav", i + 1));
		if (stone_step_variants[i].is_null()) {
			stone_step_variants[i] = _load_sound(vformat("stone_step_%d.wav", i + 1));
		}
	}
	stone_step_sound = _load_sound("stone_step_crisp_1.wav");
	if (stone_step_sound.is_null()) {
		stone_step_sound = _load_sound("stone_step.wav");
	}
	if (stone_step_sound.is_null() && stone_step_variants[0].is_null()) {
		stone_step_sound = stone_step(rng);
	}

	for (int i = 0; i < STEP_VARIANTS; i++) {
		wood_step_variants[i] = _load_sound(vformat("wood_step_%d.wav", i + 1));
	}
	wood_step_sound = _load_sound("wood_step.wav");
	if (wood_step_sound.is_null() && wood_step_variants[0].is_null()) {
		wood_step_sound = wood_step(rng);
	}

	land_thud_sound = _load_sound("land_thud.wav");
	if (land_thud_sound.is_null()) {
		land_thud_sound = land_thud(rng);
	}
	land_wet_sound = _load_sound("land_wet.wav");
	if (land_wet_sound.is_null()) {
		land_wet_sound = wet_landing(rng);
	}
	land_snow_sound = _load_sound("land_snow.wav");
	if (land_snow_sound.is_null()) {
		// Reads index 1, so STEP_VARIANTS must be at least 2 and the snow fields must already be
		// filled.
		land_snow_sound = snow_step_variants[1].is_valid() ? snow_step_variants[1] : snow_step_sound;
	}

	pitch_land_sound = field_landing(rng);
	double_jump_sound = double_jump_whoosh(rng);
	rustle_sound = bush_rustle(rng);
}

// The expand sound has no second file name; play_ui_sound puts the press sound in its place and
// stays silent when that is null too.
void Player::load_ui_sounds() {
	ui_press_sound = _load_sound("zen_press.mp3");
	if (ui_press_sound.is_null()) {
		ui_press_sound = _load_sound("ui_click.mp3");
	}
	ui_back_sound = _load_sound("zen_collapse.mp3");
	if (ui_back_sound.is_null()) {
		ui_back_sound = _load_sound("ui_back.mp3");
	}
	ui_expand_sound = _load_sound("zen_expand.mp3");
}

} // namespace godot
