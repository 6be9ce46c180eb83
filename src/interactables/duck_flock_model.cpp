/*
 * Supplies the flock's looks and voices: a duck put together from spheres, cylinders and a water
 * ring, and two synthesized clips. build_duck_model() hangs each part under the given root, which
 * then owns it, and hands back the ring so that the flock can pulse it. Both voices go through
 * two_burst_clip(), which asks a burst function for each sample and leaves the pitch, envelope and
 * breath to that function.
 */
#include "interactables/duck_flock.h"

#include "kit/clips.h"
#include "kit/mesh.h"
#include "kit/random.h"

#include <godot_cpp/classes/cylinder_mesh.hpp>
#include <godot_cpp/classes/torus_mesh.hpp>
#include <godot_cpp/core/math.hpp>
#include <godot_cpp/variant/basis.hpp>
#include <godot_cpp/variant/transform3d.hpp>

#include <cmath>
#include <random>

namespace godot {

namespace {

constexpr float DUCK_FLOCK_MODEL_TAU_F = static_cast<float>(Math_TAU);
const Color EYE_COLOUR(0.06f, 0.06f, 0.06f);
const Color BEAK_COLOUR(0.93f, 0.58f, 0.12f);

// The scale stretches the sphere about its own centre: the body's radius of 0.15 becomes
// half-sizes of about 0.158, 0.108 and 0.225.
MeshInstance3D *add_sphere_part(Node3D *p_root, const Ref<Shader> &p_toon, float p_radius, const Vector3 &p_position, const Vector3 &p_scale, const Color &p_colour) {
	MeshInstance3D *part = add_toon_sphere(p_root, p_toon, p_position, p_colour, p_radius);
	part->set_scale(p_scale);
	return part;
}

Ref<CylinderMesh> make_cylinder(float p_bottom, float p_top, float p_height, int p_segments, const Ref<Shader> &p_toon, const Color &p_colour) {
	Ref<CylinderMesh> mesh;
	mesh.instantiate();
	mesh->set_bottom_radius(p_bottom);
	mesh->set_top_radius(p_top);
	mesh->set_height(p_height);
	mesh->set_radial_segments(p_segments);
	mesh->set_material(make_toon_material(p_toon, p_colour, TOON_MESH_RIM));
	return mesh;
}

// The tilt about x swings the cylinder's top end, which starts at +y. By -90 degrees it points to
// -z; by 1.35 rad it points about 0.98 toward +z and 0.22 up.
MeshInstance3D *add_cylinder_part(Node3D *p_root, const Ref<Shader> &p_toon, float p_bottom, float p_top, float p_height, const Vector3 &p_position, float p_tilt, const Color &p_colour) {
	MeshInstance3D *part = memnew(MeshInstance3D);
	part->set_mesh(make_cylinder(p_bottom, p_top, p_height, 12, p_toon, p_colour));
	part->set_transform(Transform3D(Basis(Vector3(1.0f, 0.0f, 0.0f), p_tilt), p_position));
	p_root->add_child(part);
	return part;
}

// A quack or a peep is two short bursts; the generator adds a little breath to every sample inside one.
template <class Burst>
Ref<AudioStreamWAV> two_burst_clip(int p_frames, float p_gain, float p_second_start, const Burst &p_burst) {
	PackedByteArray data = make_clip_data(p_frames);
	for (int i = 0; i < p_frames; i++) {
		const float t = static_cast<float>(i) / static_cast<float>(CLIP_MIX_RATE);
		// Each burst gets the time since its own start, so the second sees negative times at first
		// and must return 0 for them. The starts used here lie beyond the first burst's end (0.11
		// against 0.09 s, 0.24 against 0.19 s), so the bursts never overlap.
		const float value = p_burst(t, 0) + p_burst(t - p_second_start, 1);
		write_clip_sample(data, i, sample_scaled_clamp(value, p_gain));
	}
	return make_clip_stream(data, false);
}

// A bell curve: 1 at zero and about 0.37 at 1 or -1. Callers divide by the width they want.
float gauss(float p_value) {
	return std::exp(-p_value * p_value);
}

} // namespace

// The palettes copy BEAK_COLOUR while statics are initialised, so it must stay defined above them
// in the same source file.
const DuckFlock::Palette DuckFlock::DUCKLING_PALETTE = { Color(0.86f, 0.76f, 0.42f), Color(0.91f, 0.82f, 0.50f), BEAK_COLOUR };
const DuckFlock::Palette DuckFlock::DRAKE_PALETTE = { Color(0.64f, 0.62f, 0.57f), Color(0.10f, 0.36f, 0.22f), BEAK_COLOUR };
const DuckFlock::Palette DuckFlock::HEN_PALETTE = { Color(0.56f, 0.47f, 0.35f), Color(0.44f, 0.35f, 0.25f), BEAK_COLOUR };

// The head lies toward -z because the flock aims its ducks with look_at(), which turns that axis
// to the target.
MeshInstance3D *DuckFlock::build_duck_model(Node3D *p_root, const Palette &p_palette, const Ref<Shader> &p_toon) {
	add_sphere_part(p_root, p_toon, 0.15f, Vector3(0.0f, 0.1f, 0.0f), Vector3(1.05f, 0.72f, 1.5f), p_palette.body);

	MeshInstance3D *neck = memnew(MeshInstance3D);
	neck->set_mesh(make_cylinder(0.045f, 0.034f, 0.16f, 10, p_toon, p_palette.head));
	neck->set_position(Vector3(0.0f, 0.19f, -0.09f));
	neck->set_rotation(Vector3(0.25f, 0.0f, 0.0f));
	p_root->add_child(neck);

	add_sphere_part(p_root, p_toon, 0.062f, Vector3(0.0f, 0.275f, -0.15f), Vector3(1.0f, 1.0f, 1.12f), p_palette.head);
	// The beak's tip points forward, the tail's back and up.
	add_cylinder_part(p_root, p_toon, 0.024f, 0.004f, 0.075f, Vector3(0.0f, 0.262f, -0.225f), -static_cast<float>(Math_PI) / 2.0f, p_palette.beak);
	add_cylinder_part(p_root, p_toon, 0.055f, 0.012f, 0.13f, Vector3(0.0f, 0.135f, 0.195f), 1.35f, p_palette.body);
	add_sphere_part(p_root, p_toon, 0.01f, Vector3(0.04f, 0.292f, -0.185f), Vector3(1.0f, 1.0f, 1.0f), EYE_COLOUR);
	add_sphere_part(p_root, p_toon, 0.01f, Vector3(-0.04f, 0.292f, -0.185f), Vector3(1.0f, 1.0f, 1.0f), EYE_COLOUR);

	Ref<StandardMaterial3D> water;
	water.instantiate();
	water->set_shading_mode(BaseMaterial3D::SHADING_MODE_UNSHADED);
	water->set_transparency(BaseMaterial3D::TRANSPARENCY_ALPHA);
	water->set_albedo(Color(0.92f, 0.96f, 1.0f, 0.16f));
	water->set_flag(BaseMaterial3D::FLAG_DISABLE_FOG, true);
	Ref<TorusMesh> torus;
	torus.instantiate();
	torus->set_inner_radius(0.165f);
	torus->set_outer_radius(0.195f);
	torus->set_rings(8);
	torus->set_ring_segments(44);
	torus->set_material(water);
	MeshInstance3D *ring = memnew(MeshInstance3D);
	ring->set_mesh(torus);
	// The flock holds an adult 0.02 above the water level, so this offset puts the ring 2 mm above
	// it, before the bob.
	ring->set_position(Vector3(0.0f, -0.018f, 0.0f));
	p_root->add_child(ring);
	return ring;
}

Ref<AudioStreamWAV> DuckFlock::make_peep_stream() {
	// Its own generator each call, so the peep is the same every time.
	std::mt19937 rng(949494);
	const float pitches[2] = { 1080.0f, 1240.0f };
	// The captures by reference are fine because the function is only called inside
	// two_burst_clip(). Each return must be a float, as the lambda has one deduced type.
	return two_burst_clip(PEEP_FRAMES, 9000.0f, 0.11f, [&](float p_u, int p_burst) {
		if (p_u < 0.0f || p_u > 0.09f) {
			return 0.0f;
		}
		// A 5 ms rise avoids a click at the start; the decay leaves about 10 % at 0.09 s, where
		// the burst is cut.
		const float envelope = std::min(1.0f, p_u / 0.005f) * std::exp(-26.0f * p_u);
		// The pitch rises by 35 % over the burst.
		const float omega = DUCK_FLOCK_MODEL_TAU_F * pitches[p_burst] * (1.0f + 0.35f * p_u / 0.09f);
		const float breath = (rand_unit(rng) - 0.5f) * 0.06f;
		return envelope * (std::sin(omega * p_u) + 0.35f * std::sin(2.0f * omega * p_u) + breath);
	});
}

Ref<AudioStreamWAV> DuckFlock::make_quack_stream() {
	// One generator for the whole program: a second flock's quack has different breath.
	static std::mt19937 rng(909090);
	const float pitches[2] = { 520.0f, 470.0f };
	return two_burst_clip(QUACK_FRAMES, 26000.0f, 0.24f, [&](float p_u, int p_burst) {
		if (p_u < 0.0f || p_u > 0.19f) {
			return 0.0f;
		}
		// The pitch falls by 36 % over the burst.
		const float f0 = pitches[p_burst] * (1.0f - 0.36f * p_u / 0.19f);
		// Rises over 12 ms and has decayed to about 7 % when the burst ends at 0.19 s.
		const float envelope = std::min(1.0f, p_u / 0.012f) * std::exp(-14.0f * p_u);
		float voice = 0.0f;
		for (int j = 1; j <= 10; j++) {
			const float harmonic = static_cast<float>(j) * f0;
			// Harmonics near 1250 Hz, and less so near 2500 Hz, are lifted, which gives the nasal
			// tone. At 520 Hz the second harmonic gets about 0.65 and the first about 0.44.
			const float amplitude = 0.25f / static_cast<float>(j) + 0.55f * gauss((harmonic - 1250.0f) / 700.0f) + 0.25f * gauss((harmonic - 2500.0f) / 900.0f);
			voice += amplitude * std::sin(static_cast<float>(j) * DUCK_FLOCK_MODEL_TAU_F * f0 * p_u);
		}
		const float breath = (rand_unit(rng) - 0.5f) * 0.1f;
		// The breath carries the envelope twice, so it fades faster than the voice.
		return envelope * (0.7f * voice + envelope * breath);
	});
}

} // namespace godot
