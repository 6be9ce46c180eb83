/*
 * Builds what is seen and heard under water, and computes the underwater and thunder sounds sample
 * by sample. The visuals are a tint, optional light rays and two drifting emitters, and the sound
 * is a low-pass filter on the master bus and a looping ambience. All of it is built at once in a
 * state that cannot be noticed, so going under water only has to change amounts. The synthesizers
 * use no members and seed their own generators, so each call gives the same clip.
 */
#include "world/sky_cycle.h"

#include "kit/clips.h"
#include "kit/random.h"
#include "world/sky_cycle_parts.h"

#include <godot_cpp/classes/audio_server.hpp>
#include <godot_cpp/classes/resource_loader.hpp>
#include <godot_cpp/classes/shader.hpp>
#include <godot_cpp/classes/sphere_mesh.hpp>
#include <godot_cpp/core/math.hpp>
#include <godot_cpp/variant/aabb.hpp>

#include <algorithm>
#include <cmath>
#include <random>

namespace godot {

namespace {

struct DriftSettings {
	SkyEmitter emitter;
	float radius;
	int radial_segments;
	int rings;
	Color albedo;
	AABB visibility;
};

const DriftSettings BUBBLES = { { "UnderwaterBubbles", 36, 2.6, Vector3(0, 1, 0), 28.0f, Vector3(0, 1.6f, 0), 0.1f, 0.35f, 0.6f, 1.4f, Vector3(1.6f, 0.6f, 1.6f) }, 0.014f, 8, 4, Color(0.85f, 0.94f, 1.0f, 0.55f), AABB(Vector3(-4, -2, -4), Vector3(8, 8, 8)) };
const DriftSettings SPECKS = { { "UnderwaterSpecks", 44, 3.6, Vector3(0, 0.2f, 0), 180.0f, Vector3(0, 0.008f, 0), 0.01f, 0.06f, 0.4f, 1.2f, Vector3(2.6f, 1.6f, 2.6f) }, 0.006f, 5, 3, Color(0.83f, 0.93f, 0.95f, 0.32f), AABB(Vector3(-5, -4, -5), Vector3(10, 10, 10)) };

// Small spheres drifting around the camera, stopped until the view goes under water.
CPUParticles3D *make_drift(const DriftSettings &p_settings) {
	Ref<StandardMaterial3D> material = make_unshaded_material(p_settings.albedo);
	Ref<SphereMesh> sphere;
	sphere.instantiate();
	sphere->set_radius(p_settings.radius);
	// Twice the radius keeps the particles round.
	sphere->set_height(2.0f * p_settings.radius);
	sphere->set_radial_segments(p_settings.radial_segments);
	sphere->set_rings(p_settings.rings);
	sphere->set_material(material);
	CPUParticles3D *particles = make_sky_emitter(p_settings.emitter, sphere);
	particles->set_visibility_aabb(p_settings.visibility);
	particles->set_emitting(false);
	return particles;
}

// The frame count, CLIP_MIX_RATE and the 8.0 in the fade must agree: 176400 frames last 8 seconds
// at 22050 a second. At that rate the thunder lasts 2.8 seconds.
const int AMBIENCE_FRAMES = 176400;
const int THUNDER_FRAMES = 61740;
const float BUBBLE_POPS[5] = { 0.9f, 2.4f, 3.8f, 5.5f, 6.9f };

} // namespace

void SkyCycle::build_underwater_fx() {
	underwater_fx = memnew(CanvasLayer);
	underwater_fx->set_name("UnderwaterFx");
	underwater_fx->set_layer(90);
	add_child(underwater_fx);
	// The tint is added before the rays, and later siblings draw on top, so the rays lie over it.
	underwater_tint = make_full_screen_rect(Color(0.04f, 0.26f, 0.3f, 0.0f));
	underwater_fx->add_child(underwater_tint);

	ResourceLoader *loader = ResourceLoader::get_singleton();
	const String rays_path = "res://assets/uw_rays.gdshader";
	// Checking first avoids a load error for a missing file. Without the shader underwater_rays
	// stays unset, so later code must test it before use.
	if (loader && loader->exists(rays_path)) {
		Ref<Shader> shader = loader->load(rays_path);
		if (shader.is_valid()) {
			underwater_rays_material.instantiate();
			underwater_rays_material->set_shader(shader);
			underwater_rays_material->set_shader_parameter("uw_amount", 0.0f);
			underwater_rays = make_full_screen_rect(Color(1, 1, 1, 1));
			underwater_rays->set_name("UnderwaterRays");
			underwater_rays->set_material(underwater_rays_material);
			underwater_rays->set_visible(false);
			underwater_fx->add_child(underwater_rays);
		}
	}

	// The muffling sits last on the master bus, so it filters every sound; at 20 kHz it is inaudible.
	if (AudioServer *audio = AudioServer::get_singleton()) {
		underwater_lowpass.instantiate();
		underwater_lowpass->set_cutoff(20000.0f);
		underwater_lowpass->set_resonance(0.35f);
		// Bus 0 is the master bus. The effect is held by the audio server and not by this node, so
		// running the builder twice would stack two filters.
		audio->add_bus_effect(0, underwater_lowpass);
	}

	underwater_bubbles = make_drift(BUBBLES);
	add_child(underwater_bubbles);
	underwater_specks = make_drift(SPECKS);
	add_child(underwater_specks);
}

void SkyCycle::build_underwater_ambience() {
	underwater_ambience_stream = take_clip_stream(underwater_ambience_job, &SkyCycle::synth_underwater_ambience, true);
	underwater_ambience = memnew(AudioStreamPlayer);
	underwater_ambience->set_name("UnderwaterAmbience");
	underwater_ambience->set_stream(underwater_ambience_stream);
	// The loop plays from the start at a level too low to hear, so it can be faded in by volume
	// alone.
	underwater_ambience->set_volume_db(-60.0f);
	add_child(underwater_ambience);
	// A player can start only inside the tree, so this comes after add_child.
	underwater_ambience->play(0.0f);
}

ClipSamples SkyCycle::synth_underwater_ambience() {
	std::mt19937 rng(636363u);
	ClipSamples samples(AMBIENCE_FRAMES);
	float n = 0.0f;
	for (int k = 0; k < AMBIENCE_FRAMES; k++) {
		const float t = float(k) / float(CLIP_MIX_RATE);
		// A one-pole low-pass: each sample moves n only 1.5 percent toward new noise, which leaves
		// a soft rumble. That also makes it quiet, hence the gain of 2.4 below.
		n += (rand_unit(rng) - 0.5f - n) * 0.015f;
		// One slow breath per loop.
		const float swell = 0.2f * std::sin(t * float(Math_PI) / 4.0f) + 0.55f;
		const float drone = swell * (0.3f * std::sin(float(Math_TAU) * 55.0f * t) + 0.1f * std::sin(float(Math_TAU) * 82.5f * t));
		float bubble = 0.0f;
		for (float pop : BUBBLE_POPS) {
			const float l = t - pop;
			if (l >= 0.0f && l < 0.2f) {
				// A 10 ms attack avoids a click, and the decay is down to about 0.012 when the pop
				// ends. Since the frequency is multiplied by l, the heard pitch climbs from 330 to
				// 1370 Hz, not just to 850.
				bubble = std::min(1.0f, l / 0.01f) * std::exp(-22.0f * l) * std::sin(float(Math_TAU) * (330.0f + 520.0f * l / 0.2f) * l) * 0.16f;
				// The pops start at least 1.4 seconds apart and last 0.2, so no two overlap and
				// the search can stop.
				break;
			}
		}
		// Silent at both ends, so the loop joins without a click.
		const float fade = std::min(1.0f, std::min(t / 0.06f, (8.0f - t) / 0.06f));
		samples[size_t(k)] = sample_scaled_clamp((drone + 2.4f * n + bubble) * fade, 24000.0f);
	}
	return samples;
}

ClipSamples SkyCycle::synth_thunder() {
	std::mt19937 rng(119119u);
	ClipSamples samples(THUNDER_FRAMES);
	float rumble = 0.0f;
	float crackle = 0.0f;
	for (int k = 0; k < THUNDER_FRAMES; k++) {
		const float t = float(k) / float(CLIP_MIX_RATE);
		const float u1 = rand_unit(rng);
		const float u2 = rand_unit(rng);
		rumble += (u1 - 0.5f - rumble) * 0.012f;
		// Five times the rumble's step lets higher frequencies through, which gives the crackle
		// over the deep roll.
		crackle += (u2 - 0.5f - crackle) * 0.06f;
		const float envelope = std::min(1.0f, t / 0.06f) * std::exp(-0.9f * t);
		// By half a second the crack has decayed to about 0.004 of its start, so cutting it there
		// is not heard.
		const float crack = t < 0.5f ? std::sin(float(Math_TAU) * 62.0f * t) * std::exp(-11.0f * t) * 0.5f : 0.0f;
		samples[size_t(k)] = sample_scaled_clamp((9.0f * rumble + 2.2f * crackle + crack) * envelope, 16000.0f);
	}
	return samples;
}

// Synthesizes the clip within this call and does not touch underwater_ambience_job.
Ref<AudioStreamWAV> SkyCycle::make_underwater_ambience_stream() {
	return make_clip_stream(synth_underwater_ambience(), true);
}

Ref<AudioStreamWAV> SkyCycle::make_thunder_stream() {
	return make_clip_stream(synth_thunder(), false);
}

} // namespace godot
