/*
 * Takes a snow heap through three states held in built and building: heap, growing snowman,
 * finished snowman. interact() starts the growth or, once it is finished, answers with a puff of
 * powder and a crunch; process_frame() does the growing and drops back to nothing when the snow
 * runs out. All the meshes are made once in READY and afterwards just shown, hidden or scaled. The
 * crunch samples are requested on entering the tree and collected in READY, after the meshes are
 * built.
 */
#include "props/snowman.h"

#include "kit/clips.h"
#include "kit/editor.h"
#include "kit/lookup.h"
#include "kit/mesh.h"
#include "kit/random.h"
#include "world/sky_cycle.h"
#include "world/terrain_builder.h"
#include "world/terrain_placement.h"

#include <godot_cpp/classes/audio_stream_player3d.hpp>
#include <godot_cpp/classes/cpu_particles3d.hpp>

#include <algorithm>
#include <cmath>

namespace godot {

namespace {

const Color SNOWMAN_SNOW(0.94f, 0.96f, 0.98f);
const Color COAL(0.12f, 0.11f, 0.10f);
const Color CARROT(0.94f, 0.52f, 0.18f);
const Color STICK(0.42f, 0.29f, 0.16f);
const Color SCARF(0.78f, 0.22f, 0.20f);

// Radius and centre height per ball, bottom to top. The balls sink into each other: the lowest
// reaches up to 0.44 + 0.46 = 0.90, while the middle one starts at 1.02 - 0.33 = 0.69. Change the
// two tables together or gaps appear.
const float BALL_RADII[Snowman::BALL_COUNT] = { 0.46f, 0.33f, 0.25f };
const float BALL_HEIGHTS[Snowman::BALL_COUNT] = { 0.44f, 1.02f, 1.48f };

} // namespace

void Snowman::_bind_methods() {
	bind_interactable_operations<Snowman>();
	ClassDB::bind_method(D_METHOD("get_built"), &Snowman::get_built);
	ClassDB::bind_method(D_METHOD("get_building"), &Snowman::get_building);
	ClassDB::bind_method(D_METHOD("get_crunch_ready"), &Snowman::get_crunch_ready);
	ClassDB::bind_method(D_METHOD("get_puff_emitting"), &Snowman::get_puff_emitting);
}

String Snowman::get_prompt() const {
	return String::utf8(built ? "按 E 拍拍雪人" : "按 E 堆雪人");
}

Vector3 Snowman::get_interact_pos() const {
	return get_global_position() + Vector3(0, 0.7f, 0);
}

bool Snowman::get_puff_emitting() const {
	return puff != nullptr && puff->is_emitting();
}

ClipSamples Snowman::synth_crunch() {
	float low = 0.0f;
	return synth_samples(CRUNCH_FRAMES, [&low](int64_t p_frame) {
		const float w = lcg_index_noise(static_cast<uint32_t>(p_frame));
		// One-pole low-pass: low moves 22% of the way to the new noise value. It carries over from
		// frame to frame, so the result depends on the frames being computed in order.
		low += 0.22f * (w - low);
		const float t = clip_time(p_frame);
		// A 10 ms linear rise keeps the clip from starting with a click; the decay then halves the
		// level about every 0.1 s, as exp(-0.7) is about 0.5.
		const float envelope = std::fmin(t / 0.01f, 1.0f) * std::exp(-7.0f * t);
		const float v = 12000.0f * 0.6f * envelope * (w - 0.5f * low);
		return sample_scaled_clamp(v, 1.0f);
	});
}

Ref<AudioStreamWAV> Snowman::make_crunch_sound() {
	return make_clip_stream(synth_crunch(), false);
}

void Snowman::_notification(int p_what) {
	switch (p_what) {
		case NOTIFICATION_ENTER_TREE: {
			if (builds_on_entering(this)) {
				crunch_job.start(&Snowman::synth_crunch);
			}
		} break;
		case NOTIFICATION_READY: {
			if (in_editor()) {
				return;
			}
			if (get_parent()) {
				terrain.set(find_terrain(this, Lookup::SIBLING));
				// If no sky is found, has_snow() stays false, so the heap is hidden and interact()
				// does nothing.
				sky.set(find_neighbour<SkyCycle>(this, "SkyCycle", Lookup::SIBLING));
				snap_to_terrain(this, terrain.get(), 0.01f);
			}
			add_to_group("interactables");
			build();
			crunch_stream = take_clip_stream(crunch_job, &Snowman::synth_crunch, false);
			crunch_voice = add_voice(this, "SnowCrunch", crunch_stream, -14.0f, 16.0f);
			set_process(true);
		} break;
		case NOTIFICATION_PROCESS: {
			process_frame(static_cast<float>(get_process_delta_time()));
		} break;
		default:
			break;
	}
}

void Snowman::build() {
	const Ref<Shader> shader = load_toon_shader();

	pile = memnew(Node3D);
	pile->set_name("SnowPile");
	add_child(pile);
	add_toon_sphere(pile, shader, Vector3(0, 0.2f, 0), SNOWMAN_SNOW, 0.55f)->set_scale(Vector3(1.4f, 0.55f, 1.1f));
	add_toon_sphere(pile, shader, Vector3(0.55f, 0.15f, 0.4f), SNOWMAN_SNOW, 0.35f)->set_scale(Vector3(1, 0.6f, 1));

	body = memnew(Node3D);
	body->set_name("SnowmanBody");
	body->set_visible(false);
	add_child(body);
	for (int i = 0; i < BALL_COUNT; i++) {
		const float r = BALL_RADII[i];
		// The mesh has its final radius, so scale 1 is the finished ball; process_frame() drives
		// the scale up from here.
		MeshInstance3D *ball = add_toon_mesh(body, make_sphere_mesh(r, 2.0f * r, 12, 7), shader, SNOWMAN_SNOW, Vector3(0, BALL_HEIGHTS[i], 0), Vector3(), Vector3(0.001f, 0.001f, 0.001f), 0.45f);
		ball->set_name(String("Ball") + String::num_int64(i));
		ball->set_visible(false);
		balls[i] = ball;
	}
	add_toon_box(body, shader, Vector3(0.44f, 0.1f, 0.44f), Vector3(0, 1.26f, 0), SCARF);
	add_toon_box(body, shader, Vector3(0.12f, 0.3f, 0.05f), Vector3(0.18f, 1.1f, 0.18f), SCARF);

	face = memnew(Node3D);
	face->set_name("SnowmanFace");
	// The same height as the top ball's centre in BALL_HEIGHTS, so the offsets below are measured
	// from the middle of the head. The eyes at (0.08, 0.08, 0.22) lie 0.247 from it, right at the
	// 0.25 surface. Moving the top ball means moving this too.
	face->set_position(Vector3(0, 1.48f, 0));
	face->set_visible(false);
	body->add_child(face);
	// A zero top radius makes a cone, and the quarter turn about x points its tip along +z. It
	// spans z 0.19 to 0.45, so its base is hidden inside the head.
	add_toon_mesh(face, make_cylinder_mesh(0.0f, 0.045f, 0.26f, 6, 1), shader, CARROT, Vector3(0, 0, 0.32f), Vector3(static_cast<float>(Math_PI) / 2.0f, 0, 0), Vector3(1, 1, 1), 0.2f)->set_name("Nose");
	add_toon_sphere(face, shader, Vector3(-0.08f, 0.08f, 0.22f), COAL, 0.035f);
	add_toon_sphere(face, shader, Vector3(0.08f, 0.08f, 0.22f), COAL, 0.035f);
	for (int k = 0; k < 3; k++) {
		add_toon_sphere(face, shader, Vector3(0, -0.12f - 0.1f * static_cast<float>(k), 0.235f), COAL, 0.028f);
	}
	// Opposite rolls on the two sides make both arms slope down towards their outer ends.
	add_toon_box(body, shader, Vector3(0.55f, 0.035f, 0.035f), Vector3(-0.55f, 1.1f, 0), STICK, Vector3(0, 0, 0.35f));
	add_toon_box(body, shader, Vector3(0.55f, 0.035f, 0.035f), Vector3(0.55f, 1.1f, 0), STICK, Vector3(0, 0, -0.35f));

	Ref<StandardMaterial3D> powder;
	powder.instantiate();
	powder->set_shading_mode(BaseMaterial3D::SHADING_MODE_UNSHADED);
	powder->set_albedo(SNOWMAN_SNOW);
	const Ref<SphereMesh> flake = make_sphere_mesh(0.035f, 0.07f, 6, 4);
	flake->set_material(powder);
	puff = memnew(CPUParticles3D);
	puff->set_name("SnowPuff");
	puff->set_position(Vector3(0, 1.1f, 0));
	puff->set_amount(18);
	puff->set_lifetime(1.2);
	// One burst per restart(), with most flakes leaving near its start because of the high
	// explosiveness.
	puff->set_one_shot(true);
	puff->set_explosiveness_ratio(0.85f);
	puff->set_mesh(flake);
	puff->set_direction(Vector3(0, 1, 0));
	puff->set_spread(80.0f);
	puff->set_gravity(Vector3(0, -2.4f, 0));
	puff->set_param_min(CPUParticles3D::PARAM_INITIAL_LINEAR_VELOCITY, 0.5f);
	puff->set_param_max(CPUParticles3D::PARAM_INITIAL_LINEAR_VELOCITY, 1.2f);
	puff->set_emission_shape(CPUParticles3D::EMISSION_SHAPE_SPHERE);
	puff->set_emission_sphere_radius(0.35f);
	puff->set_emitting(false);
	add_child(puff);
}

bool Snowman::has_snow() const {
	const SkyCycle *cycle = sky.get();
	return cycle && cycle->snow_amount >= MIN_SNOW;
}

void Snowman::process_frame(float p_delta) {
	clock += p_delta;
	// Runs on each frame without enough snow, so an unfinished build is lost as well. The balls
	// and face keep their own visibility under the hidden body; the first frame of the next build
	// sets them again.
	if (!has_snow()) {
		build_time = 0.0f;
		built = false;
		building = false;
		if (pile) {
			pile->set_visible(false);
		}
		if (body) {
			body->set_visible(false);
		}
		return;
	}
	if (pile) {
		// This also brings the heap back by itself when snow returns after a melt.
		pile->set_visible(!built && !building);
	}
	if (!building) {
		return;
	}
	build_time += p_delta;
	const float progress = std::clamp(build_time / BUILD_TIME, 0.0f, 1.0f);
	if (body) {
		body->set_visible(true);
	}
	// Swells and shrinks the growing balls by up to 8%, a little under two times a second.
	const float wobble = 1.0f + 0.08f * std::sin(12.0f * clock);
	for (int i = 0; i < BALL_COUNT; i++) {
		// Ball i starts at progress 0.3 * i and takes 0.35 to grow, so the last one is full at
		// 0.95. At progress 0.5 the first is full, the second is at 0.2 / 0.35 = 0.57 and the
		// third has not begun.
		const float grown = std::clamp((progress - 0.3f * static_cast<float>(i)) / 0.35f, 0.0f, 1.0f);
		if (MeshInstance3D *ball = balls[i]) {
			ball->set_visible(grown > 0.01f);
			const float k = wobble * grown;
			ball->set_scale(Vector3(k, k, k));
		}
	}
	if (face) {
		face->set_visible(progress > 0.9f);
	}
	if (progress >= 1.0f) {
		built = true;
		building = false;
		// The last growing frame may have left the balls up to 8% off, so the wobble is cleared
		// here; later frames return before touching the scale.
		for (MeshInstance3D *ball : balls) {
			if (ball) {
				ball->set_scale(Vector3(1, 1, 1));
			}
		}
		if (face) {
			face->set_visible(true);
		}
	}
}

void Snowman::play_crunch() {
	if (crunch_voice) {
		crunch_voice->play(0.0f);
	}
}

void Snowman::interact(const Vector3 &p_player_pos) {
	(void)p_player_pos;
	if (!has_snow()) {
		return;
	}
	if (built) {
		if (puff) {
			puff->restart();
		}
		play_crunch();
		flash_hint(this, String::utf8("雪人朝你笑了笑 · 雪粉扑簌簌落下"), 2.8f, Lookup::SIBLING);
		return;
	}
	// Pressing again during the build neither restarts it nor plays another crunch.
	if (building) {
		return;
	}
	building = true;
	build_time = 0.0f;
	if (pile) {
		pile->set_visible(false);
	}
	play_crunch();
	flash_hint(this, String::utf8("开始堆雪人 · 滚啊滚，雪球越滚越大"), 3.0f, Lookup::SIBLING);
}

} // namespace godot
