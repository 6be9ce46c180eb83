/*
 * Gives the animals their voices and particle effects. _setup_voice makes or loads a clip for the
 * kind and hands it to the player that interact later starts. The sheep's samples are computed
 * without the animal's state, while bark and meow draw noise from its generator and so need it
 * seeded. The weather update sizes the snow cap and times the breath puffs from the snow and night
 * values, and the glow trail gets its density from glow_timer.
 */
#include "interactables/farm_animal.h"

#include "kit/clips.h"
#include "kit/lookup.h"
#include "kit/mesh.h"
#include "world/mushroom_glow.h"
#include "world/terrain_builder.h"
#include "world/terrain_placement.h"

#include <godot_cpp/classes/gradient.hpp>
#include <godot_cpp/classes/sphere_mesh.hpp>
#include <godot_cpp/classes/standard_material3d.hpp>

#include <algorithm>
#include <cmath>

namespace godot {

namespace {

constexpr float FARM_ANIMAL_EFFECTS_TAU_F = 6.2831853f;

// A small particle ball with an unshaded, see-through material.
Ref<SphereMesh> make_puff_mesh(float p_radius, const Color &p_albedo, bool p_fog_off) {
	Ref<StandardMaterial3D> material;
	material.instantiate();
	material->set_shading_mode(BaseMaterial3D::SHADING_MODE_UNSHADED);
	material->set_transparency(BaseMaterial3D::TRANSPARENCY_ALPHA);
	material->set_albedo(p_albedo);
	if (p_fog_off) {
		material->set_flag(BaseMaterial3D::FLAG_DISABLE_FOG, true);
	}
	Ref<SphereMesh> mesh = make_sphere_mesh(p_radius, 2.0f * p_radius, 6, 3);
	mesh->set_material(material);
	return mesh;
}

// One bark of the puppy: a short tone with a noisy click at its onset.
float bark(float p_tau, float p_pitch, FarmAnimal &r_animal) {
	// Rises in 8 ms and then decays; at 0.15 s, where make_bark_sound cuts the bark off, exp(-3.9)
	// leaves about 2%, so the cut is hardly heard.
	const float envelope = std::min(p_tau / 0.008f, 1.0f) * std::exp(-26.0f * p_tau);
	const float tone = 0.7f * std::sin(FARM_ANIMAL_EFFECTS_TAU_F * p_pitch * p_tau) + 0.3f * std::sin(2.0f * FARM_ANIMAL_EFFECTS_TAU_F * p_pitch * p_tau);
	float noise = 0.0f;
	// The number of samples in these 12 ms sets how many draws a puppy takes at READY, so changing
	// the window or the mix rate also changes the random choices it makes later.
	if (p_tau < 0.012f) {
		noise = (1.0f - p_tau / 0.012f) * 0.9f * (r_animal.draw() - 0.5f);
	}
	return envelope * (0.85f * tone + noise);
}

float farm_animal_effects_gauss(float p_value) {
	return std::exp(-p_value * p_value);
}

} // namespace

void FarmAnimal::_setup_voice() {
	voice_player = memnew(AudioStreamPlayer3D);
	voice_player->set_name("Voice");
	voice_player->set_volume_db(-7.0f);
	voice_player->set_max_distance(26.0f);
	add_child(voice_player);
	switch (kind) {
		case KIND_PUPPY:
			voice_stream = make_bark_sound();
			break;
		case KIND_SHEEP:
			voice_stream = take_clip_stream(voice_job, &FarmAnimal::synth_baa, false);
			break;
		case KIND_KITTEN:
			voice_stream = make_meow_sound();
			break;
		default:
			voice_stream = load_optional_sound(audio_asset_path("cow_moo.mp3"));
			break;
	}
	// A stream that came back null, such as the moo, is replaced by the chime. If that is null
	// too, voice_stream stays empty and interact feeds the animal without a sound.
	if (voice_stream.is_null()) {
		voice_stream = load_optional_sound(audio_asset_path("organic_chime.mp3"));
	}
	if (voice_stream.is_valid()) {
		voice_player->set_stream(voice_stream);
	}
}

// Static and free of draws, so it can run from the job started on entering the tree, before READY
// seeds the generator. It sums six harmonics of a gliding pitch and weights them by two
// resonances.
ClipSamples FarmAnimal::synth_baa() {
	constexpr int FRAMES = 22050;
	ClipSamples data = make_clip_samples(FRAMES);
	float phase = 0.0f;
	for (int i = 0; i < FRAMES; i++) {
		const float t = static_cast<float>(i) / static_cast<float>(CLIP_MIX_RATE);
		// Fades in over 0.03 s and out over the last 0.25 s, reaching zero at t = 1. A clip longer
		// than a second would turn the factor negative.
		const float envelope = std::min(t / 0.03f, 1.0f) * std::min(4.0f * (1.0f - t), 1.0f);
		// Rises from 430 to 520 Hz in 0.4 s, then falls to 380 at t = 1; both halves give 520 at
		// the joint, so the glide has no step.
		const float pitch = t < 0.4f ? 430.0f + 90.0f * t / 0.4f : 520.0f - 140.0f * (t - 0.4f) / 0.6f;
		const float wobble = i == 0 ? 0.0f : std::sin(FARM_ANIMAL_EFFECTS_TAU_F * 24.0f * t);
		// Adding up the phase sample by sample keeps the wave continuous while the pitch moves;
		// sin(2π · pitch · t) would give other frequencies than pitch during the glide.
		phase += (1.0f + 0.14f * wobble) * FARM_ANIMAL_EFFECTS_TAU_F * pitch / static_cast<float>(CLIP_MIX_RATE);
		float s = 0.0f;
		for (int j = 1; j <= 6; j++) {
			const float harmonic = static_cast<float>(j) * pitch;
			// Harmonics near 820 and 1900 Hz are lifted. At a pitch of 430 the second harmonic, at
			// 860, gets about 1.04 and the first about 0.71, so the overtone is louder than the
			// fundamental.
			const float amplitude = (0.4f + 1.7f * farm_animal_effects_gauss((harmonic - 820.0f) / 300.0f) + 0.9f * farm_animal_effects_gauss((harmonic - 1900.0f) / 500.0f)) / static_cast<float>(j);
			float wave = std::sin(static_cast<float>(j) * phase);
			if (j % 2 == 0) {
				wave += 0.18f * std::sin(1.02f * static_cast<float>(j) * phase);
			}
			s += amplitude * wave;
		}
		set_clip_sample(data, i, sample_scaled_clamp(0.26f * envelope * s, 30000.0f));
	}
	return data;
}

Ref<AudioStreamWAV> FarmAnimal::make_baa_sound() {
	return make_clip_stream(synth_baa(), false);
}

Ref<AudioStreamWAV> FarmAnimal::make_bark_sound() {
	constexpr int FRAMES = 9261;
	PackedByteArray data = make_clip_data(FRAMES);
	for (int i = 0; i < FRAMES; i++) {
		const float t = static_cast<float>(i) / static_cast<float>(CLIP_MIX_RATE);
		float x = 0.0f;
		if (t >= 0.0f && t <= 0.15f) {
			x += bark(t, 118.0f, *this);
		}
		const float second = t - 0.19f;
		if (second >= 0.0f && second <= 0.15f) {
			x += bark(second, 127.44f, *this);
		}
		write_clip_sample(data, i, sample_scaled_clamp(x, 30000.0f));
	}
	return make_clip_stream(data, false);
}

Ref<AudioStreamWAV> FarmAnimal::make_meow_sound() {
	constexpr int FRAMES = 16537;
	PackedByteArray data = make_clip_data(FRAMES);
	float phase = 0.0f;
	for (int i = 0; i < FRAMES; i++) {
		const float t = static_cast<float>(i) / static_cast<float>(CLIP_MIX_RATE);
		const float c = t / 0.75f;
		const float envelope = std::min(t / 0.04f, 1.0f) * std::min((0.75f - t) / 0.16f, 1.0f);
		const float pitch = c < 0.55f ? 620.0f + 40.0f * c / 0.55f : 660.0f - 420.0f * (c - 0.55f) / 0.45f;
		const float vibrato = i == 0 ? 0.0f : std::sin(FARM_ANIMAL_EFFECTS_TAU_F * 12.0f * t);
		phase += (1.0f + 0.018f * vibrato) * FARM_ANIMAL_EFFECTS_TAU_F * pitch / static_cast<float>(CLIP_MIX_RATE);
		float f1 = 0.0f;
		float f2 = 0.0f;
		// The two resonances glide in halves that meet at c = 0.5 with 480 and 1700 Hz, and by c =
		// 1 both have come to 880.
		if (c < 0.5f) {
			f1 = 340.0f + 140.0f * 2.0f * c;
			f2 = 2150.0f - 450.0f * 2.0f * c;
		} else {
			const float q = 2.0f * (c - 0.5f);
			f1 = 480.0f + 400.0f * q;
			f2 = 1700.0f - 820.0f * q;
		}
		float sum = 0.0f;
		for (int j = 1; j <= 5; j++) {
			const float harmonic = static_cast<float>(j) * pitch;
			const float amplitude = (0.5f + 1.6f * farm_animal_effects_gauss((harmonic - f1) / (0.35f * f1)) + 1.1f * farm_animal_effects_gauss((harmonic - f2) / (0.35f * f2))) / static_cast<float>(j);
			sum += amplitude * std::sin(static_cast<float>(j) * phase);
		}
		float s = 0.28f * sum;
		// Breath noise grows from nothing at c = 0.72 to at most about 0.2 either way near the
		// end, where the envelope fades it out. Its draws also advance the animal's generator.
		if (c > 0.72f) {
			s += (c - 0.72f) * (draw() - 0.5f) * 1.4f;
		}
		write_clip_sample(data, i, sample_scaled_clamp(s * envelope, 30000.0f));
	}
	return make_clip_stream(data, false);
}

void FarmAnimal::_build_cold_breath() {
	cold_breath = memnew(CPUParticles3D);
	cold_breath->set_name("ColdBreath");
	cold_breath->set_amount(10);
	cold_breath->set_lifetime(1.5);
	cold_breath->set_one_shot(true);
	cold_breath->set_emitting(false);
	cold_breath->set_mesh(make_puff_mesh(0.07f, Color(0.9f, 0.93f, 0.95f, 0.15f), true));
	cold_breath->set_direction(Vector3(0.0f, 0.18f, 1.0f));
	cold_breath->set_spread(18.0f);
	cold_breath->set_gravity(Vector3(0.0f, 0.05f, 0.0f));
	cold_breath->set_param_min(CPUParticles3D::PARAM_INITIAL_LINEAR_VELOCITY, 0.18f);
	cold_breath->set_param_max(CPUParticles3D::PARAM_INITIAL_LINEAR_VELOCITY, 0.36f);
	cold_breath->set_emission_shape(CPUParticles3D::EMISSION_SHAPE_SPHERE);
	cold_breath->set_emission_sphere_radius(0.07f);
	body_root->add_child(cold_breath);
}

void FarmAnimal::_update_weather_effects(float p_delta, float p_night) {
	if (snow_cap) {
		snow_cap->set_visible(snow_amount > 0.15f);
		snow_cap->set_scale(snow_cap_base_scale * (0.55f + 0.45f * std::clamp(snow_amount, 0.0f, 1.0f)));
	}
	if (cold_breath && (snow_amount > 0.2f || p_night > 0.65f)) {
		// The timer starts at 0, so the first cold frame puffs at once, and it stands still while
		// it is warm. Each puff sets a gap of 2.0 to 2.8 s, with kind shifting the sine.
		breath_timer -= p_delta;
		if (breath_timer <= 0.0f) {
			cold_breath->restart();
			breath_timer = 2.4f + 0.4f * std::sin(1.7f * anim_time + static_cast<float>(kind));
		}
	}
}

void FarmAnimal::update_glow_trail(float p_delta) {
	const TerrainBuilder *ground = keep_terrain(terrain, this, Lookup::SIBLING, true);
	const bool near = ground && ground->is_near_mushroom(get_global_position(), 1.35f);
	CPUParticles3D *trail = mushroom_glow_frame(glow_trail, glow_timer, near, 4.0f, p_delta, [this]() { build_glow_trail(); });
	if (!trail) {
		return;
	}
	trail->set_emitting(true);
	// The cast drops fractions, so the amount moves in whole steps: a glow_timer of 4 gives 12, 2
	// gives 6, and 0.5 would give 1 but is held at 2.
	const int amount = std::max(2, static_cast<int>(12.0f * std::min(0.25f * glow_timer, 1.0f)));
	// A new amount restarts the emitter and drops its live particles.
	if (trail->get_amount() != amount) {
		trail->set_amount(amount);
	}
}

void FarmAnimal::build_glow_trail() {
	float radius = 0.45f;
	float height = 0.35f;
	if (kind == KIND_COW) {
		radius = 0.85f;
		height = 0.75f;
	} else if (kind == KIND_SHEEP) {
		radius = 0.65f;
		height = 0.55f;
	}
	glow_trail = memnew(CPUParticles3D);
	glow_trail->set_name("AnimalShroomGlowTrail");
	// Particles stay where they were let out in the world, so a walking animal leaves them behind
	// as a trail.
	glow_trail->set_use_local_coordinates(false);
	glow_trail->set_mesh(make_puff_mesh(0.026f, Color(0.65f, 1.0f, 0.75f, 1.0f), false));
	glow_trail->set_color_ramp(make_color_ramp({
			{ 0.0f, Color(0.7f, 1.0f, 0.8f, 0.0f) },
			{ 0.2f, Color(0.7f, 1.0f, 0.8f, 0.95f) },
			{ 0.65f, Color(0.55f, 0.95f, 0.7f, 0.75f) },
			{ 1.0f, Color(0.4f, 0.85f, 0.6f, 0.0f) },
	}));
	glow_trail->set_amount(22);
	glow_trail->set_lifetime(2.6);
	glow_trail->set_lifetime_randomness(0.35);
	glow_trail->set_randomness_ratio(0.4f);
	glow_trail->set_direction(Vector3(0.0f, 1.0f, 0.0f));
	glow_trail->set_spread(90.0f);
	glow_trail->set_gravity(Vector3(0.0f, 0.04f, 0.0f));
	glow_trail->set_param_min(CPUParticles3D::PARAM_INITIAL_LINEAR_VELOCITY, 0.05f);
	glow_trail->set_param_max(CPUParticles3D::PARAM_INITIAL_LINEAR_VELOCITY, 0.18f);
	glow_trail->set_param_min(CPUParticles3D::PARAM_SCALE, 0.7f);
	glow_trail->set_param_max(CPUParticles3D::PARAM_SCALE, 1.35f);
	glow_trail->set_emission_shape(CPUParticles3D::EMISSION_SHAPE_SPHERE);
	glow_trail->set_emission_sphere_radius(radius);
	glow_trail->set_position(Vector3(0.0f, height, 0.0f));
	glow_trail->set_emitting(false);
	// Hung on the animal and not on body_root, so the emitter does not take part in the hop.
	add_child(glow_trail);
}

} // namespace godot
