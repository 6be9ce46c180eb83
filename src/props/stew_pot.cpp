/*
 * Keeps a pot simmering and answers a press with a burst of movement, steered by stir_time.
 * interact fills it up and starts the sound and particles at once; step lets it run down and picks
 * the soup's turning speed and the bubbles' rate from whether any is left. The stir sound is begun
 * as a job on entering the tree and collected on ready, after the pot is set on the terrain and
 * its parts are built.
 */
#include "props/stew_pot.h"

#include "kit/clips.h"
#include "kit/editor.h"
#include "kit/lookup.h"
#include "kit/mesh.h"
#include "world/terrain_builder.h"
#include "world/terrain_placement.h"

#include <godot_cpp/classes/standard_material3d.hpp>
#include <godot_cpp/classes/torus_mesh.hpp>

#include <cmath>
#include <cstdlib>

namespace godot {

namespace {

const Color IRON_LIGHT(0.34f, 0.35f, 0.36f);

CPUParticles3D *stew_pot_add_emitter(Node *p_parent, const char *p_name, double p_lifetime, const Ref<Mesh> &p_mesh, float p_spread, const Vector3 &p_gravity, float p_speed_min, float p_speed_max, float p_scale_min, float p_scale_max, float p_radius, const Vector3 &p_position) {
	CPUParticles3D *emitter = memnew(CPUParticles3D);
	emitter->set_name(p_name);
	emitter->set_amount(10);
	emitter->set_lifetime(p_lifetime);
	emitter->set_mesh(p_mesh);
	emitter->set_direction(Vector3(0, 1, 0));
	emitter->set_spread(p_spread);
	emitter->set_gravity(p_gravity);
	emitter->set_param_min(CPUParticles3D::PARAM_INITIAL_LINEAR_VELOCITY, p_speed_min);
	emitter->set_param_max(CPUParticles3D::PARAM_INITIAL_LINEAR_VELOCITY, p_speed_max);
	emitter->set_param_min(CPUParticles3D::PARAM_SCALE, p_scale_min);
	emitter->set_param_max(CPUParticles3D::PARAM_SCALE, p_scale_max);
	emitter->set_emission_shape(CPUParticles3D::EMISSION_SHAPE_SPHERE);
	emitter->set_emission_sphere_radius(p_radius);
	emitter->set_position(p_position);
	emitter->set_emitting(true);
	p_parent->add_child(emitter);
	return emitter;
}

} // namespace

void StewPot::_bind_methods() {
	bind_interactable_operations<StewPot>();
	ClassDB::bind_method(D_METHOD("get_stir_time"), &StewPot::get_stir_time);
	ClassDB::bind_method(D_METHOD("get_steam_emitting"), &StewPot::get_steam_emitting);
	ClassDB::bind_method(D_METHOD("get_stir_ready"), &StewPot::get_stir_ready);
}

String StewPot::get_prompt() const {
	return String::utf8("按 E 搅一搅汤");
}

Vector3 StewPot::get_interact_pos() const {
	return get_global_position() + Vector3(0, 0.35f, 0);
}

ClipSamples StewPot::synth_stir() {
	float low = 0.0f;
	const float tau = static_cast<float>(Math_TAU);
	// low is a running average of the noise that lasts between frames, so frames must come in
	// rising order. Taking it away from n leaves the sharper part, the swish.
	return synth_samples(STIR_FRAMES, [&low, tau](int64_t p_frame) {
		const float t = clip_time(p_frame);
		const uint32_t i = static_cast<uint32_t>(p_frame);
		// Noise taken from the frame number, so the clip comes out the same each time without a
		// generator. The remainder is 0 to 32767, which puts n between -0.5 and 0.5: frame 1 gives
		// 32422, about 0.49.
		const float n = static_cast<float>((20077u * i + 12345u) % 32768u) / 32767.0f - 0.5f;
		low += 0.15f * (n - low);
		const float swish = 0.3f * (0.35f + 0.25f * std::sin(tau * 3.0f * t)) * (n - low);
		const float clink = 0.2f * std::exp(-7.0f * t) * std::sin(tau * 210.0f * t);
		// Fades in over 0.02 s and out over the last 0.12 s before 0.5 s: at 0.44 s the factor is
		// 0.5. The inner fmax holds it at zero past 0.5 s, where it would turn negative.
		const float envelope = std::fmin(1.0f, t / 0.02f) * std::fmin(std::fmax((0.5f - t) / 0.12f, 0.0f), 1.0f);
		return sample_scaled_clamp((swish + clink) * envelope, 11000.0f);
	});
}

Ref<AudioStreamWAV> StewPot::make_stir() {
	return make_clip_stream(synth_stir(), false);
}

void StewPot::_notification(int p_what) {
	switch (p_what) {
		case NOTIFICATION_ENTER_TREE: {
			if (builds_on_entering(this)) {
				stir_job.start(&StewPot::synth_stir);
			}
		} break;
		case NOTIFICATION_READY: {
			if (in_editor()) {
				return;
			}
			terrain.set(find_terrain(this, Lookup::SIBLING, true));
			snap_to_terrain(this, terrain.get(), 0.02f);
			add_to_group("interactables");
			build();
			stir_stream = take_clip_stream(stir_job, &StewPot::synth_stir, false);
			stir_voice = add_voice(this, "StirVoice", stir_stream, -15.0f, 16.0f);
			set_process(true);
		} break;
		case NOTIFICATION_PROCESS: {
			step(static_cast<float>(get_process_delta_time()));
		} break;
		default:
			break;
	}
}

void StewPot::build() {
	const Ref<Shader> shader = load_toon_shader();
	for (int k = 0; k < 3; k++) {
		// The stones stand a third of a turn apart; the 0.4 turns the whole ring. Their boxes are
		// 0.12 high with centres at 0.06, so they rest at the height of the node's origin.
		const float theta = 0.4f + static_cast<float>(k) * static_cast<float>(Math_TAU) / 3.0f;
		add_toon_box(this, shader, Vector3(0.2f, 0.12f, 0.18f), Vector3(0.3f * std::cos(theta), 0.06f, 0.3f * std::sin(theta)), Color(0.38f, 0.37f, 0.35f));
	}
	// A height of 0.34 about 0.28 spans 0.11 to 0.45: the bottom dips 0.01 into the stones, and
	// the rim and soup heights below follow from the top edge.
	add_toon_mesh(this, make_cylinder_mesh(0.3f, 0.22f, 0.34f, 18, 2), shader, Color(0.20f, 0.21f, 0.22f), Vector3(0, 0.28f, 0))->set_name("Cauldron");
	add_toon_mesh(this, make_torus_mesh(0.27f, 0.32f, 20, 4), shader, IRON_LIGHT, Vector3(0, 0.45f, 0), Vector3(), Vector3(1, 1, 1), 0.40f)->set_name("Rim");

	Ref<StandardMaterial3D> stew;
	stew.instantiate();
	stew->set_albedo(Color(0.86f, 0.45f, 0.18f));
	stew->set_feature(BaseMaterial3D::FEATURE_EMISSION, true);
	stew->set_emission(Color(0.85f, 0.38f, 0.12f));
	stew->set_emission_energy_multiplier(0.55f);
	const Ref<CylinderMesh> surface = make_cylinder_mesh(0.27f, 0.27f, 0.015f, 20, 1);
	surface->set_material(stew);
	soup = memnew(MeshInstance3D);
	soup->set_name("Soup");
	soup->set_mesh(surface);
	soup->set_position(Vector3(0, 0.44f, 0));
	add_child(soup);

	add_toon_mesh(this, make_torus_mesh(0.28f, 0.30f, 16, 4), shader, IRON_LIGHT, Vector3(0, 0.46f, 0), Vector3(static_cast<float>(Math_PI) / 2.0f, 0, 0), Vector3(1.15f, 1, 1.15f), 0.30f)->set_name("Handle");

	const Ref<SphereMesh> wisp = make_sphere_mesh(0.07f, 0.14f, 7, 4);
	wisp->set_material(make_fade_material(Color(0.92f, 0.90f, 0.86f, 0.08f)));
	steam = stew_pot_add_emitter(this, "Steam", 1.4, wisp, 18.0f, Vector3(0.04f, 0.22f, 0.02f), 0.18f, 0.38f, 0.6f, 1.15f, 0.16f, Vector3(0, 0.5f, 0));
	Ref<StandardMaterial3D> glow = make_fade_material(Color(1.0f, 0.72f, 0.30f, 0.9f));
	// With blending off the bubbles are drawn solid, and the colour's 0.9 alpha has no effect.
	glow->set_transparency(BaseMaterial3D::TRANSPARENCY_DISABLED);
	const Ref<SphereMesh> bubble = make_sphere_mesh(0.022f, 0.044f, 6, 4);
	bubble->set_material(glow);
	bubbles = stew_pot_add_emitter(this, "Bubbles", 0.55, bubble, 25.0f, Vector3(0, 0.15f, 0), 0.05f, 0.18f, 0.5f, 1.2f, 0.22f, Vector3(0, 0.44f, 0));
}

void StewPot::interact(const Vector3 &p_player_pos) {
	(void)p_player_pos;
	// Set, not added to: a press with 1.0 s left brings it back to 2.6 s, not 3.6 s.
	stir_time = STIR_TIME;
	if (steam) {
		steam->restart();
	}
	if (bubbles) {
		bubbles->restart();
	}
	if (stir_voice) {
		stir_voice->set_global_position(get_global_position() + Vector3(0, 0.4f, 0));
		// The remainder is 0 to 99, so the pitch lies between 0.95 and about 1.1.
		stir_voice->set_pitch_scale(0.95f + 0.0015f * static_cast<float>(std::rand() % 100));
		stir_voice->set_volume_db(-14.0f);
		stir_voice->play(0.0f);
	}
	call_if_present(find_sibling<Node>(this, "GameDirector"), "on_stew_stirred");
	flash_hint(this, String::utf8("汤搅匀了 · 热气一下涌起来"), 2.8f, Lookup::SIBLING);
}

void StewPot::step(float p_delta) {
	if (stir_time > 0.0f) {
		stir_time = std::fmax(0.0f, stir_time - p_delta);
	}
	const bool stirring = stir_time > 0.0f;
	if (soup) {
		// Scaled by the frame time, so the speed doesn't depend on the frame rate: a full 2.6 s
		// stir at 3.2 rad/s comes to about 8.3 rad, a turn and a third.
		soup->set_rotation(Vector3(0, soup->get_rotation().y + (stirring ? 3.2f : 0.35f) * p_delta, 0));
	}
	if (bubbles) {
		bubbles->set_emitting(true);
		bubbles->set_speed_scale(stirring ? 2.2 : 1.0);
	}
}

} // namespace godot
