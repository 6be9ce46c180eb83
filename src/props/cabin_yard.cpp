/*
 * Places a set of still props around the cabin once, at ready, and does nothing afterwards. build
 * finds the neighbouring home node and hangs a pivot for most props on it, so their coordinates
 * are in the home's frame and they are freed with the home, not with this node. Without a home, or
 * in the editor, nothing is built.
 */
#include "props/cabin_yard.h"

#include "kit/editor.h"
#include "kit/lookup.h"
#include "kit/mesh.h"

#include <godot_cpp/core/class_db.hpp>
#include <godot_cpp/core/math.hpp>

#include <cmath>

namespace godot {

namespace {

const Color HANDLE_WOOD(0.58f, 0.42f, 0.24f);

} // namespace

void CabinYard::_bind_methods() {}

void CabinYard::_notification(int p_what) {
	switch (p_what) {
		case NOTIFICATION_READY: {
			if (in_editor()) {
				return;
			}
			build();
		} break;
		default:
			break;
	}
}

void CabinYard::build() {
	Node3D *home = find_neighbour<Node3D>(this, "Homestead", Lookup::SIBLING);
	if (!home) {
		return;
	}
	const Ref<Shader> shader = load_toon_shader();

	// The block is 0.45 high and centred at 0.225, so it stands on y = 0. The two boxes after it
	// share one lean, which keeps head and handle in line.
	Node3D *block = add_pivot(home, "ChoppingBlock", Vector3(-3.2f, 0, 5.4f));
	add_toon_mesh(block, make_cylinder_mesh(0.28f, 0.3f, 0.45f, 12, 1), shader, Color(0.3f, 0.2f, 0.11f), Vector3(0, 0.225f, 0), Vector3(), Vector3(1, 1, 1), 0.25f);
	add_toon_box(block, shader, Vector3(0.045f, 0.55f, 0.045f), Vector3(0.1f, 0.58f, 0.02f), HANDLE_WOOD, Vector3(0, 0, -0.35f));
	add_toon_box(block, shader, Vector3(0.18f, 0.12f, 0.035f), Vector3(-0.11f, 0.77f, 0.02f), Color(0.3f, 0.31f, 0.32f), Vector3(0, 0, -0.35f));

	// Each log lies along the pile's x axis, the way its rows step.
	Node3D *pile = add_pivot(home, "Woodpile", Vector3(-4.15f, 0, 4.1f));
	// One mesh and one material serve all six logs.
	const Ref<CylinderMesh> log = make_cylinder_mesh(0.085f, 0.085f, 0.92f, 8, 1);
	const Ref<ShaderMaterial> bark = make_toon_material(shader, Color(0.42f, 0.29f, 0.15f), 0.25f);
	for (int row = 0; row < 3; row++) {
		for (int j = 0; j < 3 - row; j++) {
			// Rows hold 3, 2 and 1 logs. Each row shifts by 0.1, half the spacing, so a log rests
			// over a gap: row 1 starts at x = -0.08, between -0.18 and 0.02 below it, at y = 0.25.
			const Vector3 at(0.2f * static_cast<float>(j) - 0.18f + 0.1f * static_cast<float>(row), 0.16f * static_cast<float>(row) + 0.09f, 0);
			add_material_mesh(pile, log, bark, at, Vector3(0, 0, 1.5707964f));
		}
	}

	const Vector3 pot_places[2] = { Vector3(-0.95f, 0, 3.95f), Vector3(0.95f, 0, 3.95f) };
	for (int p = 0; p < 2; p++) {
		Node3D *pot = add_pivot(home, "FlowerPot" + String::num_int64(p), pot_places[p]);
		add_toon_mesh(pot, make_cylinder_mesh(0.14f, 0.1f, 0.22f, 9, 1), shader, Color(0.72f, 0.4f, 0.24f), Vector3(0, 0.11f, 0), Vector3(), Vector3(1, 1, 1), 0.3f);
		add_toon_sphere(pot, shader, Vector3(0, 0.25f, 0), Color(0.26f, 0.5f, 0.24f), 0.15f);
		for (int k = 0; k < 3; k++) {
			// Blossoms stand a third of a turn apart, each 0.015 higher than the last; k = 1 lands
			// near (-0.04, 0.365, 0.069).
			const float a = static_cast<float>(Math_TAU) * static_cast<float>(k) / 3.0f;
			add_toon_sphere(pot, shader, Vector3(0.08f * std::cos(a), 0.35f + 0.015f * static_cast<float>(k), 0.08f * std::sin(a)), Color(0.94f, 0.52f, 0.6f), 0.035f);
		}
	}

	// The mat's underside is 2.5 mm above y = 0, so it does not share a plane with a floor at that
	// height.
	add_toon_box(home, shader, Vector3(0.82f, 0.025f, 0.52f), Vector3(0, 0.015f, 4.25f), Color(0.62f, 0.52f, 0.36f));

	Node3D *broom = add_pivot(home, "Broom", Vector3(1.28f, 0, 4.32f));
	add_toon_box(broom, shader, Vector3(0.04f, 1.15f, 0.04f), Vector3(0.06f, 0.62f, 0), HANDLE_WOOD, Vector3(0, 0, 0.18f));
	add_toon_box(broom, shader, Vector3(0.18f, 0.28f, 0.1f), Vector3(0.2f, 0.14f, 0), Color(0.78f, 0.66f, 0.38f), Vector3(0, 0, 0.18f));

	Node3D *herbs = add_pivot(home, "HangingHerbs", Vector3(-1.35f, 2.58f, 4.28f));
	add_toon_box(herbs, shader, Vector3(0.46f, 0.02f, 0.02f), Vector3(), Color(0.62f, 0.53f, 0.36f));
	for (int k = 0; k < 3; k++) {
		const float x = 0.15f * static_cast<float>(k) - 0.15f;
		// The string reaches down to y = -0.17, inside the upper bundle, whose top is at -0.135,
		// so no gap shows.
		add_toon_box(herbs, shader, Vector3(0.015f, 0.16f, 0.015f), Vector3(x, -0.09f, 0), Color(0.72f, 0.62f, 0.4f));
		add_toon_sphere(herbs, shader, Vector3(x, -0.2f, 0), Color(0.28f, 0.42f, 0.22f), 0.065f);
		add_toon_sphere(herbs, shader, Vector3(x, -0.26f, 0.02f), Color(0.34f, 0.48f, 0.24f), 0.04f);
	}

	Node3D *crate = add_pivot(home, "KindlingCrate", Vector3(2.15f, 0, 4.9f));
	add_toon_box(crate, shader, Vector3(0.42f, 0.28f, 0.32f), Vector3(0, 0.14f, 0), Color(0.48f, 0.34f, 0.18f));
	for (int k = 0; k < 4; k++) {
		// Alternating leans of 0.3 and 0.6 rad keep the sticks from looking like one block.
		add_toon_box(crate, shader, Vector3(0.06f, 0.3f, 0.34f), Vector3(0.08f * static_cast<float>(k) - 0.12f, 0.3f, 0), HANDLE_WOOD, Vector3(k % 2 == 0 ? 0.3f : 0.6f, 0, 0));
	}
}

} // namespace godot
