/*
 * Moves a few butterflies through a loop of wandering, approaching a spot, resting and taking off,
 * with all motion computed per frame from a running clock. Each butterfly has a timer that
 * restarts at every change between flight and rest, a landed flag, and a target that its position
 * eases toward. process_frame() first picks the state and target, then moves the node, then poses
 * the wings, and recounts the totals that the getters return.
 */
#include "props/butterfly_garden.h"

#include "kit/editor.h"
#include "kit/lookup.h"
#include "kit/mesh.h"
#include "world/terrain_placement.h"

#include <godot_cpp/classes/mesh_instance3d.hpp>
#include <godot_cpp/classes/plane_mesh.hpp>
#include <godot_cpp/core/class_db.hpp>
#include <godot_cpp/core/math.hpp>

#include <algorithm>
#include <cmath>

namespace godot {

namespace {

const Color WING_COLORS[ButterflyGarden::BUTTERFLY_COUNT] = {
	Color(0.90f, 0.62f, 0.24f, 0.9f),
	Color(0.86f, 0.44f, 0.50f, 0.9f),
	Color(0.56f, 0.68f, 0.86f, 0.9f),
};

constexpr float WANDER_RATE = 1.2f;
constexpr float SETTLE_RATE = 2.5f;
constexpr float LANDED_WITHIN = 0.05f;

} // namespace

Vector3 ButterflyGarden::landing_spot(int p_index) {
	// Steps of 2.1 radians are close to a third of a turn (2.094), so three butterflies spread
	// evenly round the ellipse; index 0 settles at (0.45, 0.48, 0).
	const float a = 2.1f * static_cast<float>(p_index);
	return Vector3(0.45f * std::cos(a), 0.48f, 0.3f * std::sin(a));
}

float ButterflyGarden::flight_time(int p_index) {
	// Gives 2.2, 2.9 and 3.6 seconds, so they do not all head down at once.
	return 2.2f + 0.7f * static_cast<float>(p_index);
}

int ButterflyGarden::get_visible_count() const {
	return visible_count;
}

int ButterflyGarden::get_landed_count() const {
	return landed_count;
}

int ButterflyGarden::get_count() const {
	return BUTTERFLY_COUNT;
}

void ButterflyGarden::_bind_methods() {
	ClassDB::bind_method(D_METHOD("get_visible_count"), &ButterflyGarden::get_visible_count);
	ClassDB::bind_method(D_METHOD("get_landed_count"), &ButterflyGarden::get_landed_count);
	ClassDB::bind_method(D_METHOD("get_count"), &ButterflyGarden::get_count);
}

void ButterflyGarden::_notification(int p_what) {
	switch (p_what) {
		case NOTIFICATION_READY: {
			if (in_editor()) {
				return;
			}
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

void ButterflyGarden::build() {
	const Ref<Shader> toon = load_toon_shader();
	snap_to_ground(this, Lookup::FROM_ROOT);

	for (int i = 0; i < BUTTERFLY_COUNT; i++) {
		Node3D *butterfly = memnew(Node3D);
		butterfly->set_name(String("Butterfly") + String::num_int64(i));
		flight_pos[i] = Vector3(0.4f * static_cast<float>(i) - 0.4f, 0.8f, 0.2f);
		butterfly->set_position(flight_pos[i]);
		add_child(butterfly);
		butterflies[i] = butterfly;
		add_toon_box(butterfly, toon, Vector3(0.01f, 0.01f, 0.06f), Vector3(), Color(0.2f, 0.16f, 0.12f));
		for (int side = 0; side < 2; side++) {
			Ref<PlaneMesh> plane;
			plane.instantiate();
			plane->set_size(Vector2(0.075f, 0.06f));
			Ref<StandardMaterial3D> material = make_fade_material(WING_COLORS[i]);
			// A plane has one face; with culling on, a wing would vanish when seen from behind.
			material->set_cull_mode(BaseMaterial3D::CULL_DISABLED);
			butterfly_wings[i][side] = add_material_mesh(butterfly, plane, material, Vector3(side == 0 ? 0.038f : -0.038f, 0, 0), Vector3(-static_cast<float>(Math_PI) / 2, 0, 0));
		}
	}
}

void ButterflyGarden::process_frame(float p_delta) {
	time += p_delta;
	// Global positions need the tree. Returning here leaves the counts of the last full frame in
	// place.
	if (!is_inside_tree()) {
		return;
	}
	const Node3D *visitor = keep_neighbour(player, this, "Player", Lookup::FROM_ROOT);
	visible_count = 0;
	landed_count = 0;
	const Vector3 garden = get_global_position();
	for (int i = 0; i < BUTTERFLY_COUNT; i++) {
		Node3D *butterfly = butterflies[i];
		if (!butterfly) {
			continue;
		}
		const float fi = static_cast<float>(i);
		flight_timer[i] += p_delta;
		// The timer is held at zero for as long as the visitor is near, so flight_time() is not
		// reached and the butterfly keeps wandering.
		if (visitor && visitor->get_global_position().distance_to(garden + flight_pos[i]) < STARTLE_DISTANCE) {
			landed[i] = false;
			flight_timer[i] = 0.0f;
		}

		float rate = WANDER_RATE;
		if (landed[i]) {
			// On the take-off frame the old target stands; the wander branch sets a new one on the
			// next frame.
			if (flight_timer[i] > REST_TIME) {
				landed[i] = false;
				flight_timer[i] = 0.0f;
			} else {
				rate = SETTLE_RATE;
			}
		} else if (flight_timer[i] > flight_time(i)) {
			flight_target[i] = landing_spot(i);
			// Time alone does not land a butterfly: it must also have eased to within 0.05 of its
			// spot. From 1.0 away at WANDER_RATE that takes about ln(20) / 1.2 = 2.5 seconds.
			if (flight_pos[i].distance_to(flight_target[i]) < LANDED_WITHIN) {
				landed[i] = true;
				flight_timer[i] = 0.0f;
				rate = SETTLE_RATE;
			}
		} else {
			const float a = 0.8f * time + 2.0f * fi;
			flight_target[i] = Vector3(0.8f * std::cos(a), 0.9f + 0.2f * std::sin(1.4f * time + fi), 0.6f * std::sin(a));
		}

		// The cap at 1 keeps a long frame from overshooting: at 1.2 a second, a one-second hitch
		// would otherwise step 20% past the target.
		const float k = std::min(rate * p_delta, 1.0f);
		flight_pos[i] += (flight_target[i] - flight_pos[i]) * k;
		butterfly->set_position(flight_pos[i]);

		MeshInstance3D *right = butterfly_wings[i][0];
		MeshInstance3D *left = butterfly_wings[i][1];
		if (landed[i]) {
			if (right) {
				right->set_rotation(Vector3(0, -1.2f, 0));
			}
			if (left) {
				left->set_rotation(Vector3(0, 1.2f, 0));
			}
			landed_count++;
		} else {
			// Set only in flight, so a resting butterfly keeps the heading it landed with.
			butterfly->set_rotation(Vector3(0, fi - 1.2f * time, 0));
			const float beat = 0.9f * std::sin(12.0f * time + fi);
			if (right) {
				right->set_rotation(Vector3(0, beat, 0));
			}
			if (left) {
				left->set_rotation(Vector3(0, -beat, 0));
			}
		}
		// Counts the butterflies that exist, not those in a camera's view.
		visible_count++;
	}
}

} // namespace godot
