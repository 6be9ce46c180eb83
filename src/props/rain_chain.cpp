/*
 * Builds a hanging chain of cups over a basin and drives it from the rain and snow of the sky. The
 * trickle sound is started as the node enters the tree and collected by build_chain at ready,
 * before processing is turned on. Each frame process_frame eases wet_level toward the rain; sway,
 * beads, colour and sound follow that level, not the raw rain, and it holds the frost back. Beads
 * reaching the bottom call start_ripple, and the same frame then ages and draws the ripples.
 */
#include "props/rain_chain.h"

#include "kit/clips.h"
#include "kit/easing.h"
#include "kit/editor.h"
#include "kit/lookup.h"
#include "kit/mesh.h"
#include "kit/random.h"
#include "world/sky_cycle.h"

#include <godot_cpp/classes/audio_stream_player3d.hpp>
#include <godot_cpp/classes/geometry_instance3d.hpp>
#include <godot_cpp/classes/multi_mesh_instance3d.hpp>
#include <godot_cpp/core/class_db.hpp>
#include <godot_cpp/core/math.hpp>
#include <godot_cpp/variant/transform3d.hpp>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace godot {

namespace {

// The dry end of the colour blend in process_frame, which repeats these three numbers; change both
// together.
const Color DRY_COPPER(0.55f, 0.34f, 0.18f);
constexpr float CUP_STEP = 0.24f;
// From the bead start at -0.13 this ends at -2.36, the centre of the tenth cup: -0.2 - 9 * 0.24.
constexpr float BEAD_DROP = 2.23f;

Ref<StandardMaterial3D> make_plain_material(const Color &p_albedo, float p_roughness) {
	Ref<StandardMaterial3D> material;
	material.instantiate();
	material->set_albedo(p_albedo);
	material->set_roughness(p_roughness);
	return material;
}

// One mesh drawn at many places: a multimesh of 3D transforms shown by one shadowless instance.
MultiMeshInstance3D *add_multimesh_layer(Node *p_parent, const char *p_name, const Ref<Mesh> &p_mesh, const std::vector<Transform3D> &p_transforms, Ref<MultiMesh> &r_multimesh) {
	// No material is set here, so the look comes from the one the caller has put on p_mesh.
	// r_multimesh hands the instances back for later moving or hiding.
	r_multimesh = make_transform_multimesh(p_mesh, static_cast<int32_t>(p_transforms.size()));
	for (size_t i = 0; i < p_transforms.size(); i++) {
		r_multimesh->set_instance_transform(static_cast<int32_t>(i), p_transforms[i]);
	}
	MultiMeshInstance3D *layer = add_multimesh_node(p_parent, p_name, r_multimesh);
	layer->set_cast_shadows_setting(GeometryInstance3D::SHADOW_CASTING_SETTING_OFF);
	return layer;
}

std::vector<Transform3D> column(int p_count, float p_top, float p_step, float p_turn = 0.0f) {
	std::vector<Transform3D> transforms;
	for (int i = 0; i < p_count; i++) {
		const float fi = static_cast<float>(i);
		transforms.push_back(Transform3D(Basis(Vector3(0, 1, 0), p_turn * fi), Vector3(0, p_top - p_step * fi, 0)));
	}
	return transforms;
}

// Where bead k runs at its phase: spiralling round the cups on its way down.
Vector3 bead_position(float p_phase, int p_k) {
	const float k = static_cast<float>(p_k);
	// 14 radians over a full run make about 2.2 turns, and 0.9 * k sets the beads apart in angle.
	// The radius swings between 0.040 and 0.064.
	const float theta = 14.0f * p_phase + 0.9f * k;
	const float r = 0.052f + 0.012f * std::sin(9.0f * p_phase + k);
	return Vector3(r * std::cos(theta), -0.13f - BEAD_DROP * p_phase, r * std::sin(theta));
}

} // namespace

void RainChain::_bind_methods() {
	ClassDB::bind_method(D_METHOD("get_cup_count"), &RainChain::get_cup_count);
	ClassDB::bind_method(D_METHOD("get_bead_visible"), &RainChain::get_bead_visible);
	ClassDB::bind_method(D_METHOD("get_wet_level"), &RainChain::get_wet_level);
	ClassDB::bind_method(D_METHOD("get_frost_level"), &RainChain::get_frost_level);
	ClassDB::bind_method(D_METHOD("get_sway_amp"), &RainChain::get_sway_amp);
	ClassDB::bind_method(D_METHOD("get_active_ripples"), &RainChain::get_active_ripples);
	ClassDB::bind_method(D_METHOD("get_trickle_playing"), &RainChain::get_trickle_playing);
}

void RainChain::_notification(int p_what) {
	switch (p_what) {
		case NOTIFICATION_ENTER_TREE: {
			// Entering the tree comes before ready, which gives the synthesis a head start on
			// build_chain.
			if (builds_on_entering(this)) {
				trickle_job.start(&RainChain::synth_trickle);
			}
		} break;
		case NOTIFICATION_READY: {
			if (in_editor()) {
				return;
			}
			build_chain();
			set_process(true);
		} break;
		case NOTIFICATION_PROCESS: {
			process_frame(static_cast<float>(get_process_delta_time()));
		} break;
		default:
			break;
	}
}

void RainChain::build_chain() {
	const Ref<Shader> shader = load_toon_shader();
	// The hanger, cups and links share this material, so one albedo write in process_frame
	// recolours them together.
	chain_mat = make_plain_material(DRY_COPPER, 0.42f);
	chain_mat->set_metallic(0.55f);

	chain_root = add_pivot(this, "ChainRoot", Vector3());
	add_toon_box(chain_root, shader, Vector3(0.1f, 0.025f, 0.1f), Vector3(), Color(0.3f, 0.24f, 0.17f));
	add_material_mesh(chain_root, make_cylinder_mesh(0.008f, 0.008f, 0.12f, 6, 1), chain_mat, Vector3(0, -0.06f, 0));

	const Ref<CylinderMesh> cup = make_cylinder_mesh(0.085f, 0.045f, 0.075f, 12, 1);
	cup->set_material(chain_mat);
	cups = add_multimesh_layer(chain_root, "Cups", cup, column(CUP_COUNT, -0.2f, CUP_STEP, 0.47f), cups_mm);
	const Ref<CylinderMesh> hole = make_cylinder_mesh(0.03f, 0.03f, 0.006f, 8, 1);
	hole->set_material(make_plain_material(Color(0.12f, 0.1f, 0.08f), 0.7f));
	cup_holes = add_multimesh_layer(chain_root, "CupHoles", hole, column(CUP_COUNT, -0.17f, CUP_STEP), cup_holes_mm);
	frost_mat = make_plain_material(Color(0.9f, 0.95f, 1.0f), 0.55f);
	const Ref<CylinderMesh> cap = make_cylinder_mesh(0.09f, 0.086f, 0.018f, 12, 1);
	cap->set_material(frost_mat);
	frost_caps = add_multimesh_layer(chain_root, "FrostCaps", cap, column(CUP_COUNT, -0.16f, CUP_STEP), frost_caps_mm);
	const Ref<CylinderMesh> link = make_cylinder_mesh(0.007f, 0.007f, 0.16f, 6, 1);
	link->set_material(chain_mat);
	// The first link spans -0.24 to -0.40, filling the gap between the first cup's base at -0.2375
	// and the second cup's top at -0.4025.
	links = add_multimesh_layer(chain_root, "Links", link, column(CUP_COUNT, -0.32f, CUP_STEP), links_mm);
	bead_mat = make_fade_material(Color(0.74f, 0.88f, 0.98f, 0.88f));
	const Ref<SphereMesh> bead = make_sphere_mesh(0.014f, 0.028f, 6, 3);
	bead->set_material(bead_mat);
	std::vector<Transform3D> bead_places;
	for (int k = 0; k < BEAD_COUNT; k++) {
		bead_places.push_back(Transform3D(Basis(), bead_position(static_cast<float>(k) / BEAD_COUNT, k)));
	}
	beads = add_multimesh_layer(chain_root, "Beads", bead, bead_places, beads_mm);

	// The basin and its water stay still under the swinging chain.
	add_material_mesh(this, make_cylinder_mesh(0.26f, 0.2f, 0.1f, 16, 1), make_plain_material(Color(0.52f, 0.5f, 0.45f), 0.88f), Vector3(0, -2.55f, 0));
	water_mat = make_glass_material(Color(0.3f, 0.44f, 0.5f, 0.62f), 0.16f);
	add_material_mesh(this, make_cylinder_mesh(0.225f, 0.225f, 0.01f, 16, 1), water_mat, Vector3(0, -2.495f, 0));
	// Ripples fade independently, so each needs its own material to carry its alpha.
	for (int i = 0; i < RIPPLE_COUNT; i++) {
		ripple_mats[i] = make_fade_material(Color(0.8f, 0.92f, 0.98f, 0.5f));
		ripples[i] = add_material_mesh(this, make_torus_mesh(0.155f, 0.175f, 20, 4), ripple_mats[i], Vector3(0, -2.487f, 0));
		ripples[i]->set_visible(false);
	}

	frost_caps_mm->set_visible_instance_count(0);
	beads_mm->set_visible_instance_count(0);
	for (int k = 0; k < BEAD_COUNT; k++) {
		bead_phase[k] = static_cast<float>(k) / BEAD_COUNT;
	}
	// An age of 1 means finished. Left at 0, all three ripples would play at the start without any
	// rain.
	for (float &age : ripple_age) {
		age = 1.0f;
	}

	trickle_stream = take_clip_stream(trickle_job, &RainChain::synth_trickle, true);
	// -34 dB is what the volume formula in process_frame gives at wet level 0.
	trickle_player = add_voice(this, "TrickleVoice", trickle_stream, -34.0f, 22.0f);
	trickle_player->set_unit_size(6.0f);
}

// Works from constants and locals alone, so a job can run it without touching the node. The draws
// come in a fixed order from a fixed seed; adding or moving one changes the sound.
ClipSamples RainChain::synth_trickle() {
	constexpr int DRIPS = 14;
	constexpr int DRIP_SAMPLES = 2000;
	constexpr int FADE_FROM = 86601;
	std::mt19937 rng(TRICKLE_SEED);
	struct Drip {
		int start;
		float pitch;
		float level;
	};
	Drip drips[DRIPS];
	for (Drip &drip : drips) {
		// The latest start leaves room for a whole drip: 86200 + 2000 = 88200, the clip length.
		drip.start = static_cast<int>(rand_unit(rng) * 86200.0f);
		drip.pitch = 1600.0f + 2100.0f * rand_unit(rng);
		drip.level = 0.1f + 0.14f * rand_unit(rng);
	}

	std::vector<float> samples(TRICKLE_SAMPLES);
	float l1 = 0.0f;
	float l2 = 0.0f;
	// Starting above zero keeps the gain division finite even for silence.
	float peak = 0.0001f;
	for (int n = 0; n < TRICKLE_SAMPLES; n++) {
		const float t = clip_time(n);
		const float w = rand_unit(rng) - 0.5f;
		// Two low-pass filters in a row soften white noise into a rush of water; the second,
		// slower one adds the deeper part.
		l1 += (w - l1) * 0.13f;
		l2 += (l1 - l2) * 0.05f;
		// Two slow swells of 0.47 and 1.13 Hz.
		const float swell = Math::clamp(0.55f + 0.28f * std::sin(0.8f + 2.953097f * t) + 0.17f * std::sin(2.1f + 7.0999994f * t), 0.15f, 1.0f);
		float s = (1.6f * l1 + 2.2f * l2) * swell;
		for (const Drip &drip : drips) {
			const int d = n - drip.start;
			if (d >= 0 && d < DRIP_SAMPLES) {
				const float u = clip_time(d);
				s += drip.level * std::sin(static_cast<float>(Math_TAU) * drip.pitch * u) * std::exp(-22.0f * u);
			}
		}
		samples[n] = s;
		peak = std::max(peak, std::fabs(s));
	}
	// Brings the loudest sample to 0.62 whatever the drips add up to, which is why the whole clip
	// is computed before it is written out.
	const float gain = 0.62f / peak;
	ClipSamples data = make_clip_samples(TRICKLE_SAMPLES);
	for (int n = 0; n < TRICKLE_SAMPLES; n++) {
		float v = samples[n] * gain;
		// The last samples fade out so the loop closes without a click.
		if (n >= FADE_FROM) {
			// Falls from 1599/1600 at sample 86601 to 1/1600 at sample 88199, so FADE_FROM must
			// move with the clip length.
			v *= static_cast<float>(TRICKLE_SAMPLES - n) / 1600.0f;
		}
		set_clip_sample(data, n, sample_scaled_clamp(v, 32000.0f));
	}
	return data;
}

Ref<AudioStreamWAV> RainChain::make_trickle_sound() {
	return make_clip_stream(synth_trickle(), true);
}

void RainChain::start_ripple() {
	// Slots are reused in turn, so a fourth ripple restarts the oldest even if it is still
	// spreading.
	ripple_age[next_ripple] = 0.0f;
	next_ripple = (next_ripple + 1) % RIPPLE_COUNT;
}

void RainChain::process_frame(float p_delta) {
	clock += p_delta;
	const SkyCycle *cycle = keep_neighbour(sky, this, "SkyCycle", Lookup::FROM_ROOT);
	const float rain = cycle ? Math::clamp(cycle->rain_amount, 0.0f, 1.0f) : 0.0f;
	// Snow counts from 0.2 up: 0.6 gives 0.5. A missing sky gives the same -0.25 as no snow,
	// clamped to 0 below.
	const float snow_term = cycle ? (cycle->snow_amount - 0.2f) / 0.8f : -0.25f;
	wet_level = ease_toward(wet_level, rain, 0.7f, p_delta);
	// Wetness holds frost back: a snow term of 0.5 on a half-wet chain aims at 0.25.
	frost_level = ease_toward(frost_level, (1.0f - wet_level) * Math::clamp(snow_term, 0.0f, 1.0f), 0.45f, p_delta);
	sway_amp = 0.055f * wet_level + 0.006f;
	if (chain_root) {
		chain_root->set_rotation(Vector3(0.55f * sway_amp * std::sin(0.9f * clock), 0, sway_amp * std::sin(0.63f * clock + 1.3f)));
	}

	// Wet 0.13 shows 2 beads, 0.5 shows 3 + 2 = 5, and 1.0 would give 9, cut to the 8 that exist.
	bead_visible = wet_level > 0.12f ? std::min(BEAD_COUNT, static_cast<int>(7.0f * wet_level) + 2) : 0;
	if (beads_mm.is_valid()) {
		beads_mm->set_visible_instance_count(bead_visible);
	}
	for (int k = 0; k < bead_visible; k++) {
		bead_phase[k] += (0.18f * wet_level + 0.22f) * p_delta;
		if (bead_phase[k] >= 1.0f) {
			// Subtracting 1 instead of resetting to 0 keeps the overshoot, so a bead loses no time
			// at the wrap.
			bead_phase[k] -= 1.0f;
			start_ripple();
		}
		if (beads_mm.is_valid()) {
			beads_mm->set_instance_transform(k, Transform3D(Basis(), bead_position(bead_phase[k], k)));
		}
	}

	active_ripples = 0;
	for (int i = 0; i < RIPPLE_COUNT; i++) {
		if (!ripples[i]) {
			continue;
		}
		if (ripple_age[i] >= 1.0f) {
			ripples[i]->set_visible(false);
			continue;
		}
		// A ripple lasts two thirds of a second. In the frame where its age reaches 1 it is drawn
		// with alpha 0 and not counted, and the next frame hides it.
		ripple_age[i] += 1.5f * p_delta;
		const float a = std::min(ripple_age[i], 1.0f);
		const float spread = 1.25f * a + 0.35f;
		ripples[i]->set_visible(true);
		ripples[i]->set_scale(Vector3(spread, 1, spread));
		if (ripple_mats[i].is_valid()) {
			Color colour = ripple_mats[i]->get_albedo();
			colour.a = 0.55f * (1.0f - a);
			ripple_mats[i]->set_albedo(colour);
		}
		if (ripple_age[i] < 1.0f) {
			active_ripples++;
		}
	}

	if (frost_caps_mm.is_valid()) {
		// On a dry chain this takes snow above about 0.456, from 0.2 + 0.32 * 0.8.
		frost_caps_mm->set_visible_instance_count(frost_level > 0.32f ? CUP_COUNT : 0);
	}
	// Rewritten only when the wetness has moved enough to show.
	if (chain_mat.is_valid() && std::fabs(wet_level - tinted_wet) > 0.004f) {
		tinted_wet = wet_level;
		const float w = wet_level;
		chain_mat->set_albedo(Color(0.55f - 0.21f * w, 0.34f - 0.13f * w, 0.18f - 0.06f * w, 1));
	}
	if (trickle_player && trickle_stream.is_valid()) {
		if (wet_level > 0.06f) {
			if (!trickle_player->is_playing()) {
				trickle_player->play(0.0f);
			}
			// Runs from about -32.7 dB at the 0.06 threshold to -13 dB when fully wet.
			trickle_player->set_volume_db(21.0f * wet_level - 34.0f);
		} else if (trickle_player->is_playing()) {
			trickle_player->stop();
		}
	}
}

bool RainChain::get_trickle_playing() const {
	// The player is null until build_chain has run, and in the editor it stays so.
	return trickle_player != nullptr && trickle_player->is_playing();
}

} // namespace godot
