/*
 * Circles a group of small winged meshes around a lantern at night. Each moth gets its orbit, bob
 * and flap values once, when the node becomes ready; step then works out its position from these,
 * the shared clock and the lantern position. Darkness, weather and the player's distance are
 * checked first, and they show or hide the whole group at once.
 */
#include "entities/dock_moths.h"

#include "kit/editor.h"
#include "kit/lookup.h"
#include "kit/mesh.h"
#include "kit/random.h"
#include "kit/transform.h"
#include "world/sky_cycle.h"

#include <godot_cpp/classes/box_mesh.hpp>

#include <cmath>
#include <random>

namespace godot {

namespace {

const Color DOCK_MOTHS_WING(0.82f, 0.76f, 0.62f);

} // namespace

void DockMoths::_bind_methods() {}

void DockMoths::_notification(int p_what) {
	switch (p_what) {
		case NOTIFICATION_READY: {
			if (in_editor()) {
				return;
			}
			sky.set(find_sibling<Node>(this, "SkyCycle"));
			player.set(find_sibling<Node3D>(this, "Player"));
			// The position is read once, so a lantern moved later is not followed. If none is
			// found, lantern_position keeps the value it had.
			if (const Node3D *lantern = find_sibling<Node3D>(this, "Dock/DockLantern")) {
				lantern_position = lantern->get_global_position();
			}
			moths.clear();
			for (int i = 0; i < moth_count; i++) {
				build_moth(i);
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

void DockMoths::build_moth(int p_index) {
	// Each moth has its own generator seeded from its index, 515151 for the first and 516128 for
	// the second, so changing the number of moths leaves the existing ones as they were. The order
	// of the draws below is part of the result.
	std::mt19937 rng(static_cast<uint32_t>(p_index) * 977u + 515151u);
	const float tau = static_cast<float>(Math_TAU);
	Moth moth;
	moth.angle = rand_range(rng, 0.0f, tau);
	moth.radius = rand_range(rng, 0.28f, 0.72f);
	const float speed = rand_range(rng, 0.55f, 1.35f);
	// An even chance of either direction around the lantern.
	moth.angular_speed = rand_range(rng, 0.0f, 1.0f) < 0.5f ? -speed : speed;
	moth.bob_speed = rand_range(rng, 1.2f, 2.4f);
	moth.phase = rand_range(rng, 0.0f, tau);
	moth.flap_phase = rand_range(rng, 0.0f, tau);

	Node3D *node = memnew(Node3D);
	node->set_name(String("Moth") + String::num_int64(p_index));
	add_child(node);

	const Ref<Shader> shader = load_toon_shader();
	add_toon_mesh(node, make_sphere_mesh(0.016f, 0.045f, 6, 3), shader, Color(0.32f, 0.28f, 0.22f), Vector3(), Vector3(static_cast<float>(Math_PI) / 2.0f, 0, 0));

	// Both wings of a moth share one box.
	Ref<BoxMesh> wing_mesh;
	wing_mesh.instantiate();
	wing_mesh->set_size(Vector3(0.075f, 0.003f, 0.055f));
	wing_mesh->set_material(make_toon_material(shader, DOCK_MOTHS_WING, TOON_MESH_RIM));
	Node3D *wings[2] = {};
	for (int side = 0; side < 2; side++) {
		const float sign = side == 0 ? -1.0f : 1.0f;
		wings[side] = memnew(Node3D);
		wings[side]->set_name(side == 0 ? "WingL" : "WingR");
		wings[side]->set_position(Vector3(0.012f * sign, 0.01f, 0));
		node->add_child(wings[side]);
		MeshInstance3D *blade = memnew(MeshInstance3D);
		blade->set_mesh(wing_mesh);
		// The blade is 0.075 wide and centred 0.045 out, so its inner edge lies close to the pivot
		// and the wing flaps from the body.
		blade->set_position(Vector3(0.045f * sign, 0, 0));
		wings[side]->add_child(blade);
	}

	moth.node.set(node);
	moth.left_wing.set(wings[0]);
	moth.right_wing.set(wings[1]);
	moths.push_back(moth);
}

void DockMoths::step(float p_delta) {
	elapsed += p_delta;

	if (const SkyCycle *cycle = Object::cast_to<SkyCycle>(sky.get())) {
		// Darkness, little rain and little snow must all hold. Rain and snow are tested
		// separately, so 0.2 of each still lets the moths out. Without a sky node this test is
		// passed over.
		const bool out = cycle->get_night_factor() > 0.45f && cycle->rain_amount < 0.3f && cycle->snow_amount < 0.3f;
		if (!out) {
			hide();
			// Orbit angles stand still while the group is hidden, but elapsed keeps running, so
			// bob and flap move on unseen.
			return;
		}
	}
	// With no player there is no distance to test and the moths stay visible.
	if (const Node3D *player_node = player.get()) {
		if (player_node->get_global_position().distance_to(lantern_position) > SEEN_DISTANCE) {
			hide();
			return;
		}
	}
	show();

	for (Moth &moth : moths) {
		Node3D *node = moth.node.get();
		if (!node) {
			continue;
		}
		moth.angle += p_delta * moth.angular_speed;
		// The orbit breathes by 0.1 m; with base radii from 0.28 to 0.72 a moth stays between 0.18
		// and 0.82 m from the lantern's axis.
		const float r = moth.radius + 0.1f * std::sin(0.7f * elapsed + moth.phase);
		const Vector3 at = lantern_position + Vector3(r * std::cos(moth.angle), 0.12f * std::sin(elapsed * moth.bob_speed + moth.phase), r * std::sin(moth.angle));
		node->set_global_position(at);
		look_at_from_origin(node, at + Vector3(-std::sin(moth.angle), 0, std::cos(moth.angle)), Vector3(0, 1, 0));
		// Up to 0.75 rad either way, given to the two wings with opposite signs so that they rise
		// and fall together; flap_phase keeps the moths out of step with each other.
		const float f = 0.75f * std::sin(46.0f * elapsed + moth.flap_phase);
		if (Node3D *wing = moth.left_wing.get()) {
			wing->set_rotation(Vector3(0, 0, f));
		}
		if (Node3D *wing = moth.right_wing.get()) {
			wing->set_rotation(Vector3(0, 0, -f));
		}
	}
}

} // namespace godot
