/*
 * Keeps two squirrels hopping round their homes and sends them into hiding when the player comes
 * near. Each one is a small state machine driven by step: it idles until a timer runs out, hops to
 * the next of three fixed spots, and from either state can flee home, where it hides until the
 * player has moved off. Hops and flights share move, which plays a timed arc set up by start_hop
 * or start_flee and reports when it is over. The voice noise, hop times, waits and call pitch all
 * draw from one generator, so an extra draw anywhere shifts the later ones.
 */
#include "entities/squirrel_field.h"

#include "kit/clips.h"
#include "kit/editor.h"
#include "kit/lookup.h"
#include "kit/mesh.h"
#include "kit/random.h"
#include "world/footprint_manager.h"
#include "world/terrain_builder.h"
#include "world/terrain_placement.h"

#include <godot_cpp/classes/mesh_instance3d.hpp>

#include <cmath>

namespace godot {

namespace {

const Color SQUIRREL_FIELD_FUR(0.52f, 0.33f, 0.17f);
const Color LIGHT_FUR(0.72f, 0.51f, 0.30f);
const Color SQUIRREL_FIELD_DARK(0.30f, 0.18f, 0.09f);
const Color SQUIRREL_FIELD_CREAM(0.86f, 0.74f, 0.55f);
const Color SQUIRREL_FIELD_EYE(0.06f, 0.05f, 0.04f);
const Color NOSE(0.18f, 0.10f, 0.07f);

constexpr float STARTLE_DISTANCE = 5.5f;
// Larger than STARTLE_DISTANCE, so a squirrel that has just come out is not frightened straight
// back by a player standing still.
constexpr float COME_OUT_DISTANCE = 7.0f;
constexpr float SQUASH_FROM = 0.72f;

// Stands in for a missing player: so far below the ground that no squirrel is startled and a
// hidden one is free to come out.
const Vector3 SQUIRREL_FIELD_NO_PLAYER(0, -999, 0);

struct SquirrelPlace {
	Vector3 position;
	int id;
};
const SquirrelPlace SQUIRREL_FIELD_PLACES[2] = {
	{ Vector3(-2.6f, 0, -18.5f), 111 },
	{ Vector3(6.2f, 0, -16.0f), 222 },
};

// Gives the mesh no material of its own, so the caller has to override it or share a mesh that
// already has one.
MeshInstance3D *add_mesh(Node *p_parent, const Ref<Mesh> &p_mesh, const Vector3 &p_position) {
	MeshInstance3D *instance = memnew(MeshInstance3D);
	instance->set_mesh(p_mesh);
	instance->set_position(p_position);
	p_parent->add_child(instance);
	return instance;
}

Node3D *add_pivot(Node *p_parent, const Vector3 &p_position) {
	Node3D *pivot = memnew(Node3D);
	pivot->set_position(p_position);
	p_parent->add_child(pivot);
	return pivot;
}

} // namespace

void SquirrelField::_bind_methods() {
	ClassDB::bind_method(D_METHOD("get_squirrel_count"), &SquirrelField::get_squirrel_count);
	ClassDB::bind_method(D_METHOD("get_hidden_count"), &SquirrelField::get_hidden_count);
}

int SquirrelField::get_hidden_count() const {
	int hidden = 0;
	for (const Squirrel &squirrel : squirrels) {
		hidden += squirrel.state == STATE_HIDDEN ? 1 : 0;
	}
	return hidden;
}

void SquirrelField::_notification(int p_what) {
	switch (p_what) {
		case NOTIFICATION_READY: {
			if (in_editor()) {
				return;
			}
			// The terrain has to be found before make_squirrel runs, because the homes and spots
			// take their heights from it there.
			terrain.set(find_terrain(this, Lookup::SIBLING, true));
			player.set(find_sibling<Node3D>(this, "Player"));
			voice_stream = synth_voice();
			voice_player = add_voice(this, "SquirrelVoice", voice_stream, -14.0f, 30.0f);
			// Keeps a repeated ready notification from adding to the old list.
			squirrels.clear();
			for (int i = 0; i < 2; i++) {
				make_squirrel(i, SQUIRREL_FIELD_PLACES[i].position, SQUIRREL_FIELD_PLACES[i].id);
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

// Makes a chatter of three chirps, each 0.055 seconds long and higher than the one before. They
// start 0.095 seconds apart, so there is a gap of 0.04 seconds between them.
Ref<AudioStreamWAV> SquirrelField::synth_voice() {
	static const float STARTS[3] = { 0.0f, 0.095f, 0.19f };
	static const float PITCHES[3] = { 2850.0f, 3270.0f, 3690.0f };
	return make_synth_clip(CHATTER_FRAMES, [this](int64_t p_index) {
		const float t = clip_time(p_index);
		float sum = 0.0f;
		for (int k = 0; k < 3; k++) {
			const float tau = t - STARTS[k];
			if (tau >= 0.0f && tau <= 0.055f) {
				const float u = tau / 0.055f;
				// The first sine is an envelope that is zero at both ends of the chirp, which
				// avoids clicks. In the second, the frequency term climbs with u, so each chirp
				// sweeps upward.
				sum += 0.45f * std::sin(static_cast<float>(Math_PI) * u) * std::sin(static_cast<float>(Math_TAU) * (PITCHES[k] + 300.0f * u) * tau);
			}
		}
		// A faint noise of up to 0.01 either way lies under the whole clip, including the gaps.
		sum += (rand_unit(rng) - 0.5f) * 0.02f;
		return sample_scaled_clamp(sum, 12000.0f);
	});
}

// The id replaces random numbers here: the spots, first wait and sway phase are worked out from
// it, so each squirrel gets the same layout every time.
void SquirrelField::make_squirrel(int p_index, const Vector3 &p_position, int p_id) {
	const Ref<Shader> shader = load_toon_shader();
	const TerrainBuilder *ground = terrain.get();

	Squirrel squirrel;
	squirrel.home = p_position;
	if (ground) {
		// Without terrain the home keeps the height from the table.
		squirrel.home.y = ground->height_at(p_position.x, p_position.z) + 0.01f;
	}

	Node3D *root = memnew(Node3D);
	root->set_name(String("Squirrel") + String::num_int64(p_index));
	add_child(root);
	// The root must already be in the tree for a global position to apply.
	root->set_global_position(squirrel.home);

	add_toon_mesh(root, make_sphere_mesh(0.16f, 0.32f, 12, 8), shader, SQUIRREL_FIELD_FUR, Vector3(0, 0.18f, 0), Vector3(), Vector3(1, 0.82f, 1.5f), 0.45f);
	add_toon_sphere(root, shader, Vector3(0, 0.16f, 0.10f), SQUIRREL_FIELD_CREAM, 0.075f);

	// Head and tail hang on pivots, so step can turn each with all its parts by rotating one node.
	// The head lies toward positive Z, the way move turns the squirrel.
	Node3D *head = add_pivot(root, Vector3(0, 0.30f, 0.17f));
	add_toon_sphere(head, shader, Vector3(), SQUIRREL_FIELD_FUR, 0.105f);
	add_toon_sphere(head, shader, Vector3(0, -0.01f, 0.075f), SQUIRREL_FIELD_CREAM, 0.07f);
	add_toon_sphere(head, shader, Vector3(-0.048f, 0.035f, 0.082f), SQUIRREL_FIELD_EYE, 0.016f);
	add_toon_sphere(head, shader, Vector3(0.048f, 0.035f, 0.082f), SQUIRREL_FIELD_EYE, 0.016f);
	add_toon_sphere(head, shader, Vector3(0, -0.012f, 0.118f), NOSE, 0.013f);
	for (float side : { -1.0f, 1.0f }) {
		add_toon_mesh(head, make_cylinder_mesh(0.0f, 0.04f, 0.095f, 6, 1), shader, SQUIRREL_FIELD_DARK, Vector3(0.06f * side, 0.10f, -0.01f), Vector3(0, 0, -0.2f * side), Vector3(1, 1, 1), 0.3f);
	}
	static const Vector3 FEET[4] = {
		Vector3(0.075f, 0.035f, 0.09f),
		Vector3(0.075f, 0.035f, -0.09f),
		Vector3(-0.075f, 0.035f, 0.09f),
		Vector3(-0.075f, 0.035f, -0.09f),
	};
	for (const Vector3 &foot : FEET) {
		add_toon_box(root, shader, Vector3(0.055f, 0.045f, 0.10f), foot, SQUIRREL_FIELD_DARK);
	}

	Node3D *tail = add_pivot(root, Vector3(0, 0.20f, -0.19f));
	// One sphere for the three puffs of the tail; the upper two override its material.
	const Ref<SphereMesh> tail_mesh = make_sphere_mesh(0.09f, 0.18f, 10, 6);
	add_toon_mesh(tail, tail_mesh, shader, LIGHT_FUR, Vector3(0, 0.02f, -0.06f), Vector3(), Vector3(1, 1.1f, 1), 0.5f);
	MeshInstance3D *middle = add_mesh(tail, tail_mesh, Vector3(0, 0.16f, -0.09f));
	middle->set_scale(Vector3(1.15f, 1.35f, 1.15f));
	middle->set_material_override(make_toon_material(shader, LIGHT_FUR, 0.55f));
	MeshInstance3D *tip = add_mesh(tail, tail_mesh, Vector3(0, 0.30f, -0.05f));
	tip->set_scale(Vector3(1, 1.25f, 1));
	tip->set_material_override(make_toon_material(shader, SQUIRREL_FIELD_FUR, 0.55f));

	for (int k = 0; k < 3; k++) {
		// The three spots lie a third of a turn apart, with the whole ring turned by the id. For
		// 111 the offset is 21 * 0.12 = 2.52 radians.
		const float angle = static_cast<float>(k) * static_cast<float>(Math_TAU) / 3.0f + static_cast<float>(p_id % 30) * 0.12f;
		// Gives 1.4 to 2.79 units from home. For id 111 the three radii are 2.51, 2.68 and 1.45,
		// the last because 145 wraps to 5.
		const float radius = static_cast<float>((p_id + 17 * k) % 140) * 0.01f + 1.4f;
		Vector3 spot(squirrel.home.x + radius * std::cos(angle), squirrel.home.y, squirrel.home.z + radius * std::sin(angle));
		if (ground) {
			// Each spot is sampled on its own, so hops follow sloping ground.
			spot.y = ground->height_at(spot.x, spot.z) + 0.01f;
		}
		squirrel.spots[k] = spot;
	}

	squirrel.root.set(root);
	squirrel.tail.set(tail);
	squirrel.head.set(head);
	// Id 111 waits 1.42 seconds before its first hop and 222 waits 1.64, so the two don't set off
	// together.
	squirrel.wait_timer = static_cast<float>(p_id % 50) * 0.02f + 1.2f;
	squirrel.phase = static_cast<float>(p_id % 100) * 0.06f;
	squirrels.push_back(squirrel);
}

void SquirrelField::step(float p_delta) {
	elapsed += p_delta;
	const Node3D *player_node = player.get();
	const Vector3 player_pos = player_node ? player_node->get_global_position() : SQUIRREL_FIELD_NO_PLAYER;

	for (Squirrel &squirrel : squirrels) {
		Node3D *root = squirrel.root.get();
		// A squirrel whose root is gone is skipped, but it stays in the list.
		if (!root) {
			continue;
		}
		if (squirrel.state == STATE_HIDDEN) {
			squirrel.hide_timer -= p_delta;
			if (squirrel.hide_timer > 0.0f) {
				continue;
			}
			// Measured from home, where the squirrel will reappear. If the player is still too
			// near, it looks again in 1.2 seconds.
			if (squirrel.home.distance_to(player_pos) < COME_OUT_DISTANCE) {
				squirrel.hide_timer = 1.2f;
			} else {
				squirrel.state = STATE_IDLE;
				squirrel.wait_timer = 0.8f;
				root->set_global_position(squirrel.home);
				root->set_scale(Vector3(1, 1, 1));
				root->show();
			}
			continue;
		}

		// Checked before any movement, so the player can break off a hop in mid-air. A squirrel
		// already fleeing is left alone, as starting over each frame would keep resetting its move
		// time.
		if (squirrel.state != STATE_FLEE && root->get_global_position().distance_to(player_pos) < STARTLE_DISTANCE) {
			start_flee(squirrel, root);
		}
		if (squirrel.state == STATE_FLEE) {
			if (move(squirrel, root, p_delta, 0.16f, true)) {
				squirrel.state = STATE_HIDDEN;
				// Hides for at least 6 seconds, with up to about 5 more.
				squirrel.hide_timer = static_cast<float>(rand_mod(rng, 500)) * 0.01f + 6.0f;
				root->hide();
				// Clears the squash left by the flight while the squirrel is out of sight.
				root->set_scale(Vector3(1, 1, 1));
			}
		} else if (squirrel.state == STATE_HOP) {
			if (move(squirrel, root, p_delta, 0.22f, false)) {
				squirrel.state = STATE_IDLE;
				// Rests for 1.2 seconds plus up to about 1.8.
				squirrel.wait_timer = static_cast<float>(rand_mod(rng, 200)) * 0.009f + 1.2f;
				if (FootprintManager *prints = FootprintManager::instance) {
					const float yaw = root->get_rotation().y;
					// The offset is at right angles to the heading, which puts one paw print on
					// each side of the landing point. At yaw 0 the squirrel faces positive Z and
					// the prints lie 0.035 to either side along X.
					const float c = 0.035f * std::cos(yaw);
					const float s = 0.035f * std::sin(yaw);
					prints->spawn_footprint(FootprintManager::TYPE_PAW, squirrel.move_to + Vector3(c, 0.01f, -s), yaw, 0.42f, -1);
					prints->spawn_footprint(FootprintManager::TYPE_PAW, squirrel.move_to + Vector3(-c, 0.01f, s), yaw, 0.42f, -1);
				}
			}
		} else {
			squirrel.wait_timer -= p_delta;
			if (squirrel.wait_timer <= 0.0f) {
				start_hop(squirrel, root);
			}
		}

		const bool moving = squirrel.state == STATE_HOP || squirrel.state == STATE_FLEE;
		if (Node3D *tail = squirrel.tail.get()) {
			// The tail beats about three times as fast on the move. The sideways rate is 0.7 of
			// the nodding rate in both cases, so the two motions drift against each other instead
			// of tracing one short loop.
			const float a = moving ? 9.0f : 3.2f;
			const float b = moving ? 6.3f : 2.24f;
			tail->set_rotation(Vector3(0.05f + 0.18f * std::sin(a * elapsed + squirrel.phase), 0, 0.22f * std::sin(b * elapsed + squirrel.phase)));
		}
		Node3D *head = squirrel.head.get();
		// The head looks about only while idle; during a move it keeps its last angle.
		if (head && squirrel.state == STATE_IDLE) {
			head->set_rotation(Vector3(0.08f * std::sin(0.9f * elapsed + squirrel.phase), 0.3f * std::sin(0.63f * elapsed + 1.7f * squirrel.phase), 0));
		}
	}
}

// Plays one frame of the arc from move_from to move_to and returns true once the time is up. It
// leaves the state alone, so the caller has to change it on true.
bool SquirrelField::move(Squirrel &r_squirrel, Node3D *p_root, float p_delta, float p_lift, bool p_squash) {
	r_squirrel.move_time += p_delta;
	const float u = r_squirrel.move_time / r_squirrel.move_duration;
	// Clamping to 1 makes the last frame land on move_to however long that frame was.
	const float t = u < 0.0f ? 0.0f : std::fmin(u, 1.0f);
	const float lift = p_lift * std::sin(static_cast<float>(Math_PI) * t);
	p_root->set_global_position(r_squirrel.move_from + (r_squirrel.move_to - r_squirrel.move_from) * t + Vector3(0, lift, 0));
	const float dx = r_squirrel.move_to.x - r_squirrel.move_from.x;
	const float dz = r_squirrel.move_to.z - r_squirrel.move_from.z;
	// With almost no ground to cover, as when startled at home, the old facing is kept because
	// there is no clear direction.
	if (dx * dx + dz * dz > 0.001f) {
		p_root->set_rotation(Vector3(0, std::atan2(dx, dz), 0));
	}
	if (p_squash && t > SQUASH_FROM) {
		// Flattens the squirrel over the last 0.28 of the flight as if it slipped into a hole: at
		// t = 0.86 the height is 1 - 0.14 / 0.28 = 0.5. The floor of 0.15 keeps the scale from
		// reaching zero.
		p_root->set_scale(Vector3(1, std::fmax(0.15f, 1.0f - (t - SQUASH_FROM) / 0.28f), 1));
	}
	return t >= 1.0f;
}

void SquirrelField::start_hop(Squirrel &r_squirrel, Node3D *p_root) {
	// Walks the three spots in a fixed cycle. Home is not one of them and is reached only by
	// fleeing.
	r_squirrel.spot_index = (r_squirrel.spot_index + 1) % 3;
	r_squirrel.move_from = p_root->get_global_position();
	r_squirrel.move_to = r_squirrel.spots[r_squirrel.spot_index];
	r_squirrel.state = STATE_HOP;
	r_squirrel.move_time = 0.0f;
	// A hop takes 0.45 to about 0.69 seconds whatever its length, so longer hops are faster.
	r_squirrel.move_duration = static_cast<float>(rand_mod(rng, 200)) * 0.0012f + 0.45f;
}

void SquirrelField::start_flee(Squirrel &r_squirrel, Node3D *p_root) {
	// Starts from wherever the squirrel is now, even the top of a hop, so the flight begins
	// without a jump.
	r_squirrel.move_from = p_root->get_global_position();
	r_squirrel.state = STATE_FLEE;
	r_squirrel.move_time = 0.0f;
	r_squirrel.move_duration = 0.8f;
	r_squirrel.move_to = r_squirrel.home;
	if (voice_player && voice_stream.is_valid()) {
		// Both squirrels share this one player, so it is moved to the home of the one that was
		// startled last.
		voice_player->set_global_position(r_squirrel.home + Vector3(0, 0.4f, 0));
		// Raises the pitch by up to about 18 percent so that repeated calls don't sound alike.
		voice_player->set_pitch_scale(static_cast<float>(rand_mod(rng, 100)) * 0.0018f + 1.0f);
		voice_player->set_volume_db(-12.0f);
		voice_player->play();
	}
}

} // namespace godot
