/*
 * Keeps a hearth burning with flames, sparks, a light, a steaming kettle and a crackling sound,
 * and flares it up when wood is added. interact sets boost to its full time; step runs it down to
 * zero and scales the light and flames by what is left, with flicker laid on top. The crackle's
 * job starts on entering the tree, and build takes its samples on ready. Once built, the sound
 * plays on and only its volume changes.
 */
#include "props/hearth_fire.h"

#include "kit/clips.h"
#include "kit/easing.h"
#include "kit/editor.h"
#include "kit/lookup.h"
#include "kit/mesh.h"
#include "kit/random.h"

#include <godot_cpp/classes/box_mesh.hpp>
#include <godot_cpp/classes/gradient.hpp>
#include <godot_cpp/classes/torus_mesh.hpp>

#include <cmath>
#include <random>
#include <vector>

namespace godot {

namespace {

const Color KETTLE(0.6f, 0.33f, 0.14f);
// The two volumes step moves between. The 10 dB gap makes the flare a little over three times the
// quiet amplitude.
constexpr float QUIET_DB = -17.0f;
constexpr float FLARE_DB = -7.0f;

// The emitter is already a child of p_parent when it is returned, so the parent frees it and
// callers should only keep or adjust the pointer.
CPUParticles3D *add_emitter(Node *p_parent, const char *p_name, int p_amount, double p_lifetime, const Ref<Mesh> &p_mesh, const Vector3 &p_direction, float p_spread, const Vector3 &p_gravity, float p_speed_min, float p_speed_max, float p_radius, const Vector3 &p_position) {
	CPUParticles3D *emitter = memnew(CPUParticles3D);
	emitter->set_name(p_name);
	emitter->set_amount(p_amount);
	emitter->set_lifetime(p_lifetime);
	emitter->set_mesh(p_mesh);
	emitter->set_direction(p_direction);
	emitter->set_spread(p_spread);
	emitter->set_gravity(p_gravity);
	emitter->set_param_min(CPUParticles3D::PARAM_INITIAL_LINEAR_VELOCITY, p_speed_min);
	emitter->set_param_max(CPUParticles3D::PARAM_INITIAL_LINEAR_VELOCITY, p_speed_max);
	emitter->set_emission_shape(CPUParticles3D::EMISSION_SHAPE_SPHERE);
	emitter->set_emission_sphere_radius(p_radius);
	emitter->set_position(p_position);
	p_parent->add_child(emitter);
	return emitter;
}

Ref<SphereMesh> blob(float p_radius, int p_segments, const Ref<Material> &p_material) {
	const Ref<SphereMesh> mesh = make_sphere_mesh(p_radius, 2.0f * p_radius, p_segments, 3);
	mesh->set_material(p_material);
	return mesh;
}

} // namespace

void HearthFire::_bind_methods() {
	bind_interactable_operations<HearthFire>();
	ClassDB::bind_method(D_METHOD("get_light_energy"), &HearthFire::get_light_energy);
	ClassDB::bind_method(D_METHOD("get_boost"), &HearthFire::get_boost);
	ClassDB::bind_method(D_METHOD("get_flame_emitting"), &HearthFire::get_flame_emitting);
	ClassDB::bind_method(D_METHOD("get_steam_emitting"), &HearthFire::get_steam_emitting);
}

String HearthFire::get_prompt() const {
	return String::utf8("按 E 添柴");
}

Vector3 HearthFire::get_interact_pos() const {
	// The hearth lies about 3 units along -X from the node's origin, so the offset goes through
	// the whole transform to stay at the fire when the node is turned.
	return get_global_transform().xform(Vector3(-3.05f, 0.7f, -0.6f));
}

// Builds the clip in two passes from one seeded generator: first the pops, then a soft hiss mixed
// with them. The draws come in a fixed order, so adding or moving one changes everything after it.
ClipSamples HearthFire::synth_crackle() {
	std::mt19937 rng(CRACKLE_SEED);
	std::vector<float> pops(CRACKLE_FRAMES, 0.0f);
	for (int pop = 0; pop < 16; pop++) {
		const int start = rand_pick(rng, CRACKLE_FRAMES);
		const float strength = rand_range(rng, 0.25f, 0.8f);
		for (int k = 0; k < 200; k++) {
			const float n = rand_range(rng, -0.5f, 0.5f);
			// The remainder wraps a pop that starts near the end round to the beginning, which
			// also keeps the index inside the buffer. After 200 frames the decay is below a
			// thousandth, so stopping there is not heard.
			pops[(start + k) % CRACKLE_FRAMES] += std::exp(-static_cast<float>(k) / 26.0f) * n * strength;
		}
	}
	float hiss = 0.0f;
	ClipSamples data = make_clip_samples(CRACKLE_FRAMES);
	for (int j = 0; j < CRACKLE_FRAMES; j++) {
		// Moves 8 percent of the way towards fresh noise each frame, which dulls it into a low
		// hiss.
		hiss += (rand_range(rng, -0.5f, 0.5f) - hiss) * 0.08f;
		float envelope = 1.0f;
		if (j < 2205) {
			// Fades in over 2205 frames and out again at the end, so the clip can start or repeat
			// without a click. The 46306 below is written out while the fade itself counts back
			// from CRACKLE_FRAMES, so a change of length needs both to be changed together.
			envelope = static_cast<float>(j) / 2205.0f;
		} else if (j >= 46306) {
			envelope = static_cast<float>(CRACKLE_FRAMES - j) / 2205.0f;
		}
		set_clip_sample(data, j, sample_scaled_clamp((0.9f * hiss + pops[j]) * envelope, 11000.0f));
	}
	return data;
}

Ref<AudioStreamWAV> HearthFire::make_crackle() {
	return make_clip_stream(synth_crackle(), true);
}

void HearthFire::_notification(int p_what) {
	switch (p_what) {
		case NOTIFICATION_ENTER_TREE: {
			if (builds_on_entering(this)) {
				crackle_job.start(&HearthFire::synth_crackle);
			}
		} break;
		case NOTIFICATION_READY: {
			if (in_editor()) {
				return;
			}
			add_to_group("interactables");
			build();
			set_process(true);
		} break;
		case NOTIFICATION_PROCESS: {
			step(static_cast<float>(get_process_delta_time()));
		} break;
		default:
			break;
	}
}

void HearthFire::build() {
	const Ref<Shader> shader = load_toon_shader();

	Ref<StandardMaterial3D> glow = make_fade_material(Color(1, 0.55f, 0.15f, 0.9f));
	glow->set_blend_mode(BaseMaterial3D::BLEND_MODE_ADD);
	// Particle colours reach the material as vertex colours, so without this flag the colour ramp
	// set below would not show. The ramp ends at alpha 0, which lets each flame fade out instead
	// of vanishing at once.
	glow->set_flag(BaseMaterial3D::FLAG_ALBEDO_FROM_VERTEX_COLOR, true);
	flame = add_emitter(this, "Flame", 16, 0.75, blob(0.055f, 6, glow), Vector3(0, 1, 0), 13.0f, Vector3(0, 0.3f, 0), 0.22f, 0.48f, 0.08f, Vector3(-3.45f, 0.5f, -0.6f));
	flame->set_param_min(CPUParticles3D::PARAM_SCALE, 0.7f);
	flame->set_param_max(CPUParticles3D::PARAM_SCALE, 1.5f);
	flame->set_color_ramp(make_color_ramp({ { 0.0f, Color(1, 0.8f, 0.34f, 0.75f) }, { 0.55f, Color(1, 0.42f, 0.09f, 0.55f) }, { 1.0f, Color(0.5f, 0.12f, 0.03f, 0) } }));

	Ref<StandardMaterial3D> ember = make_fade_material(Color(1, 0.72f, 0.28f, 0.9f));
	// Makes the sparks solid, so the 0.9 alpha given above has no effect on them.
	ember->set_transparency(BaseMaterial3D::TRANSPARENCY_DISABLED);
	sparks = add_emitter(this, "Sparks", 8, 1.3, blob(0.012f, 5, ember), Vector3(0, 1, 0), 24.0f, Vector3(0, 0.12f, 0), 0.35f, 0.75f, 0.1f, Vector3(-3.45f, 0.52f, -0.6f));

	light = memnew(OmniLight3D);
	light->set_name("FireLight");
	light->set_position(Vector3(-2.55f, 1.0f, -0.6f));
	light->set_color(Color(1, 0.66f, 0.36f, 1));
	light->set_param(Light3D::PARAM_ENERGY, BASE_ENERGY);
	light->set_param(Light3D::PARAM_RANGE, 5.2f);
	// Without shadows nothing blocks this light, so its range of 5.2 is what keeps it near the
	// hearth.
	light->set_shadow(false);
	add_child(light);

	add_toon_sphere(this, shader, Vector3(-3.2f, 1.02f, -0.62f), KETTLE, 0.16f)->set_scale(Vector3(1, 0.82f, 1));
	add_toon_sphere(this, shader, Vector3(-3.2f, 1.155f, -0.62f), Color(0.5f, 0.28f, 0.12f), 0.055f);
	add_toon_sphere(this, shader, Vector3(-3.2f, 1.205f, -0.62f), Color(0.42f, 0.24f, 0.1f), 0.022f);
	Ref<BoxMesh> spout;
	spout.instantiate();
	spout->set_size(Vector3(0.16f, 0.035f, 0.035f));
	add_toon_mesh(this, spout, shader, KETTLE, Vector3(-3.055f, 1.065f, -0.62f), Vector3(0, 0, -0.38f));
	const Ref<TorusMesh> handle = make_torus_mesh(0.075f, 0.1f, 20, 6);
	// The quarter turn about X stands the ring upright, with its top near 1.295. The chain spans
	// 1.21 to 1.73, so its lower end reaches into the ring; the two heights have to move together.
	add_toon_mesh(this, handle, shader, Color(0.3f, 0.26f, 0.22f), Vector3(-3.2f, 1.195f, -0.62f), Vector3(1.5708f, 0, 0), Vector3(1, 1, 1), 0.4f)->set_name("KettleHandle");
	// Four rings is the engine's default for a cylinder.
	add_toon_mesh(this, make_cylinder_mesh(0.009f, 0.009f, 0.52f, 5, 4), shader, Color(0.2f, 0.19f, 0.18f), Vector3(-3.2f, 1.47f, -0.62f), Vector3(), Vector3(1, 1, 1), 0.3f)->set_name("KettleChain");

	steam = add_emitter(this, "KettleSteam", 14, 2.2, blob(0.055f, 6, make_fade_material(Color(0.9f, 0.94f, 0.95f, 0.16f))), Vector3(-0.25f, 1, 0), 14.0f, Vector3(-0.02f, 0.1f, 0), 0.12f, 0.26f, 0.05f, Vector3(-3.04f, 1.1f, -0.62f));
	steam->set_param_min(CPUParticles3D::PARAM_SCALE, 0.7f);
	steam->set_param_max(CPUParticles3D::PARAM_SCALE, 1.3f);

	crackle_stream = take_clip_stream(crackle_job, &HearthFire::synth_crackle, true);
	crackle = add_voice(this, "Crackle", crackle_stream, QUIET_DB, 12.0f);
	crackle->set_unit_size(4.0f);
	crackle->set_position(Vector3(-3.35f, 0.75f, -0.6f));
	crackle->play();
}

void HearthFire::interact(const Vector3 &p_player_pos) {
	(void)p_player_pos;
	// Set, not added, so more wood during a flare restarts it at full strength but makes it no
	// stronger or longer than FLARE_TIME.
	boost = FLARE_TIME;
	if (sparks) {
		sparks->restart();
	}
	if (crackle) {
		// Jumps straight to the flare volume; step holds it there while boost lasts and then eases
		// it back down.
		crackle->set_volume_db(FLARE_DB);
	}
	flash_hint(this, String::utf8("添了根柴 · 屋里更暖了"), 2.8f, Lookup::BESIDE_PARENT);
}

void HearthFire::step(float p_delta) {
	time += p_delta;
	if (boost > 0.0f) {
		boost = std::fmax(0.0f, boost - p_delta);
	}
	// Falls evenly from 1 just after wood is added to 0 when the flare is over.
	const float b = boost / FLARE_TIME;
	if (light) {
		// The flicker factor stays between 0.86 and 1, so the light peaks at BASE_ENERGY when calm
		// and at 1.85 times that in a full flare.
		light->set_param(Light3D::PARAM_ENERGY, (1.0f + 0.85f * b) * BASE_ENERGY * (0.93f + 0.05f * std::sin(8.1f * time) + 0.02f * std::sin(21.3f * time + 1.1f)));
	}
	if (flame) {
		// The same factor serves x and z to keep the flame round, while the height grows more: at
		// full boost 1.35 in width against 1.55 in height, before the flicker.
		const float sx = (1.0f + 0.35f * b) * (1.0f + 0.07f * std::sin(7.7f * time) + 0.04f * std::sin(17.2f * time + 0.6f));
		const float sy = (1.0f + 0.55f * b) * (1.0f + 0.1f * std::sin(6.1f * time));
		flame->set_scale(Vector3(sx, sy, sx));
	}
	if (crackle) {
		// Eases the decibel value itself, starting from whatever the player has now, so the volume
		// needs no field of its own.
		crackle->set_volume_db(ease_exp(crackle->get_volume_db(), boost > 0.0f ? FLARE_DB : QUIET_DB, 5.0f, p_delta));
	}
}

} // namespace godot
