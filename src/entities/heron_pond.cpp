/*
 * Finds shallow-water spots on the terrain, stands a jointed bird on each and runs every bird
 * through standing, flying and away. READY looks up the terrain and player, sets up one voice for
 * the whole pond, then searches for spots and builds the birds; without terrain there are none.
 * Each frame step reads the player's position once and passes it to step_heron, which calls
 * take_off when the player is too near. Placement uses seeded generators, so it repeats for the
 * same terrain, while the later timers and the cry's pitch use std::rand.
 */
#include "entities/heron_pond.h"

#include "kit/clips.h"
#include "kit/editor.h"
#include "kit/lookup.h"
#include "kit/mesh.h"
#include "kit/random.h"
#include "kit/transform.h"
#include "world/terrain_builder.h"
#include "world/terrain_placement.h"

#include <godot_cpp/classes/box_mesh.hpp>
#include <godot_cpp/classes/mesh_instance3d.hpp>

#include <cmath>
#include <cstdlib>
#include <random>

namespace godot {

namespace {

const Color HERON_POND_GREY(0.63f, 0.66f, 0.68f);
const Color PALE(0.82f, 0.84f, 0.83f);
const Color HERON_POND_YELLOW(0.86f, 0.68f, 0.26f);
const Color HERON_POND_DARK(0.35f, 0.32f, 0.26f);

// Stands in for a missing player, far enough below that no heron takes flight.
const Vector3 HERON_POND_NO_PLAYER(0, -999, 0);
// The two folds mirror each other about Z. At 1.42 radians, about 81 degrees, each blade hangs
// almost straight down beside the body.
const Vector3 WING_FOLDED_L(0.16f, 0, 1.42f);
const Vector3 WING_FOLDED_R(0.16f, 0, -1.42f);
constexpr int DEFAULT_RINGS = 4;

// The height of twice the radius makes a true sphere, so p_scale alone decides the final
// proportions.
MeshInstance3D *add_ellipsoid(Node *p_parent, const Ref<Shader> &p_shader, float p_radius, const Vector3 &p_position, const Vector3 &p_scale, const Color &p_color) {
	return add_toon_mesh(p_parent, make_sphere_mesh(p_radius, 2.0f * p_radius, 10, 6), p_shader, p_color, p_position, Vector3(), p_scale);
}

} // namespace

void HeronPond::_bind_methods() {}

// Rejection sampling from a fixed seed: it throws points into a ring 10 to 20 units around a
// centre and keeps those with suitable depth and spacing. It stops at two spots or after
// MAX_ATTEMPTS, so the result may hold one spot or none, and callers must cope with that.
std::vector<Vector3> HeronPond::find_spots(const TerrainBuilder &p_terrain) {
	std::vector<Vector3> spots;
	std::mt19937 rng(SPOT_SEED);
	const float tau = static_cast<float>(Math_TAU);
	for (int attempt = 0; attempt < MAX_ATTEMPTS && spots.size() < 2; attempt++) {
		Vector2 centre(-6, 26);
		// Until a first spot exists, attempts use the first centre and skip this draw. Afterwards
		// each attempt picks either centre with even odds. The short circuit is part of the random
		// sequence: drawing unconditionally would move the spots.
		if (!spots.empty() && rand_unit(rng) >= 0.5f) {
			centre = Vector2(-14, 66);
		}
		const float a = tau * rand_unit(rng);
		const float r = 10.0f + 10.0f * rand_unit(rng);
		const float x = centre.x + r * std::cos(a);
		const float z = centre.y + r * std::sin(a);
		const float ground = p_terrain.height_at(x, z);
		// Ground above the water gives a negative depth and fails the minimum. With water at -0.5,
		// ground at -0.9 gives 0.4 and passes, while ground at -1.3 gives 0.8 and is too deep.
		const float depth = p_terrain.water_level - ground;
		if (depth < MIN_DEPTH || depth > MAX_DEPTH) {
			continue;
		}
		bool crowded = false;
		for (const Vector3 &spot : spots) {
			crowded = crowded || Vector2(spot.x - x, spot.z - z).length() < SPOT_SPACING;
		}
		if (!crowded) {
			// The small lift keeps the feet just above the lake bed.
			spots.push_back(Vector3(x, ground + 0.02f, z));
		}
	}
	return spots;
}

ClipSamples HeronPond::synth_cry() {
	std::mt19937 noise(CRY_SEED);
	return synth_samples(CRY_FRAMES, [&noise](int64_t p_frame) {
		const float t = clip_time(p_frame);
		// The falling frequency is multiplied by t again below, so the pitch heard drops twice as
		// fast as this formula suggests. At t = 0.2 it gives about 564 Hz, but the phase advances
		// at about 449 Hz.
		const float w = static_cast<float>(Math_TAU) * (680.0f - 260.0f * t / 0.45f);
		const float tone = 0.7f * (0.45f * std::sin(w * t) + 0.25f * std::sin(2.0f * w * t) + 0.12f * std::sin(3.1f * w * t));
		const float grit = 0.35f * (rand_unit(noise) - 0.5f);
		// A 10 ms rise avoids a click at the start; the decay then halves the level about every
		// 0.1 s.
		const float envelope = std::fmin(std::fmax(t / 0.01f, 0.0f), 1.0f) * std::exp(-7.0f * t);
		return sample_scaled_clamp((tone + grit) * envelope, 12000.0f);
	});
}

Ref<AudioStreamWAV> HeronPond::make_cry() {
	return make_clip_stream(synth_cry(), false);
}

void HeronPond::_notification(int p_what) {
	switch (p_what) {
		case NOTIFICATION_ENTER_TREE: {
			if (builds_on_entering(this)) {
				cry_job.start(&HeronPond::synth_cry);
			}
		} break;
		case NOTIFICATION_READY: {
			if (in_editor()) {
				return;
			}
			terrain.set(find_terrain(this, Lookup::SIBLING, true));
			player.set(find_sibling<Node3D>(this, "Player"));
			cry_stream = take_clip_stream(cry_job, &HeronPond::synth_cry, false);
			voice = add_voice(this, "HeronVoice", cry_stream, -10.0f, 45.0f);
			// Clearing first keeps a repeated READY from leaving old entries in the list.
			herons.clear();
			if (const TerrainBuilder *ground = terrain.get()) {
				const std::vector<Vector3> spots = find_spots(*ground);
				for (size_t i = 0; i < spots.size(); i++) {
					build_heron(static_cast<int>(i), spots[i]);
				}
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

void HeronPond::build_heron(int p_index, const Vector3 &p_spot) {
	// Each bird has its own generator, so the number of draws made for one does not affect the
	// next. Index 1 is seeded with 838383 + 733 = 839116.
	std::mt19937 rng(SPOT_SEED + 733u * static_cast<uint32_t>(p_index));
	const float tau = static_cast<float>(Math_TAU);
	rand_unit(rng); // a heading nothing uses any more; the draws after it keep their places
	Heron heron;
	heron.dip_timer = 3.0f + 4.0f * rand_unit(rng);

	Node3D *node = memnew(Node3D);
	node->set_name(String("Heron") + String::num_int64(p_index));
	const float yaw = tau * rand_unit(rng);
	node->set_position(p_spot);
	node->set_rotation(Vector3(0, yaw, 0));
	add_child(node);
	heron.spot = p_spot;

	const Ref<Shader> shader = load_toon_shader();
	add_ellipsoid(node, shader, 0.17f, Vector3(0, 0.95f, 0), Vector3(0.9f, 0.75f, 1.3f), HERON_POND_GREY);
	add_ellipsoid(node, shader, 0.12f, Vector3(0, 0.9f, -0.12f), Vector3(0.85f, 0.75f, 0.85f), PALE);
	for (float x : { 0.06f, -0.06f }) {
		add_toon_mesh(node, make_cylinder_mesh(0.014f, 0.014f, 0.8f, 8, DEFAULT_RINGS), shader, HERON_POND_DARK, Vector3(x, 0.42f, 0));
	}
	for (float side : { -1.0f, 1.0f }) {
		// Three toes per foot, fanned 0.35 radians to either side of the middle one.
		for (int j = -1; j <= 1; j++) {
			add_toon_box(node, shader, Vector3(0.012f, 0.012f, 0.09f), Vector3(0.06f * side + 0.022f * static_cast<float>(j), 0.025f, -0.03f), HERON_POND_DARK, Vector3(0, 0.35f * static_cast<float>(j), 0));
		}
	}

	Node3D *neck = memnew(Node3D);
	neck->set_name("Neck");
	neck->set_position(Vector3(0, 1.05f, -0.1f));
	node->add_child(neck);
	add_toon_mesh(neck, make_cylinder_mesh(0.032f, 0.045f, 0.56f, 8, DEFAULT_RINGS), shader, HERON_POND_GREY, Vector3(0, 0.26f, -0.03f), Vector3(0.22f, 0, 0));
	add_toon_mesh(neck, make_sphere_mesh(0.07f, 0.14f, 10, 6), shader, PALE, Vector3(0, 0.58f, -0.08f));
	// The quarter turn about X lays the bill along local -Z. That is the bird's front, and the
	// direction look_at_from_origin turns toward the flight path.
	add_toon_mesh(neck, make_cylinder_mesh(0.002f, 0.024f, 0.3f, 6, DEFAULT_RINGS), shader, HERON_POND_YELLOW, Vector3(0, 0.57f, -0.25f), Vector3(-static_cast<float>(Math_PI) / 2.0f, 0, 0));

	Ref<BoxMesh> wing_mesh;
	wing_mesh.instantiate();
	wing_mesh->set_size(Vector3(0.36f, 0.02f, 0.34f));
	Node3D *wings[2] = {};
	for (int side = 0; side < 2; side++) {
		const float sign = side == 0 ? -1.0f : 1.0f;
		wings[side] = memnew(Node3D);
		wings[side]->set_name(side == 0 ? "WingL" : "WingR");
		wings[side]->set_position(Vector3(0.15f * sign, 1.02f, 0));
		wings[side]->set_rotation(side == 0 ? WING_FOLDED_L : WING_FOLDED_R);
		node->add_child(wings[side]);
		const Vector3 blade(0.15f * sign, 0.02f, -0.03f);
		if (side == 0) {
			add_toon_mesh(wings[side], wing_mesh, shader, HERON_POND_GREY * 0.9f, blade);
		} else {
			// The right wing shares the left one's mesh and material.
			MeshInstance3D *right = memnew(MeshInstance3D);
			right->set_mesh(wing_mesh);
			right->set_position(blade);
			wings[side]->add_child(right);
		}
	}

	heron.node.set(node);
	heron.neck.set(neck);
	heron.wing_l.set(wings[0]);
	heron.wing_r.set(wings[1]);
	herons.push_back(heron);
}

void HeronPond::step(float p_delta) {
	elapsed += p_delta;
	const Node3D *player_node = player.get();
	const Vector3 player_pos = player_node ? player_node->get_global_position() : HERON_POND_NO_PLAYER;
	for (Heron &heron : herons) {
		if (Node3D *node = heron.node.get()) {
			step_heron(heron, node, player_pos, p_delta);
		}
	}
}

// The states are tested in the order away, flying, standing, and each of the first two returns
// early. The dip timer therefore runs only while the bird stands.
void HeronPond::step_heron(Heron &r_heron, Node3D *p_node, const Vector3 &p_player, float p_delta) {
	Node3D *wing_l = r_heron.wing_l.get();
	Node3D *wing_r = r_heron.wing_r.get();

	if (r_heron.away) {
		r_heron.away_timer -= p_delta;
		if (r_heron.away_timer <= 0.0f) {
			r_heron.away = false;
			// Position and wings are restored, but the heading stays as the flight left it. A
			// player still within range sends the bird off again on the next frame.
			p_node->set_global_position(r_heron.spot);
			p_node->show();
			if (wing_l) {
				wing_l->set_rotation(WING_FOLDED_L);
			}
			if (wing_r) {
				wing_r->set_rotation(WING_FOLDED_R);
			}
		}
		return;
	}

	if (r_heron.flying) {
		r_heron.flight_time += p_delta;
		// Clamping makes the last frame land exactly on flight_to, however long that frame was.
		const float p = std::fmin(r_heron.flight_time / r_heron.flight_duration, 1.0f);
		const Vector3 path = r_heron.flight_to - r_heron.flight_from;
		// A straight line plus a half-sine hump. Halfway, the hump adds 5 units to the 1 gained
		// along the path, which puts the bird 6 above its start.
		const Vector3 at = r_heron.flight_from + path * p + Vector3(0, 5.0f * std::sin(static_cast<float>(Math_PI) * p), 0);
		p_node->set_global_position(at);
		// Facing a zero-length direction is undefined, hence the guard. Dropping the path's height
		// keeps the body level.
		if (path.x * path.x + path.z * path.z > 0.001f) {
			look_at_from_origin(p_node, at + Vector3(path.x, 0, path.z).normalized(), Vector3(0, 1, 0));
		}
		// About four beats a second. The clock is shared, so birds in the air together flap in
		// unison.
		const float s = std::sin(26.0f * elapsed);
		if (wing_l) {
			wing_l->set_rotation(Vector3(0, 0, s));
		}
		if (wing_r) {
			wing_r->set_rotation(Vector3(0, 0, -s));
		}
		if (p >= 1.0f) {
			r_heron.away = true;
			r_heron.flying = false;
			r_heron.away_timer = 22.0f + static_cast<float>(std::rand() % 8);
			p_node->hide();
		}
		return;
	}

	r_heron.dip_timer -= p_delta;
	if (Node3D *neck = r_heron.neck.get()) {
		// The timer keeps counting below zero: the neck is down for the first 0.35 s, then up
		// again until -1.2, when a new wait of 4 to 8 s is drawn.
		const bool dipping = r_heron.dip_timer > -0.35f && r_heron.dip_timer <= 0.0f;
		neck->set_rotation(Vector3(dipping ? 0.8f : 0.25f, 0, 0));
	}
	if (r_heron.dip_timer < -1.2f) {
		r_heron.dip_timer = 4.0f + static_cast<float>(std::rand() % 5);
	}
	if (p_node->get_global_position().distance_to(p_player) < FLEE_DISTANCE) {
		take_off(r_heron, p_node, p_player);
	}
}

// Flees 20 units directly away from the player on the ground plane and ends 2 units higher. With
// the heron at x = 10 and the player at x = 7 on the same z, the flight ends at x = 30.
void HeronPond::take_off(Heron &r_heron, Node3D *p_node, const Vector3 &p_player) {
	r_heron.flying = true;
	r_heron.flight_time = 0.0f;
	r_heron.flight_from = p_node->get_global_position();
	Vector3 away(r_heron.flight_from.x - p_player.x, 0, r_heron.flight_from.z - p_player.z);
	// Within 0.1 units there is no usable direction to normalize, so +X is taken.
	if (away.x * away.x + away.z * away.z < 0.01f) {
		away = Vector3(1, 0, 0);
	}
	r_heron.flight_to = r_heron.flight_from + 20.0f * away.normalized() + Vector3(0, 2, 0);
	if (voice && cry_stream.is_valid()) {
		// The pond's single voice is moved to whichever bird is leaving.
		voice->set_global_position(r_heron.flight_from + Vector3(0, 0.8f, 0));
		voice->set_pitch_scale(0.95f + 0.01f * static_cast<float>(std::rand() % 10));
		voice->play();
	}
}

} // namespace godot
