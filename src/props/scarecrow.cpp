/*
 * Builds a scarecrow whose hat the player can straighten or knock askew, sways it, and circles two
 * crows that caw. Entering the tree starts the caw's synthesis, ready builds the nodes and
 * collects the clip, and process notifications then drive process_frame(). interact() tilts the
 * hat and raises adjust_count, which sets the pitch and spacing of later caws. The crows come out
 * only while the sky allows it, or when no sky is found. In the editor ready stops early, so
 * nothing is built.
 */
#include "props/scarecrow.h"

#include "kit/clips.h"
#include "kit/editor.h"
#include "kit/lookup.h"
#include "kit/mesh.h"
#include "kit/random.h"
#include "world/sky_cycle.h"

#include <godot_cpp/classes/audio_stream_player3d.hpp>
#include <godot_cpp/classes/cpu_particles3d.hpp>

#include <algorithm>
#include <cmath>
#include <random>

namespace godot {

namespace {

const Color SCARECROW_WOOD(0.45f, 0.31f, 0.18f);
const Color SHIRT(0.42f, 0.52f, 0.58f);
const Color SCARECROW_STRAW(0.86f, 0.72f, 0.36f);
const Color CROW(0.10f, 0.10f, 0.12f);
const Color SCARECROW_WING(0.13f, 0.13f, 0.15f);
const Color SCARECROW_EYE(0.12f, 0.10f, 0.09f);

constexpr float SCARECROW_PI_APPROX = 3.14159f;

} // namespace

void Scarecrow::_bind_methods() {
	bind_interactable_operations<Scarecrow>();
	ClassDB::bind_method(D_METHOD("get_adjust_count"), &Scarecrow::get_adjust_count);
	ClassDB::bind_method(D_METHOD("get_crows_visible"), &Scarecrow::get_crows_visible);
	ClassDB::bind_method(D_METHOD("get_hat_tilt"), &Scarecrow::get_hat_tilt);
	ClassDB::bind_method(D_METHOD("get_crow_angle"), &Scarecrow::get_crow_angle);
}

String Scarecrow::get_prompt() const {
	return String::utf8("按 E 把草帽扶正");
}

Vector3 Scarecrow::get_interact_pos() const {
	// The offset is added in world space, so the point stays 1.4 straight up even if the scarecrow
	// is rotated. The node has to be inside the tree.
	return get_global_position() + Vector3(0, 1.4f, 0);
}

float Scarecrow::get_hat_tilt() const {
	return hat ? hat->get_rotation().x : 0.0f;
}

// Spreads the pauses over 5.000 to 7.999 s without a random generator, so a given count has a
// fixed pause: count 0 leaves 13 and gives 5.013 s, count 1 leaves 7932 % 3000 = 1932 and gives
// 6.932 s. Negative counts are treated as 0.
float Scarecrow::caw_interval_for(int p_adjust_count) {
	// In 64 bits the product cannot overflow for any count, so the remainder is the formula's own.
	const uint64_t count = static_cast<uint64_t>(std::max(p_adjust_count, 0));
	const uint64_t step = (7919u * count + 13u) % 3000u;
	return 5.0f + static_cast<float>(step) / 1000.0f;
}

float Scarecrow::caw_pitch_for(int p_adjust_count) {
	// Cycles through five pitches from 0.92 to 1.04: a count of 7 leaves 2 and gives 0.98.
	return 0.92f + 0.03f * static_cast<float>(std::max(p_adjust_count, 0) % 5);
}

ClipSamples Scarecrow::synth_caw() {
	std::mt19937 rng(CAW_SEED);
	float phase = 0.0f;
	const float tau = static_cast<float>(Math_TAU);
	return synth_samples(CAW_FRAMES, [&rng, &phase, tau](int64_t p_frame) {
		const float t = clip_time(p_frame);
		const float u = rand_unit(rng);
		// Summing the phase frame by frame lets the pitch glide from 760 Hz to 500 Hz at 0.42 s
		// without jumps. Frames have to be made in order, as phase and rng carry over.
		phase += tau * (760.0f - 260.0f * t / 0.42f) / static_cast<float>(CLIP_MIX_RATE);
		const float envelope = std::clamp(t / 0.015f, 0.0f, 1.0f) * std::exp(-6.5f * t);
		const float square = std::sin(phase) > 0.0f ? 0.55f : -0.55f;
		// The parts peak at 0.25 + 0.55 + 0.125 = 0.925, which 0.6 brings down to about 0.56.
		const float value = (0.25f * std::sin(2.02f * phase) + square + 0.25f * (u - 0.5f)) * envelope * 0.6f;
		return sample_unit_clamp(value, 30000.0f);
	});
}

Ref<AudioStreamWAV> Scarecrow::make_caw_sound() {
	return make_clip_stream(synth_caw(), false);
}

void Scarecrow::_notification(int p_what) {
	switch (p_what) {
		case NOTIFICATION_ENTER_TREE: {
			if (builds_on_entering(this)) {
				// The tree is entered before ready, so the job has a head start before build()
				// asks for the clip.
				caw_job.start(&Scarecrow::synth_caw);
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
			process_frame(static_cast<float>(get_process_delta_time()));
		} break;
		default:
			break;
	}
}

void Scarecrow::build() {
	const Ref<Shader> shader = load_toon_shader();

	add_toon_box(this, shader, Vector3(0.1f, 1.95f, 0.1f), Vector3(0, 0.97f, 0), SCARECROW_WOOD);
	add_toon_box(this, shader, Vector3(1.28f, 0.1f, 0.1f), Vector3(0, 1.36f, 0), SCARECROW_WOOD);
	add_toon_box(this, shader, Vector3(0.22f, 0.06f, 0.22f), Vector3(0, 0.04f, 0), Color(0.38f, 0.32f, 0.25f));

	// Pivot at waist height for the sway. Body, head, sleeves and hat hang under it and lean
	// together, while the post and crossbar stay still.
	upper = memnew(Node3D);
	upper->set_name("Upper");
	upper->set_position(Vector3(0, 0.92f, 0));
	add_child(upper);
	add_toon_box(upper, shader, Vector3(0.56f, 0.58f, 0.26f), Vector3(0, 0.3f, 0), SHIRT);
	add_toon_box(upper, shader, Vector3(0.58f, 0.06f, 0.28f), Vector3(0, 0.02f, 0), Color(0.60f, 0.46f, 0.24f));
	add_toon_box(upper, shader, Vector3(0.14f, 0.14f, 0.02f), Vector3(-0.12f, 0.36f, 0.135f), Color(0.62f, 0.34f, 0.24f));
	add_toon_box(upper, shader, Vector3(0.1f, 0.1f, 0.02f), Vector3(0.14f, 0.18f, 0.135f), Color(0.36f, 0.44f, 0.30f));
	for (int side = 0; side < 2; side++) {
		// Left (-x) first, then right.
		const float sx = side == 0 ? -1.0f : 1.0f;
		add_toon_box(upper, shader, Vector3(0.18f, 0.1f, 0.16f), Vector3(0.56f * sx, 0.36f, 0), SHIRT);
		sleeve_ends[side] = add_toon_box(upper, shader, Vector3(0.34f, 0.2f, 0.16f), Vector3(0.68f * sx, 0.22f, 0), SHIRT);
		for (int i = 0; i < 3; i++) {
			const float fi = static_cast<float>(i);
			// sx mirrors both position and tilt, so the straws splay alike on both sides.
			add_toon_box(upper, shader, Vector3(0.03f, 0.22f, 0.012f), Vector3(0.86f * sx, 0.12f - 0.03f * fi, 0.02f * (fi - 1.0f)), SCARECROW_STRAW, Vector3(0, 0, sx * (0.45f + 0.12f * fi)));
		}
	}
	add_toon_sphere(upper, shader, Vector3(0, 0.76f, 0), SCARECROW_STRAW, 0.17f)->set_scale(Vector3(1, 1.05f, 0.95f));
	add_toon_sphere(upper, shader, Vector3(-0.065f, 0.8f, 0.145f), SCARECROW_EYE, 0.022f);
	add_toon_sphere(upper, shader, Vector3(0.065f, 0.8f, 0.145f), SCARECROW_EYE, 0.022f);
	add_toon_box(upper, shader, Vector3(0.11f, 0.016f, 0.02f), Vector3(0, 0.71f, 0.15f), Color(0.30f, 0.20f, 0.14f));

	hat = memnew(Node3D);
	hat->set_name("Hat");
	hat->set_position(Vector3(0, 0.9f, 0));
	// Starts above the 0.05 that interact() tests, so the first use straightens the hat.
	hat->set_rotation(Vector3(0.22f, 0, 0));
	upper->add_child(hat);
	add_toon_mesh(hat, make_cylinder_mesh(0.3f, 0.3f, 0.025f, 14, 1), shader, SCARECROW_STRAW, Vector3(), Vector3(), Vector3(1, 1, 1), 0.2f);
	add_toon_mesh(hat, make_cylinder_mesh(0.13f, 0.19f, 0.2f, 12, 1), shader, Color(0.80f, 0.66f, 0.32f), Vector3(0, 0.11f, 0), Vector3(), Vector3(1, 1, 1), 0.2f);

	Ref<StandardMaterial3D> chaff;
	chaff.instantiate();
	chaff->set_shading_mode(BaseMaterial3D::SHADING_MODE_UNSHADED);
	chaff->set_albedo(Color(0.88f, 0.74f, 0.38f, 1.0f));
	chaff->set_flag(BaseMaterial3D::FLAG_DISABLE_FOG, true);
	const Ref<BoxMesh> bit = make_box_mesh(Vector3(0.02f, 0.006f, 0.055f));
	bit->set_material(chaff);
	straw_bits = memnew(CPUParticles3D);
	straw_bits->set_name("StrawBits");
	straw_bits->set_amount(14);
	straw_bits->set_lifetime(4.0);
	straw_bits->set_mesh(bit);
	straw_bits->set_emission_shape(CPUParticles3D::EMISSION_SHAPE_BOX);
	straw_bits->set_emission_box_extents(Vector3(0.45f, 0.2f, 0.3f));
	straw_bits->set_direction(Vector3(0, 1, 0));
	straw_bits->set_spread(70.0f);
	straw_bits->set_param_min(CPUParticles3D::PARAM_INITIAL_LINEAR_VELOCITY, 0.02f);
	straw_bits->set_param_max(CPUParticles3D::PARAM_INITIAL_LINEAR_VELOCITY, 0.1f);
	straw_bits->set_param_min(CPUParticles3D::PARAM_ANGULAR_VELOCITY, -90.0f);
	straw_bits->set_param_max(CPUParticles3D::PARAM_ANGULAR_VELOCITY, 90.0f);
	// The sideways pull outweighs the fall: over a 4 s life it carries a bit 0.5 * 0.12 * 16 =
	// 0.96 along x but only 0.4 down.
	straw_bits->set_gravity(Vector3(0.12f, -0.05f, 0.05f));
	straw_bits->set_position(Vector3(0, 0.15f, 0));
	straw_bits->set_cast_shadows_setting(GeometryInstance3D::SHADOW_CASTING_SETTING_OFF);
	add_child(straw_bits);

	for (int i = 0; i < 2; i++) {
		crows[i] = add_crow(shader, i);
	}

	caw_stream = take_clip_stream(caw_job, &Scarecrow::synth_caw, false);
	caw_player = add_voice(this, "CawVoice", caw_stream, -9.0f, 26.0f);
}

// p_index also picks the row of crow_wings that process_frame() flaps. The starting position lasts
// only until that method puts the crow on its circle.
Node3D *Scarecrow::add_crow(const Ref<Shader> &p_shader, int p_index) {
	Node3D *crow = memnew(Node3D);
	crow->set_name(String("Crow") + String::num_int64(p_index));
	crow->set_scale(Vector3(1.6f, 1.6f, 1.6f));
	crow->set_position(Vector3(-2.1f, 2.45f, 0));
	add_child(crow);
	add_toon_box(crow, p_shader, Vector3(0.09f, 0.07f, 0.22f), Vector3(), CROW);
	add_toon_sphere(crow, p_shader, Vector3(0, 0.03f, 0.12f), CROW, 0.05f);
	add_toon_box(crow, p_shader, Vector3(0.03f, 0.02f, 0.06f), Vector3(0, 0.02f, 0.18f), Color(0.72f, 0.48f, 0.16f));
	add_toon_box(crow, p_shader, Vector3(0.08f, 0.02f, 0.12f), Vector3(0, 0, -0.15f), CROW);
	crow_wings[p_index][0] = add_toon_box(crow, p_shader, Vector3(0.22f, 0.015f, 0.1f), Vector3(-0.14f, 0.01f, 0), SCARECROW_WING);
	crow_wings[p_index][1] = add_toon_box(crow, p_shader, Vector3(0.22f, 0.015f, 0.1f), Vector3(0.14f, 0.01f, 0), SCARECROW_WING);
	return crow;
}

void Scarecrow::process_frame(float p_delta) {
	anim_time += p_delta;
	const float t = anim_time;
	const SkyCycle *cycle = keep_neighbour(sky, this, "SkyCycle", Lookup::FROM_ROOT);
	if (upper) {
		upper->set_rotation(Vector3(0, 0, 0.025f * std::sin(0.85f * t) + 0.008f * std::sin(2.1f * t)));
	}
	for (int i = 0; i < 2; i++) {
		const float fi = static_cast<float>(i);
		if (sleeve_ends[i]) {
			sleeve_ends[i]->set_rotation(Vector3(0.35f * std::sin(2.3f * t + 1.7f * fi), 0, 0.2f * std::sin(1.8f * t + fi)));
		}
	}

	// Crows keep to fair daylight; without a sky they are always out.
	const bool out = !cycle || (cycle->time_of_day > 0.26f && cycle->time_of_day < 0.74f && cycle->snow_amount < 0.35f && cycle->rain_amount < 0.75f);
	if (out) {
		// Advances only while the crows are out, so they return where they left off. One circle
		// takes about 11.4 s.
		crow_angle += 0.55f * p_delta;
		crows_visible = 2;
	} else {
		crows_visible = 0;
	}
	for (int i = 0; i < 2; i++) {
		Node3D *crow = crows[i];
		if (!crow) {
			continue;
		}
		crow->set_visible(out);
		if (!out) {
			continue;
		}
		const float fi = static_cast<float>(i);
		// Half a turn between the crows keeps them on opposite sides of the post.
		const float a = SCARECROW_PI_APPROX * fi + crow_angle;
		const float r = 2.15f + 0.2f * std::sin(fi + 0.7f * t);
		const float y = 2.45f + 0.15f * std::sin(2.0f * fi + 1.3f * t);
		crow->set_position(Vector3(r * std::cos(a), y, r * std::sin(a)));
		crow->set_rotation(Vector3(0, 1.5708f - a, 0));
		// Ranges from -0.40 to 0.90. The two wings get opposite signs, so their tips rise and fall
		// together.
		const float w = 0.65f * std::sin(9.0f * t + 1.3f * fi) + 0.25f;
		if (crow_wings[i][0]) {
			crow_wings[i][0]->set_rotation(Vector3(0, 0, w));
		}
		if (crow_wings[i][1]) {
			crow_wings[i][1]->set_rotation(Vector3(0, 0, -w));
		}
	}

	// The wait also runs while the crows are away, so after a long absence they caw as soon as
	// they return.
	if (out && t - last_caw_time > caw_interval) {
		last_caw_time = t;
		// The pause is fixed at each caw, so adjusting the hat changes the spacing only from the
		// next caw on.
		caw_interval = caw_interval_for(adjust_count);
		if (caw_player && caw_stream.is_valid()) {
			caw_player->set_pitch_scale(caw_pitch_for(adjust_count));
			caw_player->play(0.0f);
		}
	}
}

void Scarecrow::interact(const Vector3 &p_player_pos) {
	(void)p_player_pos;
	if (!hat) {
		return;
	}
	// A tilt above 0.05 goes to upright, anything else to HAT_KNOCKED. That constant has to exceed
	// 0.05, or the hat could not be straightened again.
	hat->set_rotation(hat->get_rotation().x > 0.05f ? Vector3() : Vector3(HAT_KNOCKED, 0, 0));
	adjust_count++;
}

} // namespace godot
