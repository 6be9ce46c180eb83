/*
 * Builds each dragonfly from a few small meshes when the swarm is ready, then moves them once a
 * frame. A step first decides from the sky and the player's distance whether the swarm shows; when
 * it does not, the step ends there, so places and goal timers stand still until it shows again.
 * Otherwise each fly heads for a goal near its home, hovers once it is close, and beats its wings.
 * Homes are seeded by index, while goals come from one generator shared by all swarms.
 */
#include "entities/dragonfly_swarm.h"

#include "kit/editor.h"
#include "kit/lookup.h"
#include "kit/mesh.h"
#include "kit/random.h"
#include "kit/transform.h"
#include "world/sky_cycle.h"

#include <godot_cpp/classes/box_mesh.hpp>
#include <godot_cpp/classes/standard_material3d.hpp>

#include <cmath>

namespace godot {

namespace {

const Color BODY(0.1f, 0.3f, 0.34f, 1.0f);
const Color DRAGONFLY_SWARM_EYE(0.05f, 0.1f, 0.12f, 1.0f);
const Color WING_GLASS(0.82f, 0.93f, 0.95f, 0.38f);
// Squared, so it can be compared without a square root: a fly within about 0.17 of its goal
// hovers.
constexpr float HOVER_REACH_SQ = 0.03f;

} // namespace

void DragonflySwarm::_bind_methods() {}

std::mt19937 &DragonflySwarm::goal_generator() {
	static std::mt19937 goals(GOAL_SEED);
	return goals;
}

void DragonflySwarm::_notification(int p_what) {
	switch (p_what) {
		case NOTIFICATION_READY: {
			if (in_editor()) {
				return;
			}
			dragonflies.clear();
			for (int i = 0; i < dragonfly_count; i++) {
				build_dragonfly(i);
			}
			sky.set(find_sibling<Node>(this, "SkyCycle"));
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

void DragonflySwarm::build_dragonfly(int p_index) {
	// Each index seeds its own generator, 717171 for fly 0 and 722480 for fly 1, so a fly comes
	// out the same on every run. A new draw put between those below would change the values after
	// it.
	std::mt19937 rng(static_cast<uint32_t>(p_index) * 5309u + 717171u);
	Dragonfly fly;
	const float angle = rand_range(rng, 1.9f, 3.5f);
	const float distance = rand_range(rng, 13.5f, 16.5f);
	const float height = rand_range(rng, 0.55f, 1.45f);
	fly.retarget_timer = rand_range(rng, 0.1f, 1.2f);
	fly.speed = rand_range(rng, 2.2f, 3.6f);
	fly.phase = rand_range(rng, 0.0f, static_cast<float>(Math_TAU));
	fly.home = Vector3(center_x + distance * std::cos(angle), water_height + height, center_z + distance * std::sin(angle));
	fly.position = fly.home;
	fly.target = fly.home;

	Node3D *node = memnew(Node3D);
	node->set_name(String("Dragonfly") + String::num_int64(p_index));
	add_child(node);
	// A global position needs the node in the tree, so this comes after add_child.
	node->set_global_position(fly.home);

	const Ref<Shader> shader = load_toon_shader();
	const Vector3 lying(static_cast<float>(Math_PI) / 2.0f, 0, 0);
	constexpr int DEFAULT_RINGS = 4;
	add_toon_mesh(node, make_cylinder_mesh(0.016f, 0.011f, 0.16f, 6, DEFAULT_RINGS), shader, BODY, Vector3(), lying);
	add_toon_mesh(node, make_cylinder_mesh(0.01f, 0.004f, 0.14f, 6, DEFAULT_RINGS), shader, BODY * 1.1f, Vector3(0, 0, 0.14f), lying);
	// Both eyes share one sphere.
	const Ref<SphereMesh> eye = make_sphere_mesh(0.016f, 0.032f, 8, 4);
	add_toon_mesh(node, eye, shader, DRAGONFLY_SWARM_EYE, Vector3(0.014f, 0.008f, -0.085f));
	MeshInstance3D *other_eye = memnew(MeshInstance3D);
	other_eye->set_mesh(eye);
	other_eye->set_position(Vector3(-0.014f, 0.008f, -0.085f));
	node->add_child(other_eye);

	Ref<StandardMaterial3D> glass = make_fade_material(WING_GLASS);
	Ref<BoxMesh> wing_mesh;
	wing_mesh.instantiate();
	wing_mesh->set_size(Vector3(0.15f, 0.003f, 0.03f));
	wing_mesh->set_material(glass);

	// The pivots stay at the body's origin and the blades sit 0.085 to the side, so turning a
	// pivot about Z swings its two blades up and down.
	Node3D *pivots[2] = {};
	for (int side = 0; side < 2; side++) {
		const float sign = side == 0 ? -1.0f : 1.0f;
		pivots[side] = memnew(Node3D);
		pivots[side]->set_name(side == 0 ? "WingL" : "WingR");
		node->add_child(pivots[side]);
		for (float z : { -0.028f, 0.03f }) {
			MeshInstance3D *blade = memnew(MeshInstance3D);
			blade->set_mesh(wing_mesh);
			blade->set_position(Vector3(0.085f * sign, 0.018f, z));
			pivots[side]->add_child(blade);
		}
	}

	fly.node.set(node);
	fly.left_wing.set(pivots[0]);
	fly.right_wing.set(pivots[1]);
	dragonflies.push_back(fly);
}

void DragonflySwarm::step(float p_delta) {
	elapsed += p_delta;

	// A missing sky or player only skips its own test; it does not hide the swarm.
	if (const SkyCycle *cycle = Object::cast_to<SkyCycle>(sky.get())) {
		if (cycle->get_night_factor() >= 0.35f || cycle->rain_amount >= 0.3f || cycle->snow_amount >= 0.3f) {
			hide();
			return;
		}
	}
	if (const Node3D *player_node = player.get()) {
		if (player_node->get_global_position().distance_to(Vector3(center_x, water_height, center_z)) >= SEEN_DISTANCE) {
			hide();
			return;
		}
	}
	show();

	std::mt19937 &goals = goal_generator();
	for (Dragonfly &fly : dragonflies) {
		Node3D *node = fly.node.get();
		if (!node) {
			continue;
		}
		fly.retarget_timer -= p_delta;
		if (fly.retarget_timer <= 0.0f) {
			// Drawn in separate statements because C++ leaves the order of evaluating arguments
			// open. The first draw goes to Z and the last to X.
			const float a = (rand_unit(goals) - 0.5f) * 3.4f;
			const float b = (rand_unit(goals) - 0.5f) * 0.9f;
			const float c = (rand_unit(goals) - 0.5f) * 3.4f;
			fly.target = fly.home + Vector3(c, b, a);
			fly.retarget_timer = rand_range(goals, 0.55f, 1.8f);
		}
		const Vector3 gap = fly.target - fly.position;
		if (gap.length_squared() > HOVER_REACH_SQ) {
			const float length = gap.length();
			// An infinite gap divided by its own length would give undefined components, and the
			// position would keep them from then on.
			const Vector3 dir = length > 0.0f && std::isfinite(length) ? gap / length : Vector3();
			fly.position += dir * fly.speed * p_delta;
			look_at_from_origin(node, fly.position + dir, Vector3(0, 1, 0));
		} else {
			fly.position.y += 0.0025f * std::sin(7.0f * elapsed + fly.phase);
		}
		node->set_global_position(fly.position);
		// Opposite turns on opposite sides raise and lower both wings together, by up to 0.55
		// radians.
		const float f = 0.55f * std::sin(42.0f * elapsed + fly.phase);
		if (Node3D *wing = fly.left_wing.get()) {
			wing->set_rotation(Vector3(0, 0, f));
		}
		if (Node3D *wing = fly.right_wing.get()) {
			wing->set_rotation(Vector3(0, 0, -f));
		}
	}
}

} // namespace godot
