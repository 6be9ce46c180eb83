/*
 * Builds the fish when the school is ready and steers them as a flock once a frame. A step checks
 * the player's distance, eases the ice blend, lists the neighbours of each fish, then hands the
 * fish one by one to the steering, which sums pushes into a velocity, moves the fish and poses its
 * node. Swimming is worked out in the flat: a Vector2 holds world X and Z, and the height is
 * derived afresh from depth, ice and a small bob. The records in the list are the truth, and the
 * nodes only follow them.
 */
#include "entities/fish_school.h"

#include "kit/easing.h"
#include "kit/editor.h"
#include "kit/lookup.h"
#include "kit/mesh.h"
#include "kit/random.h"
#include "world/sky_cycle.h"
#include "world/terrain_builder.h"
#include "world/terrain_depth.h"

#include <godot_cpp/classes/capsule_mesh.hpp>
#include <godot_cpp/variant/transform3d.hpp>

#include <cmath>
#include <random>

namespace godot {

namespace {

const Color BODY_COLOURS[4] = {
	Color(0.62f, 0.70f, 0.76f),
	Color(0.76f, 0.68f, 0.50f),
	Color(0.44f, 0.58f, 0.55f),
	Color(0.70f, 0.55f, 0.48f),
};

// Fish 0 to 9 belong to the first shoal, the rest to the second.
constexpr int FIRST_SHOAL_LAST = 9;
// Squared: fish less than 4 units apart are neighbours.
constexpr float NEIGHBOUR_RANGE_SQ = 16.0f;
constexpr float SEPARATION_RANGE = 0.9f;
constexpr float AVOID_RANGE = 1.6f;
constexpr float PLAYER_RANGE = 4.5f;
constexpr float SHALLOW_DEPTH = 0.9f;
constexpr float LEASH = 13.0f;
constexpr float ICE_DEPTH = 0.45f;
constexpr float ICE_SNOW = 0.82f;

// Capsules and cylinders stand along Y; the fish's pieces lie along Z.
const Vector3 LYING(static_cast<float>(Math_PI) / 2.0f, 0, 0);

bool nonzero_and_finite(float p_value) {
	// An undefined value differs from zero and passes the first test; the second one catches it.
	return p_value != 0.0f && std::isfinite(p_value);
}

} // namespace

void FishSchool::_bind_methods() {
	ClassDB::bind_method(D_METHOD("get_fish_position", "index"), &FishSchool::get_fish_position);
	ClassDB::bind_method(D_METHOD("get_neighbor_checks"), &FishSchool::get_neighbor_checks);
	ClassDB::bind_method(D_METHOD("get_school_size"), &FishSchool::get_school_size);
}

// Under a parent at the world's origin a position goes into the local transform and comes back out
// through sums of itself with zeros only, so a component that is neither zero nor infinite nor undefined
// reads back exactly as it was set (only a zero could change its sign). The local basis goes through the
// same sums, and the scale the look keeps is read from its column lengths either way, since the last
// placement set the transform whole. Looking from the point itself then does what looking from the
// read-back position would. A look that look_at refuses leaves the node where set_global_position put
// it, so those go the long way.
void FishSchool::place_fish(Node3D *p_node, const Vector3 &p_at, const Vector3 &p_target) {
	const Vector3 up(0, 1, 0);
	const Node3D *parent = Object::cast_to<Node3D>(p_node->get_parent());
	const bool reads_back = parent && !p_node->is_set_as_top_level() && parent->get_global_transform() == Transform3D() && nonzero_and_finite(p_at.x) && nonzero_and_finite(p_at.y) && nonzero_and_finite(p_at.z);
	// The steering passes a target one unit away at the same height, which is neither the point
	// itself nor straight above or below it, so its fish meet both conditions.
	const bool looks = !p_at.is_equal_approx(p_target) && !up.cross(p_target - p_at).is_zero_approx();
	if (reads_back && looks && p_node->is_inside_tree()) {
		p_node->look_at_from_position(p_at, p_target, up);
		return;
	}
	// The position must be set first, since look_at turns the node from wherever it stands.
	p_node->set_global_position(p_at);
	p_node->look_at(p_target, up);
}

Vector2 FishSchool::get_fish_position(int p_index) const {
	if (p_index < 0 || p_index >= static_cast<int>(fish.size())) {
		// An index out of range gives the zero vector, which a caller cannot tell from a fish at
		// the world's origin.
		return Vector2();
	}
	return fish[p_index].position;
}

void FishSchool::_notification(int p_what) {
	switch (p_what) {
		case NOTIFICATION_READY: {
			if (in_editor()) {
				return;
			}
			fish.clear();
			for (int i = 0; i < school_size; i++) {
				build_fish(i);
			}
			player.set(find_sibling<Node3D>(this, "Player"));
			set_process(true);
		} break;
		case NOTIFICATION_PROCESS: {
			step(static_cast<float>(get_process_delta_time()));
		} break;
		default:
			break;
	}
}

void FishSchool::build_fish(int p_index) {
	std::mt19937 rng(static_cast<uint32_t>(p_index) * 6151u + 424242u);
	const bool first_shoal = p_index <= FIRST_SHOAL_LAST;
	const float tau = static_cast<float>(Math_TAU);
	const float angle = rand_range(rng, 0.0f, tau);
	// Either branch makes exactly one draw, so the values that follow come from the same places in
	// the sequence for both shoals.
	const float radius = first_shoal ? rand_range(rng, 2.8f, 8.0f) : rand_range(rng, 4.0f, 14.0f);
	const float heading = rand_range(rng, 0.0f, tau);
	const float speed = rand_range(rng, 0.35f, 0.65f);

	Fish record;
	record.depth = rand_range(rng, 0.8f, 2.3f);
	record.bob_rate = rand_range(rng, 0.9f, 1.8f);
	record.phase = rand_range(rng, 0.0f, tau);
	record.yaw_offset = rand_range(rng, -0.09f, 0.09f);
	// Home is the centre of the whole shoal, not the fish's own starting place. A fish of the
	// second shoal can start up to 14 from it, already beyond the leash of 13.
	record.home = first_shoal ? Vector2(center_x, center_z) : Vector2(SECOND_CENTER_X, SECOND_CENTER_Z);
	record.position = record.home + radius * Vector2(std::cos(angle), std::sin(angle));
	record.velocity = speed * Vector2(std::cos(heading), std::sin(heading));
	// Kind decides who flocks together and is independent of both colour and shoal: fish 0 and 4
	// share a colour but not a kind, while fish 0 and 12 are of one kind in different shoals.
	record.kind = p_index % 3;

	const Ref<Shader> shader = load_toon_shader();
	const Color colour = BODY_COLOURS[p_index % 4];

	Node3D *node = memnew(Node3D);
	node->set_name(String("Fish") + String::num_int64(p_index));
	add_child(node);

	Ref<CapsuleMesh> body;
	body.instantiate();
	body->set_radius(0.032f);
	body->set_height(0.24f);
	body->set_radial_segments(8);
	body->set_rings(3);
	add_toon_mesh(node, body, shader, colour, Vector3(), LYING);

	// The body reaches 0.12 behind its middle, so a pivot at 0.125 lets the tail swing from the
	// body's end.
	Node3D *tail = memnew(Node3D);
	tail->set_name("Tail");
	tail->set_position(Vector3(0, 0, 0.125f));
	node->add_child(tail);
	// Four rings is the engine's default for a cylinder.
	add_toon_mesh(tail, make_cylinder_mesh(0.003f, 0.03f, 0.07f, 6, 4), shader, colour * 0.88f, Vector3(), LYING);

	node->set_global_position(Vector3(record.position.x, water_y - record.depth, record.position.y));
	record.node.set(node);
	record.tail.set(tail);
	fish.push_back(record);
}

void FishSchool::step(float p_delta) {
	swim_time += p_delta;

	// Without a player this stays at the world's origin, about 27 units from the first shoal's
	// centre, and the school is neither hidden nor halted by distance.
	Vector2 player_xz;
	if (const Node3D *player_node = player.get()) {
		const Vector3 at = player_node->get_global_position();
		const bool near = Vector3(center_x, water_y, center_z).distance_to(at) < CULL_DISTANCE || Vector3(SECOND_CENTER_X, water_y, SECOND_CENTER_Z).distance_to(at) < CULL_DISTANCE;
		set_visible(near);
		if (!near) {
			return;
		}
		player_xz = Vector2(at.x, at.z);
	}

	const SkyCycle *cycle = keep_neighbour(sky, this, "SkyCycle", Lookup::SIBLING);
	const TerrainBuilder *ground = keep_neighbour(terrain, this, "Terrain", Lookup::SIBLING);

	const float ice_target = cycle && cycle->snow_amount > ICE_SNOW ? 1.0f : 0.0f;
	ice_blend = ease_exp(ice_blend, ice_target, 0.8f, p_delta);

	const int count = static_cast<int>(fish.size());
	// Emptied rather than made anew, so the lists keep their room from frame to frame.
	neighbors.resize(count);
	for (std::vector<int> &list : neighbors) {
		list.clear();
	}
	// Each pair is measured once and entered in both lists, so sixteen fish take 120 checks a
	// step.
	neighbor_checks = 0;
	for (int a = 0; a < count; a++) {
		for (int b = a + 1; b < count; b++) {
			neighbor_checks++;
			if ((fish[a].position - fish[b].position).length_squared() < NEIGHBOUR_RANGE_SQ) {
				neighbors[a].push_back(b);
				neighbors[b].push_back(a);
			}
		}
	}

	// Full ice brings the limit down from 1.55 to about 0.85, still well above MIN_SPEED.
	const float max_speed = MAX_SPEED * (1.0f - 0.45f * ice_blend);
	// Fish are updated in place, so later ones see the new positions and velocities of earlier
	// ones, though the lists date from before any moved. The fish vector must not be resized here,
	// as the steering holds a reference into it.
	for (int i = 0; i < count; i++) {
		if (Node3D *node = fish[i].node.get()) {
			steer(fish[i], node, neighbors[i], player_xz, ground, max_speed, p_delta);
		}
	}
}

void FishSchool::steer(Fish &r_fish, Node3D *p_node, const std::vector<int> &p_neighbors, const Vector2 &p_player, const TerrainBuilder *p_ground, float p_max_speed, float p_delta) {
	Vector2 separation;
	Vector2 avoidance;
	Vector2 position_sum;
	Vector2 velocity_sum;
	int kin = 0;
	for (int index : p_neighbors) {
		const Fish &other = fish[index];
		const Vector2 diff = r_fish.position - other.position;
		const float d = diff.length();
		// Fish at almost the same point have no usable direction between them, and dividing by the
		// distance would blow up. Such a neighbour does not count as kin either.
		if (d < 0.001f) {
			continue;
		}
		if (d < SEPARATION_RANGE) {
			// The push fades linearly to nothing at the edge of the range: at 0.45 it is half,
			// which the weight of 6 makes 3. A neighbour of another kind that close adds the
			// avoidance below as well.
			separation += (diff / d) * (1.0f - d / SEPARATION_RANGE);
		}
		if (other.kind == r_fish.kind) {
			position_sum += other.position;
			velocity_sum += other.velocity;
			kin++;
		} else if (d < AVOID_RANGE) {
			avoidance += (diff / d) * (1.0f - d / AVOID_RANGE);
		}
	}

	Vector2 steer = 6.0f * separation + 2.4f * avoidance;
	if (kin > 0) {
		const float n = static_cast<float>(kin);
		steer += 0.6f * (position_sum / n - r_fish.position) + 0.55f * (velocity_sum / n);
	}

	const Vector2 rel = r_fish.position - p_player;
	const float r = rel.length();
	if (r > 0.01f && r < PLAYER_RANGE) {
		// The square root makes the push grow quickly just inside the range: at three quarters of
		// it the strength is already 9 times 0.5, or 4.5.
		steer += 9.0f * std::sqrt(1.0f - r / PLAYER_RANGE) * rel / r;
	}

	const Vector2 off = r_fish.home - r_fish.position;
	float pull = 0.0f;
	if (p_ground) {
		// Looks 0.6 seconds ahead, so the fish turns before it reaches shallow water. The shallows
		// take precedence over the leash, and the two pulls are not added.
		const Vector2 ahead = r_fish.position + 0.6f * r_fish.velocity;
		if (!terrain_is_deeper_than(*p_ground, ahead.x, ahead.y, SHALLOW_DEPTH)) {
			pull = 7.0f;
		} else if (off.length() > LEASH) {
			pull = 3.0f;
		}
	} else if (off.length() > LEASH) {
		pull = 3.0f;
	}
	if (pull > 0.0f) {
		steer += pull * off.normalized();
	}

	r_fish.velocity += steer * p_delta;
	const float v = r_fish.velocity.length();
	if (v > p_max_speed) {
		r_fish.velocity *= p_max_speed / v;
	} else if (v < MIN_SPEED) {
		// A fish that has all but stopped has no direction to scale up, so it is sent off along
		// +X.
		r_fish.velocity = v > 0.001f ? r_fish.velocity * (MIN_SPEED / v) : Vector2(MIN_SPEED, 0);
	}
	const float speed = r_fish.velocity.length();

	r_fish.position += r_fish.velocity * p_delta;
	// The ice blend draws every depth toward 0.45. A fish at depth 2 with the blend at 0.5 swims
	// at 1.225, so its height is -1.775 before the bob.
	const float y = water_y - (r_fish.depth + (ICE_DEPTH - r_fish.depth) * ice_blend) + 0.04f * std::sin(swim_time * r_fish.bob_rate + r_fish.phase);
	// With X as the first argument, heading 0 faces +Z, which is why the sine goes to X and the
	// cosine to Z below. The yaw offset turns only the look, not the path.
	const float heading = std::atan2(r_fish.velocity.x, r_fish.velocity.y) + r_fish.yaw_offset;
	place_fish(p_node, Vector3(r_fish.position.x, y, r_fish.position.y), Vector3(r_fish.position.x + std::sin(heading), y, r_fish.position.y + std::cos(heading)));
	if (Node3D *tail = r_fish.tail.get()) {
		tail->set_rotation(Vector3(0, 0.55f * std::sin((4.0f + 6.0f * speed) * swim_time + r_fish.phase), 0));
	}
}

} // namespace godot
