/*
 * Builds a hive out of toon meshes, flies bees round it and fades a synthesised buzz in and out.
 * Entering the tree starts the buzz job, ready builds the nodes and collects the clip, and each
 * process frame then runs step. There the weather and the hour from the sky decide whether the
 * bees are out, and that answer, with the player's distance, sets the volume. The bees and the
 * sound share hive_center, so it must be known before the first step.
 */
#include "entities/beehive.h"

#include "kit/clips.h"
#include "kit/easing.h"
#include "kit/editor.h"
#include "kit/mesh.h"
#include "kit/random.h"
#include "world/sky_cycle.h"
#include "world/terrain_placement.h"

#include <godot_cpp/classes/box_mesh.hpp>
#include <godot_cpp/classes/torus_mesh.hpp>

#include <cmath>

namespace godot {

namespace {

const Color WOOD(0.4f, 0.27f, 0.14f);
const Color STRAW(0.86f, 0.62f, 0.24f);
const Color BAND(0.62f, 0.42f, 0.14f);
const Color DARK(0.12f, 0.1f, 0.08f);
const Color BEE_YELLOW(0.94f, 0.75f, 0.2f);

// Used for the hive node and for hive_center alike, so that the bees circle the mesh and not the
// foot of the post.
const Vector3 HIVE_LIFT(0, 1.55f, 0);
// Volumes in decibels that step eases between.
constexpr float VOLUME_NEAR = -26.0f;
constexpr float VOLUME_AWAY = -60.0f;

// The part belongs to p_parent once added. The pointer is returned so that the caller can give it
// a material or keep a reference.
MeshInstance3D *add_part(Node *p_parent, const Ref<Mesh> &p_mesh, const Vector3 &p_position, const Vector3 &p_scale = Vector3(1, 1, 1)) {
	MeshInstance3D *part = memnew(MeshInstance3D);
	part->set_mesh(p_mesh);
	part->set_position(p_position);
	part->set_scale(p_scale);
	p_parent->add_child(part);
	return part;
}

} // namespace

void Beehive::_bind_methods() {
	ClassDB::bind_method(D_METHOD("get_bee_count"), &Beehive::get_bee_count);
	ClassDB::bind_method(D_METHOD("get_visible_bee_count"), &Beehive::get_visible_bee_count);
	ClassDB::bind_method(D_METHOD("get_buzz_ready"), &Beehive::get_buzz_ready);
	ClassDB::bind_method(D_METHOD("get_buzz_playing"), &Beehive::get_buzz_playing);
}

int Beehive::get_visible_bee_count() const {
	int count = 0;
	for (const Bee &bee : bees) {
		// A bee whose node is gone counts as not visible. is_visible reads the bee's own flag, so
		// hiding the whole hive does not change the count.
		const Node3D *node = bee.node.get();
		count += node && node->is_visible() ? 1 : 0;
	}
	return count;
}

// Static and free of instance state, so it can run as a job as well as directly from make_buzz.
ClipSamples Beehive::synth_buzz() {
	ClipSamples data = make_clip_samples(BUZZ_FRAMES);
	const float tau = static_cast<float>(Math_TAU);
	for (int64_t n = 0; n < BUZZ_FRAMES; n++) {
		const float t = clip_time(n);
		// A 185 Hz tone with its second and third harmonics. The swell moves between 0.1 and 1.0
		// nine times a second.
		const float tone = 0.5f * std::sin(tau * 185.0f * t) + 0.22f * std::sin(tau * 370.0f * t) + 0.1f * std::sin(tau * 555.0f * t);
		const float swell = 0.45f * std::sin(tau * 9.0f * t) + 0.55f;
		float envelope = 1.0f;
		// Fades in over the first 1800 frames and out over the last: frame 900 has 0.5 and the
		// final one 1/1800. The looping clip thus joins near silence and does not click.
		if (n <= 1799) {
			envelope = static_cast<float>(n) / 1800.0f;
		} else if (n > 64350) {
			envelope = static_cast<float>(BUZZ_FRAMES - n) / 1800.0f;
		}
		set_clip_sample(data, n, sample_scaled_clamp(envelope * tone * swell * 0.5f, 9000.0f));
	}
	return data;
}

Ref<AudioStreamWAV> Beehive::make_buzz() {
	return make_clip_stream(synth_buzz(), true);
}

void Beehive::_notification(int p_what) {
	switch (p_what) {
		case NOTIFICATION_ENTER_TREE: {
			if (builds_on_entering(this)) {
				// A node enters the tree before it is ready, so the samples can be under way while
				// the rest is set up.
				buzz_job.start(&Beehive::synth_buzz);
			}
		} break;
		case NOTIFICATION_READY: {
			if (in_editor()) {
				return;
			}
			settle_creature(this, sky, player, 0.01f);
			// Taken once, as a world position after settle_creature has run. Moving the hive later
			// does not move the bees' circle or the source of the sound.
			hive_center = get_global_position() + HIVE_LIFT;
			build_body();
			build_bees();
			buzz_stream = take_clip_stream(buzz_job, &Beehive::synth_buzz, true);
			buzz_player = add_voice(this, "BeeBuzz", buzz_stream, -40.0f, 18.0f);
			buzz_player->set_global_position(hive_center);
			set_process(true);
		} break;
		case NOTIFICATION_PROCESS: {
			step(static_cast<float>(get_process_delta_time()));
		} break;
		default:
			break;
	}
}

void Beehive::build_body() {
	const Ref<Shader> shader = load_toon_shader();
	add_toon_box(this, shader, Vector3(0.12f, 1.85f, 0.12f), Vector3(0, 0.92f, 0), WOOD);
	add_toon_box(this, shader, Vector3(0.32f, 0.06f, 0.32f), Vector3(0, 1.45f, 0), WOOD);

	Node3D *hive = memnew(Node3D);
	hive->set_name("Hive");
	hive->set_position(HIVE_LIFT);
	add_child(hive);
	add_toon_mesh(hive, make_sphere_mesh(0.34f, 0.68f, 14, 8), shader, STRAW, Vector3(), Vector3(), Vector3(1, 1.08f, 1), 0.4f);
	// The bands sit at heights -0.18, 0 and 0.18 about the hive's middle, each 0.015 wider than
	// the one below.
	for (int i = 0; i < 3; i++) {
		const float grow = 0.015f * static_cast<float>(i);
		const Ref<TorusMesh> band = make_torus_mesh(0.26f + grow, 0.30f + grow, 20, 4);
		add_toon_mesh(hive, band, shader, BAND, Vector3(0, 0.18f * static_cast<float>(i) - 0.18f, 0), Vector3(), Vector3(1, 1, 1), 0.2f);
	}
	add_toon_mesh(hive, make_sphere_mesh(0.055f, 0.11f, 16, 8), shader, DARK, Vector3(0, -0.02f, 0.33f));
}

void Beehive::build_bees() {
	const Ref<Shader> shader = load_toon_shader();
	const Ref<SphereMesh> body_mesh = make_sphere_mesh(0.02f, 0.04f, 6, 4);
	Ref<BoxMesh> wing_mesh;
	wing_mesh.instantiate();
	wing_mesh->set_size(Vector3(0.03f, 0.002f, 0.016f));

	for (int i = 0; i < BEE_COUNT; i++) {
		Bee bee;
		// Each bee takes four draws in this order from a generator with a fixed seed. Adding or
		// swapping a draw changes the flight of the bees that follow.
		bee.angle = static_cast<float>(rand_mod(rng, 628)) * 0.01f;
		bee.radius = 0.45f + static_cast<float>(rand_mod(rng, 100)) * 0.007f;
		bee.angular_speed = 1.8f + static_cast<float>(rand_mod(rng, 100)) * 0.012f;
		bee.height_offset = -0.25f + static_cast<float>(rand_mod(rng, 100)) * 0.006f;

		Node3D *node = memnew(Node3D);
		node->set_name(String("Bee") + String::num_int64(i));
		add_child(node);
		add_part(node, body_mesh, Vector3(), Vector3(1, 0.9f, 1.5f))->set_material_override(make_toon_material(shader, BEE_YELLOW, 0.3f));
		add_part(node, make_sphere_mesh(0.019f, 0.038f, 6, 3), Vector3(0, 0, -0.008f), Vector3(1, 0.9f, 0.45f))->set_material_override(make_toon_material(shader, DARK, 0.35f));
		bee.left_wing.set(add_part(node, wing_mesh, Vector3(-0.026f, 0.012f, 0)));
		bee.right_wing.set(add_part(node, wing_mesh, Vector3(0.026f, 0.012f, 0)));
		// Hidden until the first step has looked at the sky.
		node->hide();
		bee.node.set(node);
		bees.push_back(bee);
	}
}

void Beehive::step(float p_delta) {
	elapsed += p_delta;

	bool out = true;
	if (const SkyCycle *cycle = sky.get()) {
		// Rain and snow add up: 0.2 of each makes 0.4 and keeps the bees in. Without a sky they
		// are always out.
		out = cycle->get_night_factor() < 0.4f && cycle->rain_amount + cycle->snow_amount < 0.35f;
	}

	for (Bee &bee : bees) {
		Node3D *node = bee.node.get();
		if (!node) {
			continue;
		}
		// The angle stands still while a bee is in, so it comes out again where it left its
		// circle.
		if (!out) {
			node->hide();
			continue;
		}
		node->show();
		bee.angle += bee.angular_speed * p_delta;
		// A level circle with a bob of 0.08. Adding the angle to the bob's phase keeps the bees
		// from rising and falling together.
		node->set_global_position(hive_center + Vector3(std::cos(bee.angle) * bee.radius, bee.height_offset + 0.08f * std::sin(2.4f * elapsed + bee.angle), std::sin(bee.angle) * bee.radius));
		// Keeps the bee's +Z along its path: at angle 0 it moves towards +Z and needs no turn, a
		// quarter round it moves towards -X.
		node->set_rotation(Vector3(0, -bee.angle, 0));
		const float flap = 0.9f * std::sin(42.0f * elapsed + bee.angle);
		if (MeshInstance3D *wing = bee.left_wing.get()) {
			wing->set_rotation(Vector3(0, 0, flap));
		}
		if (MeshInstance3D *wing = bee.right_wing.get()) {
			wing->set_rotation(Vector3(0, 0, -flap));
		}
	}

	if (buzz_player) {
		const Node3D *listener = player.get();
		// With no player to measure from, the distance counts as near.
		const bool near = out && (!listener || listener->get_global_position().distance_to(hive_center) < HEARING_DISTANCE);
		const float target = near ? VOLUME_NEAR : VOLUME_AWAY;
		buzz_player->set_volume_db(ease_exp(buzz_player->get_volume_db(), target, 2.5f, p_delta));
		// Going away fades the buzz but does not stop it, so coming back raises a clip that is
		// still running.
		if (near && !buzz_player->is_playing()) {
			buzz_player->play();
		}
	}
}

} // namespace godot
