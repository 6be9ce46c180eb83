/*
 * Builds two wooden perches at fixed spots with an owl on each, and animates the owls frame by
 * frame. Entering the tree starts the hoot synthesis, and READY collects the clip, looks up the
 * terrain, player and sky, and builds the perches. After that, step decides from the night factor
 * and the weather whether the owls are out, and step_owl moves the ones that are. Both owls share
 * one voice, one random generator and one elapsed clock, while their timers and head angle are
 * their own.
 */
#include "entities/owl_perch.h"

#include "kit/clips.h"
#include "kit/editor.h"
#include "kit/lookup.h"
#include "kit/mesh.h"
#include "kit/random.h"
#include "world/sky_cycle.h"
#include "world/terrain_builder.h"
#include "world/terrain_placement.h"

#include <godot_cpp/core/math.hpp>

#include <cmath>

namespace godot {

namespace {

const Color DARK_WOOD(0.34f, 0.23f, 0.13f);
const Color PLUMAGE(0.44f, 0.31f, 0.19f);
// Used as the player's position when there is none. The depth of 999 m puts it far beyond
// HEARING_DISTANCE, so no hoot is played.
const Vector3 OWL_PERCH_NO_PLAYER(0, -999, 0);
constexpr float OWL_PERCH_NOTE_LENGTH = 0.46f;
constexpr float OWL_PERCH_SECOND_NOTE = 0.62f;

struct PerchPlace {
	float x, z;
	int seed;
};
const PerchPlace PERCHES[2] = { { -17.2f, -12.6f, 300 }, { 7.8f, -13.8f, 397 } };

} // namespace

void OwlPerch::_bind_methods() {
	ClassDB::bind_method(D_METHOD("get_owl_count"), &OwlPerch::get_owl_count);
	ClassDB::bind_method(D_METHOD("get_visible_count"), &OwlPerch::get_visible_count);
	ClassDB::bind_method(D_METHOD("get_hoot_ready"), &OwlPerch::get_hoot_ready);
}

// Counts by the owl node's own visibility flag, which step switches; an owl whose node is gone
// counts as not visible.
int OwlPerch::get_visible_count() const {
	int count = 0;
	for (const Owl &owl : owls) {
		const Node3D *node = owl.node.get();
		count += node && node->is_visible() ? 1 : 0;
	}
	return count;
}

// Makes two equal notes, the first from 0 to 0.46 s and the second from 0.62 to 1.08 s. Frames in
// the gap and after the second note fall through the loop and return silence.
ClipSamples OwlPerch::synth_hoot() {
	return synth_samples(HOOT_FRAMES, [](int64_t p_frame) {
		const float t = clip_time(p_frame);
		for (float start : { 0.0f, OWL_PERCH_SECOND_NOTE }) {
			const float tau = t - start;
			if (tau >= 0.0f && tau <= OWL_PERCH_NOTE_LENGTH) {
				// f slides from 345 at the note's start to 323 at its end, with a wobble of up to
				// 4 either way, five times a second.
				const float f = 345.0f - 22.0f * tau / OWL_PERCH_NOTE_LENGTH + 4.0f * std::sin(10.0f * static_cast<float>(Math_PI) * tau);
				const float w = static_cast<float>(Math_TAU) * f;
				// The envelope rises over the first 0.06 s and falls over the last 0.18 s, so a
				// note starts and ends at zero without a click. At tau 0.37 it is 0.09 / 0.18 =
				// 0.5.
				const float e = std::fmin(1.0f, tau / 0.06f) * std::fmin(1.0f, (OWL_PERCH_NOTE_LENGTH - tau) / 0.18f);
				return sample_scaled_clamp((std::sin(w * tau) + 0.32f * std::sin(2.0f * w * tau)) * e * 0.42f, 13000.0f);
			}
		}
		return int16_t(0);
	});
}

Ref<AudioStreamWAV> OwlPerch::make_hoot() {
	return make_clip_stream(synth_hoot(), false);
}

void OwlPerch::_notification(int p_what) {
	switch (p_what) {
		case NOTIFICATION_ENTER_TREE: {
			if (builds_on_entering(this)) {
				hoot_job.start(&OwlPerch::synth_hoot);
			}
		} break;
		case NOTIFICATION_READY: {
			if (in_editor()) {
				return;
			}
			terrain.set(find_terrain(this, Lookup::SIBLING, true));
			player.set(find_sibling<Node3D>(this, "Player"));
			sky.set(find_sibling<SkyCycle>(this, "SkyCycle"));
			hoot_stream = take_clip_stream(hoot_job, &OwlPerch::synth_hoot, false);
			voice = add_voice(this, "OwlVoice", hoot_stream, -14.0f, 32.0f);
			owls.clear();
			for (int i = 0; i < 2; i++) {
				build_perch(PERCHES[i].x, PERCHES[i].z, PERCHES[i].seed, i);
			}
			set_process(true);
		} break;
		case NOTIFICATION_PROCESS: {
			step(static_cast<float>(get_process_delta_time()));
		} break;
		default:
			break;
	}
}

void OwlPerch::build_perch(float p_x, float p_z, int p_seed, int p_index) {
	const TerrainBuilder *ground = terrain.get();
	// Without a terrain the perch stands at height 0.
	const Vector3 g(p_x, ground ? ground->height_at(p_x, p_z) : 0.0f, p_z);
	const Ref<Shader> shader = load_toon_shader();

	add_toon_box(this, shader, Vector3(0.14f, 1.65f, 0.14f), g + Vector3(0, 0.82f, 0), DARK_WOOD);
	add_toon_box(this, shader, Vector3(0.62f, 0.09f, 0.12f), g + Vector3(0, 1.63f, 0), Color(0.48f, 0.34f, 0.2f));
	add_toon_box(this, shader, Vector3(0.1f, 0.22f, 0.1f), g + Vector3(-0.24f, 1.48f, 0), DARK_WOOD);
	add_toon_box(this, shader, Vector3(0.1f, 0.22f, 0.1f), g + Vector3(0.24f, 1.48f, 0), DARK_WOOD);

	Owl owl;
	owl.position = g + Vector3(0, 1.67f, 0);
	// The seeds keep the two owls out of step. Seed 300 gives a first blink after 3.0 s, a first
	// hoot after 5.0 s and phase 0; seed 397 gives 3.85 s, 8.7 s and 5.82.
	owl.blink_timer = 2.0f + 0.05f * static_cast<float>(p_seed % 40);
	owl.hoot_timer = 5.0f + 0.1f * static_cast<float>(p_seed % 60);
	owl.phase = 0.06f * static_cast<float>(p_seed % 100);

	Node3D *node = memnew(Node3D);
	node->set_name(String("Owl") + String::num_int64(p_index));
	add_child(node);
	// A global position needs the node inside the tree, so this comes after add_child.
	node->set_global_position(owl.position);
	node->set_rotation(Vector3(0, 0.01f * static_cast<float>(p_seed % 628), 0));
	// Stays hidden until step_owl first runs for it, so no owl shows by day before the sky has
	// been asked.
	node->hide();

	add_toon_mesh(node, make_sphere_mesh(0.24f, 0.48f, 14, 8), shader, PLUMAGE, Vector3(0, 0.25f, 0), Vector3(), Vector3(0.92f, 1.18f, 0.88f), 0.4f);
	add_toon_sphere(node, shader, Vector3(0, 0.21f, 0.13f), Color(0.86f, 0.76f, 0.58f), 0.15f);
	for (float side : { -1.0f, 1.0f }) {
		add_toon_mesh(node, make_sphere_mesh(0.11f, 0.22f, 10, 6), shader, Color(0.62f, 0.48f, 0.31f), Vector3(0.18f * side, 0.26f, 0.02f), Vector3(), Vector3(0.75f, 1.5f, 0.8f));
	}

	Node3D *head = memnew(Node3D);
	head->set_name("Head");
	head->set_position(Vector3(0, 0.55f, 0.02f));
	node->add_child(head);
	add_toon_sphere(head, shader, Vector3(), PLUMAGE, 0.18f);
	for (float side : { -1.0f, 1.0f }) {
		add_toon_mesh(head, make_cylinder_mesh(0.0f, 0.045f, 0.12f, 6, 1), shader, PLUMAGE, Vector3(0.1f * side, 0.16f, 0), Vector3(0, 0, -0.26f * side), Vector3(1, 1, 1), 0.3f);
	}
	// A cylinder's axis is y; a quarter turn about x lays it along z, the way the owl faces.
	const Vector3 facing_front(static_cast<float>(Math_PI) / 2.0f, 0, 0);
	MeshInstance3D *eyes[2] = {};
	for (int side = 0; side < 2; side++) {
		const float x = side == 0 ? -0.075f : 0.075f;
		eyes[side] = add_toon_mesh(head, make_cylinder_mesh(0.062f, 0.062f, 0.02f, 12, 1), shader, Color(0.96f, 0.78f, 0.2f), Vector3(x, 0.035f, 0.155f), facing_front, Vector3(1, 1, 1), 0.1f);
		add_toon_sphere(head, shader, Vector3(x, 0.035f, 0.172f), Color(0.08f, 0.06f, 0.045f), 0.026f);
	}
	add_toon_mesh(head, make_cylinder_mesh(0.0f, 0.035f, 0.09f, 5, 1), shader, Color(0.72f, 0.55f, 0.22f), Vector3(0, -0.015f, 0.19f), facing_front, Vector3(1, 1, 1), 0.2f);

	owl.node.set(node);
	owl.head.set(head);
	owl.left_eye.set(eyes[0]);
	owl.right_eye.set(eyes[1]);
	owls.push_back(owl);
}

void OwlPerch::step(float p_delta) {
	elapsed += p_delta;
	const SkyCycle *cycle = sky.get();
	// Without a sky the owls count as away. Their timers stand still meanwhile, because step_owl
	// is skipped, but elapsed runs on.
	const bool out = cycle && cycle->get_night_factor() > 0.52f && cycle->rain_amount < 0.25f && cycle->snow_amount < 0.25f;
	const Node3D *player_node = player.get();
	const Vector3 player_pos = player_node ? player_node->get_global_position() : OWL_PERCH_NO_PLAYER;

	for (Owl &owl : owls) {
		Node3D *node = owl.node.get();
		if (!node) {
			continue;
		}
		if (!out) {
			if (node->is_visible()) {
				node->hide();
			}
			continue;
		}
		step_owl(owl, node, player_pos, p_delta);
	}
}

void OwlPerch::step_owl(Owl &r_owl, Node3D *p_node, const Vector3 &p_player, float p_delta) {
	if (!p_node->is_visible()) {
		p_node->show();
	}
	const Vector3 at = p_node->get_global_position();

	if (Node3D *head = r_owl.head.get()) {
		const float dx = p_player.x - at.x;
		const float dz = p_player.z - at.z;
		const float reach_sq = dx * dx + dz * dz;
		float target = 0.0f;
		// The distance is horizontal only. Within 0.1 m of the owl's axis the bearing would swing
		// wildly, so the head returns to the front instead.
		if (std::sqrt(reach_sq) < WATCH_DISTANCE && reach_sq > 0.01f) {
			// Wrapping picks the shorter way round: with the owl at yaw 3.0 and the player at
			// bearing -3.0, the difference of -6.0 becomes about 0.28.
			const float bearing = Math::wrapf(std::atan2(dx, dz) - p_node->get_rotation().y, -static_cast<float>(Math_PI), static_cast<float>(Math_PI));
			target = Math::clamp(bearing, -HEAD_TURN_LIMIT, HEAD_TURN_LIMIT);
		}
		// The exponential makes the easing independent of the frame rate; at 60 frames per second
		// the head covers about 7 percent of the remaining angle per frame.
		r_owl.head_yaw += (1.0f - std::exp(-4.5f * p_delta)) * (target - r_owl.head_yaw);
		head->set_rotation(Vector3(0.05f * std::sin(0.7f * elapsed + r_owl.phase), r_owl.head_yaw, 0.04f * std::sin(0.5f * elapsed + r_owl.phase)));
	}

	r_owl.blink_timer -= p_delta;
	if (r_owl.blink_timer <= 0.0f) {
		r_owl.blink_timer = 3.2f + 0.008f * static_cast<float>(rand_mod(rng, 500));
		r_owl.blink_phase = 0.0f;
	}
	float eye = 1.0f;
	// A negative phase means no blink is running. A blink holds 0.12 until 0.09 s and 0.35 until
	// 0.18 s, then returns to 1.
	if (r_owl.blink_phase >= 0.0f) {
		r_owl.blink_phase += p_delta;
		if (r_owl.blink_phase < 0.09f) {
			eye = 0.12f;
		} else if (r_owl.blink_phase < 0.18f) {
			eye = 0.35f;
		} else {
			r_owl.blink_phase = -1.0f;
		}
	}
	for (MeshInstance3D *disc : { r_owl.left_eye.get(), r_owl.right_eye.get() }) {
		if (disc) {
			disc->set_scale(Vector3(1, eye, 1));
		}
	}

	r_owl.hoot_timer -= p_delta;
	if (r_owl.hoot_timer <= 0.0f) {
		if (voice && at.distance_to(p_player) < HEARING_DISTANCE) {
			// The one voice serves both owls, so it is moved to the hooting owl before playing.
			voice->set_global_position(at + Vector3(0, 1, 0));
			voice->set_pitch_scale(0.92f + 0.0016f * static_cast<float>(rand_mod(rng, 100)));
			voice->set_volume_db(-14.0f);
			voice->play();
		}
		// Set again even when the player was out of earshot, so missed hoots do not pile up. The
		// wait is 12 to about 21.9 s.
		r_owl.hoot_timer = 12.0f + 0.011f * static_cast<float>(rand_mod(rng, 900));
	}
}

} // namespace godot
