/*
 * Builds a fishing hole in the ice and runs its fade, fish, ripple, mist and groans from one
 * per-frame step. The groan's samples are requested when the node enters the tree and collected
 * when it is ready, where all the child nodes are made as well. Each frame first eases visibility
 * towards the snow state; while the hole is hidden the step stops there, so the effects and their
 * timers wait. Once shown, a countdown triggers the groan, which places the cracks, starts the
 * sound and sets the timer that drives their flash.
 */
#include "props/ice_hole.h"

#include "kit/clips.h"
#include "kit/editor.h"
#include "kit/lookup.h"
#include "kit/mesh.h"
#include "kit/random.h"
#include "world/sky_cycle.h"
#include "world/sky_cycle_parts.h"

#include <godot_cpp/classes/audio_stream_player3d.hpp>
#include <godot_cpp/classes/box_mesh.hpp>
#include <godot_cpp/classes/cpu_particles3d.hpp>
#include <godot_cpp/classes/cylinder_mesh.hpp>
#include <godot_cpp/classes/mesh_instance3d.hpp>
#include <godot_cpp/classes/sphere_mesh.hpp>
#include <godot_cpp/classes/torus_mesh.hpp>
#include <godot_cpp/core/class_db.hpp>

#include <cmath>
#include <random>

namespace godot {

namespace {

// Snow must be above this, not equal to it, for the hole to start fading in.
constexpr float SNOW_FOR_ICE = 0.84f;
constexpr float SHOWN_ABOVE = 0.15f;
constexpr float CRACK_FLASH = 2.4f;
// The pitch fall and the envelope in synth_ice are written for a clip of about 2.6 s at
// CLIP_MIX_RATE, so this count and those formulas must change together.
constexpr int GROAN_FRAMES = 57329;

const Color ICE_WHITE(0.84f, 0.93f, 1.0f);
const Color SHADOW_COLOUR(0.1f, 0.16f, 0.19f);

// The parent owns the new node once it is added; the returned pointer is only for further setup. A
// null name leaves the node unnamed.
MeshInstance3D *ice_hole_add_mesh(Node *p_parent, const char *p_name, const Ref<Mesh> &p_mesh, const Vector3 &p_position) {
	MeshInstance3D *node = memnew(MeshInstance3D);
	if (p_name) {
		node->set_name(p_name);
	}
	node->set_mesh(p_mesh);
	node->set_position(p_position);
	p_parent->add_child(node);
	return node;
}

} // namespace

// Runs once, from READY. The fish lists are appended to, so a second call would add another three
// shadows and duplicate every other child.
void IceHole::build() {
	const Ref<Shader> toon = load_toon_shader();

	Ref<CylinderMesh> water_mesh;
	water_mesh.instantiate();
	// Seen from above, the water reaches 0.02 under the rim, whose inner radius is 0.5.
	water_mesh->set_top_radius(0.52f);
	water_mesh->set_bottom_radius(0.52f);
	water_mesh->set_height(0.02f);
	water_mesh->set_radial_segments(28);
	water_mesh->set_rings(1);
	Ref<StandardMaterial3D> water_material;
	water_material.instantiate();
	water_material->set_albedo(Color(0.03f, 0.09f, 0.12f, 1.0f));
	water_material->set_roughness(0.12f);
	water_material->set_metallic(0.25f);
	water_mesh->set_material(water_material);
	ice_hole_add_mesh(this, "DarkWater", water_mesh, Vector3(0.0f, -0.08f, 0.0f));

	Ref<TorusMesh> rim_mesh;
	rim_mesh.instantiate();
	rim_mesh->set_inner_radius(0.5f);
	rim_mesh->set_outer_radius(0.64f);
	rim_mesh->set_rings(30);
	rim_mesh->set_ring_segments(6);
	rim_mesh->set_material(make_toon_material(toon, Color(0.8f, 0.9f, 1.0f, 1.0f), 0.55f));
	MeshInstance3D *rim = ice_hole_add_mesh(this, "IceRim", rim_mesh, Vector3(0.0f, 0.012f, 0.0f));
	// Flattens the ring from 0.14 thick to about 0.06 high while keeping its width.
	rim->set_scale(Vector3(1.0f, 0.45f, 1.0f));

	for (int i = 0; i < 9; i++) {
		const float fi = float(i);
		// A step of 0.698 radians is 40 degrees, so nine shards close the circle. The turn of -a
		// about y points each shard's x axis outward, and the sine terms vary radius and tilt
		// without random numbers.
		const float a = 0.3f + 0.698f * fi;
		const float r = 0.62f + 0.03f * std::sin(2.1f * fi);
		MeshInstance3D *shard = add_toon_box(this, toon, Vector3(0.07f, 0.13f, 0.045f), Vector3(r * std::cos(a), 0.03f, r * std::sin(a)), ICE_WHITE,
				Vector3(0.25f + 0.15f * std::sin(fi), -a, 0.2f * std::cos(1.7f * fi)));
		shard->set_name(String("IceShard") + itos(i));
	}

	Ref<SphereMesh> fish_mesh;
	fish_mesh.instantiate();
	fish_mesh->set_radius(0.085f);
	fish_mesh->set_height(0.17f);
	fish_mesh->set_radial_segments(10);
	fish_mesh->set_rings(5);
	fish_mesh->set_material(make_unshaded_material(Color(0.1f, 0.16f, 0.19f, 0.85f)));
	for (int j = 0; j < 3; j++) {
		Node3D *shadow = memnew(Node3D);
		shadow->set_name(String("FishShadow") + itos(j));
		add_child(shadow);
		MeshInstance3D *body = ice_hole_add_mesh(shadow, nullptr, fish_mesh, Vector3());
		body->set_scale(Vector3(1.6f, 0.5f, 0.6f));
		add_toon_box(shadow, toon, Vector3(0.07f, 0.035f, 0.02f), Vector3(0.0f, 0.0f, -0.11f), SHADOW_COLOUR)->set_name("Tail");
		// The three lists run in parallel: entry j of each belongs to the same fish. The starting
		// angles are 0, 2.4 and 4.8 radians and the radii 0.22, 0.29 and 0.36.
		fish_shadows.push_back(shadow);
		fish_offsets.push_back(2.4f * float(j));
		fish_radii.push_back(0.22f + 0.07f * float(j));
	}

	Ref<SphereMesh> mist_mesh;
	mist_mesh.instantiate();
	mist_mesh->set_radius(0.07f);
	mist_mesh->set_height(0.14f);
	mist_mesh->set_radial_segments(6);
	mist_mesh->set_rings(3);
	mist_mesh->set_material(make_unshaded_material(Color(0.88f, 0.94f, 1.0f, 0.13f)));
	mist = memnew(CPUParticles3D);
	mist->set_name("HoleMist");
	mist->set_emitting(false);
	mist->set_amount(12);
	mist->set_lifetime(2.4);
	mist->set_mesh(mist_mesh);
	mist->set_direction(Vector3(0.0f, 1.0f, 0.0f));
	mist->set_spread(26.0f);
	mist->set_gravity(Vector3(0.01f, 0.05f, 0.0f));
	mist->set_param_min(CPUParticles3D::PARAM_INITIAL_LINEAR_VELOCITY, 0.1f);
	mist->set_param_max(CPUParticles3D::PARAM_INITIAL_LINEAR_VELOCITY, 0.22f);
	mist->set_param_min(CPUParticles3D::PARAM_SCALE, 0.7f);
	mist->set_param_max(CPUParticles3D::PARAM_SCALE, 1.4f);
	mist->set_emission_shape(CPUParticles3D::EMISSION_SHAPE_SPHERE);
	mist->set_emission_sphere_radius(0.28f);
	mist->set_position(Vector3(0.0f, 0.06f, 0.0f));
	add_child(mist);

	Ref<TorusMesh> ripple_mesh;
	ripple_mesh.instantiate();
	ripple_mesh->set_inner_radius(0.24f);
	ripple_mesh->set_outer_radius(0.28f);
	ripple_mesh->set_rings(28);
	ripple_mesh->set_ring_segments(5);
	// Kept as a member because the frame step rewrites its alpha. It starts fully transparent.
	ripple_material = make_unshaded_material(Color(0.88f, 0.96f, 1.0f, 0.0f));
	ripple_mesh->set_material(ripple_material);
	ripple = ice_hole_add_mesh(this, "Ripple", ripple_mesh, Vector3(0.0f, 0.016f, 0.0f));
	ripple->set_scale(Vector3(0.55f, 1.0f, 0.55f));

	// Both cracks share this material, so one alpha change fades them together.
	crack_material = make_unshaded_material(Color(0.92f, 0.97f, 1.0f, 0.0f));
	Ref<BoxMesh> crack_mesh_a;
	crack_mesh_a.instantiate();
	crack_mesh_a->set_size(Vector3(1.9f, 0.006f, 0.035f));
	crack_mesh_a->set_material(crack_material);
	crack_a = ice_hole_add_mesh(this, "IceCrackA", crack_mesh_a, Vector3());
	crack_a->set_visible(false);
	Ref<BoxMesh> crack_mesh_b;
	crack_mesh_b.instantiate();
	crack_mesh_b->set_size(Vector3(1.3f, 0.006f, 0.025f));
	crack_mesh_b->set_material(crack_material);
	crack_b = ice_hole_add_mesh(this, "IceCrackB", crack_mesh_b, Vector3());
	crack_b->set_visible(false);

	// Collects the clip from the job started on entering the tree. If no valid stream results, the
	// player is still made but _groan leaves it silent.
	rumble_stream = take_clip_stream(rumble_job, &IceHole::synth_ice, false);
	voice_player = memnew(AudioStreamPlayer3D);
	voice_player->set_name("IceVoice");
	if (rumble_stream.is_valid()) {
		voice_player->set_stream(rumble_stream);
	}
	voice_player->set_volume_db(-12.0f);
	voice_player->set_unit_size(12.0f);
	voice_player->set_max_distance(60.0f);
	voice_player->set_position(Vector3(0.0f, 0.1f, 0.0f));
	add_child(voice_player);

	// The hole starts faded out; the first frames of deep snow bring it in.
	set_visible(false);
}

ClipSamples IceHole::synth_ice() {
	// The fixed seed makes the noise, and so the whole clip, repeatable.
	std::mt19937 rng(86420);
	ClipSamples data = make_clip_samples(GROAN_FRAMES);
	const float two_pi = 6.2831853f;
	float phase = 0.0f;
	float noise = 0.0f;
	for (int n = 0; n < GROAN_FRAMES; n++) {
		const float t = float(n) / float(CLIP_MIX_RATE);
		// The phase is summed frame by frame because the pitch changes: it falls from about 72 Hz
		// to 50 Hz with a wobble of 6 Hz either way. Multiplying the current pitch by t would bend
		// the tone wrongly.
		phase += (72.0f - 22.0f * t / 2.6f + 6.0f * std::sin(9.0f * t)) * two_pi / float(CLIP_MIX_RATE);
		// A simple low-pass filter: each frame moves only 6 percent of the way to a new random
		// value, which leaves a dull rumble rather than hiss.
		noise += ((rand_unit(rng) - 0.5f) - noise) * 0.06f;
		// The last factor is half a sine wave over 2.6 s, so the sound swells from silence and
		// returns to it without a click at either end.
		const float value = (0.7f * std::sin(phase) + 0.2f * std::sin(2.01f * phase) + 1.6f * noise) * std::sin(3.14159f * t / 2.6f);
		set_clip_sample(data, n, sample_unit_clamp(value, 8000.0f));
	}
	return data;
}

Ref<AudioStreamWAV> IceHole::make_ice_stream() {
	return make_clip_stream(synth_ice(), false);
}

// Varies the groans by arithmetic on the counter instead of a generator. At count 0, u is 13 /
// 1000 = 0.013, giving a wait of about 16.2 s by day or 8.1 s at night; at count 1, u is 0.932 and
// the daytime wait about 29 s. The 64-bit product keeps large counts from overflowing.
void IceHole::_groan() {
	const float u = float((int64_t(rumble_count) * 7919 + 13) % 1000) / 1000.0f;
	const bool night = sky && sky->get_night_factor() > 0.5f;
	rumble_timer = night ? 8.0f + 8.0f * u : 16.0f + 14.0f * u;
	crack_timer = CRACK_FLASH;
	// Raised after u is taken and before the cracks are placed, so the first groan puts them at 47
	// and 203 degrees.
	rumble_count++;
	const int64_t c = rumble_count;
	if (crack_a) {
		const float alpha = float((47 * c) % 360) * 0.01745f;
		crack_a->set_position(Vector3(0.55f * std::cos(alpha), 0.012f, 0.55f * std::sin(alpha)));
		crack_a->set_rotation(Vector3(0.0f, alpha + 0.4f, 0.0f));
	}
	if (crack_b) {
		const float beta = float((83 * c + 120) % 360) * 0.01745f;
		crack_b->set_position(Vector3(0.42f * std::cos(beta), 0.012f, 0.42f * std::sin(beta)));
		crack_b->set_rotation(Vector3(0.0f, beta - 0.7f, 0.0f));
	}
	if (voice_player && rumble_stream.is_valid()) {
		// The pitch cycles through 0.9, 0.96, 1.02 and 1.08.
		voice_player->set_pitch_scale(0.9f + 0.06f * float(c % 4));
		voice_player->play();
	}
}

void IceHole::_bind_methods() {
	ClassDB::bind_method(D_METHOD("get_ice_visible"), &IceHole::get_ice_visible);
	ClassDB::bind_method(D_METHOD("get_mist_emitting"), &IceHole::get_mist_emitting);
	ClassDB::bind_method(D_METHOD("get_fish_count"), &IceHole::get_fish_count);
	ClassDB::bind_method(D_METHOD("get_fishing"), &IceHole::get_fishing);
	ClassDB::bind_method(D_METHOD("get_rumble_count"), &IceHole::get_rumble_count);
	ClassDB::bind_method(D_METHOD("get_crack_alpha"), &IceHole::get_crack_alpha);
	ClassDB::bind_method(D_METHOD("get_ice_sound_ready"), &IceHole::get_ice_sound_ready);
	ClassDB::bind_method(D_METHOD("get_ripple_scale"), &IceHole::get_ripple_scale);
}

void IceHole::_notification(int p_what) {
	switch (p_what) {
		case NOTIFICATION_ENTER_TREE: {
			if (builds_on_entering(this)) {
				// Entering the tree comes before READY, so the job is already started when build
				// asks for its clip.
				rumble_job.start(&IceHole::synth_ice);
			}
		} break;
		case NOTIFICATION_READY: {
			if (in_editor()) {
				return;
			}
			// Looked up only here. If it is null, the target below stays 0 and the hole never
			// appears.
			sky = find_sibling<SkyCycle>(this, "SkyCycle");
			build();
			set_process(true);
		} break;
		case NOTIFICATION_PROCESS: {
			const float dt = float(get_process_delta_time());
			time += dt;
			const float target = sky && sky->snow_amount > SNOW_FOR_ICE ? 1.0f : 0.0f;
			// The exponential makes the fade independent of frame rate. From 0 the hole appears
			// after about 0.2 s; from 1 it takes about 2.1 s to fall to the hiding threshold.
			visibility += (target - visibility) * (1.0f - std::exp(-0.9f * dt));
			const bool shown = visibility > SHOWN_ABOVE;
			if (is_visible() != shown) {
				set_visible(shown);
			}
			// Must follow the visibility update, or a hidden hole could never return. The groan
			// and crack timers hold their values meanwhile.
			if (!shown) {
				return;
			}
			if (mist) {
				const bool emit = visibility > 0.5f;
				if (mist->is_emitting() != emit) {
					mist->set_emitting(emit);
				}
			}
			// Eases towards 1 while a line is in the hole and back to 0 afterwards. At 1 each fish
			// circles at 45 percent of its radius, 0.22 becoming about 0.1, and swims 0.02 higher.
			fish_excitement += ((fishing ? 1.0f : 0.0f) - fish_excitement) * (1.0f - std::exp(-2.4f * dt));
			for (size_t j = 0; j < fish_shadows.size(); j++) {
				// Each fish has its own angular speed, so the spacing between them keeps changing.
				const float theta = (0.35f + 0.06f * float(j)) * time + fish_offsets[j];
				const float radius = (1.0f - 0.55f * fish_excitement) * fish_radii[j];
				fish_shadows[j]->set_position(Vector3(radius * std::cos(theta), 0.02f * fish_excitement - 0.03f - 0.01f * std::sin(fish_offsets[j] + 1.7f * time), radius * std::sin(theta)));
				// Turns local +z along the direction of travel, so the tail at negative z trails
				// behind.
				fish_shadows[j]->set_rotation(Vector3(0.0f, std::atan2(-std::sin(theta), std::cos(theta)), 0.0f));
			}
			if (ripple && ripple_material.is_valid()) {
				// p runs from 0 to 1 every 2.8 s. The ring grows from 0.55 to 2.55 while its alpha
				// falls to 0, so it has faded out when it jumps back to the small size.
				const float p = std::fmod(time, 2.8f) / 2.8f;
				ripple->set_scale(Vector3(0.55f + 2.0f * p, 1.0f, 0.55f + 2.0f * p));
				ripple_material->set_albedo(Color(0.88f, 0.96f, 1.0f, (1.0f - p) * 0.42f * visibility));
			}
			rumble_timer -= dt;
			// _groan sets both timers, so it fires once per countdown and its flash begins in the
			// same frame, in the block below.
			if (rumble_timer <= 0.0f) {
				_groan();
			}
			if (crack_timer > 0.0f) {
				crack_timer = std::max(crack_timer - dt, 0.0f);
				// Half a sine wave over the flash: alpha starts near 0, peaks at 0.7 halfway
				// through and ends at 0, scaled by the hole's own fade.
				const float k = std::sin(crack_timer / CRACK_FLASH * 3.14159f) * 0.7f * visibility;
				if (crack_material.is_valid()) {
					crack_material->set_albedo(Color(0.92f, 0.97f, 1.0f, k));
				}
				if (crack_a) {
					crack_a->set_visible(k > 0.02f);
				}
				if (crack_b) {
					crack_b->set_visible(k > 0.02f);
				}
			} else {
				if (crack_a) {
					crack_a->set_visible(false);
				}
				if (crack_b) {
					crack_b->set_visible(false);
				}
			}
		} break;
	}
}

// Reports this node's own flag; a hidden parent does not change it.
bool IceHole::get_ice_visible() const {
	return is_visible();
}

bool IceHole::get_mist_emitting() const {
	return mist && mist->is_emitting();
}

int IceHole::get_fish_count() const {
	return int(fish_shadows.size());
}

bool IceHole::get_fishing() const {
	return fishing;
}

int IceHole::get_rumble_count() const {
	return rumble_count;
}

float IceHole::get_crack_alpha() const {
	return crack_material.is_valid() ? crack_material->get_albedo().a : 0.0f;
}

bool IceHole::get_ice_sound_ready() const {
	return rumble_stream.is_valid();
}

// The x scale is enough, since x and z are set to the same value.
float IceHole::get_ripple_scale() const {
	return ripple ? ripple->get_scale().x : 0.0f;
}

} // namespace godot
