/*
 * Lists a stone slab with small finds on it as decor pieces and lets a feather and a bell move in
 * the air. At READY the list goes to the shared builder along with the addresses of the feather
 * and bell members; processing starts after that, and advance() turns those two pivots each frame.
 * Both are driven by a single sway value, so they move in time with each other.
 */
#include "props/path_trinkets.h"

#include "kit/editor.h"
#include "kit/lookup.h"
#include "kit/mesh.h"

#include <godot_cpp/classes/plane_mesh.hpp>
#include <godot_cpp/core/class_db.hpp>

#include <cmath>

namespace godot {

namespace {

constexpr float PATH_TRINKETS_HALF_PI = 1.57079632679f;
const Color PAPER_WHITE(0.94f, 0.92f, 0.86f);

// r_feather and r_bell are handed to the two moving pivots through kept_in(), so they have to
// point at storage that outlives this call, as the node's members do.
std::vector<DecorPiece> path_trinkets_pieces(Node3D **r_feather, Node3D **r_bell) {
	std::vector<DecorPiece> pieces = {
		decor_box(Vector3(0.8f, 0.05f, 0.55f), Color(0.58f, 0.56f, 0.52f), Vector3(0, 0.025f, 0), Vector3(0, 0.15f, 0)),
	};
	const Color pebbles[] = { Color(0.62f, 0.34f, 0.28f), Color(0.34f, 0.44f, 0.56f), Color(0.7f, 0.6f, 0.3f) };
	for (int i = 0; i < 3; i++) {
		// The pebbles run diagonally, from (-0.24, -0.1) to (-0.04, 0), with the loop count
		// matching the colours.
		const float x = 0.1f * static_cast<float>(i) - 0.24f;
		const float z = 0.05f * static_cast<float>(i) - 0.1f;
		pieces.push_back(decor_ball(0.065f, pebbles[i], Vector3(x, 0.075f, z), Vector3(1.2f, 0.55f, 1.0f)));
		pieces.push_back(decor_ball(0.012f, Color(0.95f, 0.93f, 0.86f), Vector3(x + 0.02f, 0.095f, z + 0.01f)));
	}
	pieces.push_back(decor_cylinder(0.075f, 0.015f, 0.1f, 9, Color(0.9f, 0.8f, 0.66f), 0.3f, Vector3(0.16f, 0.08f, -0.1f), Vector3(PATH_TRINKETS_HALF_PI, 0.3f, 0)).with_rings(2));
	// decor_row() gives the index that on() takes, so a pivot has to be added before the pieces
	// that hang from it.
	const int feather = decor_row(pieces, decor_pivot("Feather", Vector3(-0.02f, 0.1f, 0.12f)).kept_in(r_feather));
	pieces.push_back(decor_sheet(0.07f, 0.24f, PAPER_WHITE, Vector3(0, 0.1f, 0), Vector3(-PATH_TRINKETS_HALF_PI, 0, 0)).on(feather));
	pieces.push_back(decor_box(Vector3(0.008f, 0.26f, 0.008f), Color(0.7f, 0.66f, 0.58f), Vector3(0, 0.1f, 0)).on(feather));
	pieces.push_back(decor_box(Vector3(0.018f, 0.55f, 0.018f), Color(0.46f, 0.34f, 0.22f), Vector3(0.3f, 0.28f, 0.1f), Vector3(0, 0, 0.12f)));
	// The bell's parts lie below the pivot, from y 0 downwards, so it swings from its top.
	const int bell = decor_row(pieces, decor_pivot("Bell", Vector3(0.34f, 0.55f, 0.1f)).kept_in(r_bell));
	pieces.push_back(decor_cylinder(0.012f, 0.045f, 0.08f, 8, Color(0.78f, 0.62f, 0.28f), 0.2f, Vector3(0, -0.04f, 0)).on(bell));
	pieces.push_back(decor_ball(0.018f, Color(0.62f, 0.48f, 0.2f), Vector3(0, -0.09f, 0)).on(bell));
	// Has no kept_in(), so advance() doesn't move it; the pivot only turns hull, mast and sail
	// together.
	const int boat = decor_row(pieces, decor_pivot("ToyBoat", Vector3(0.05f, 0.08f, 0.2f), Vector3(0, 0.4f, 0)));
	pieces.push_back(decor_box(Vector3(0.22f, 0.05f, 0.09f), Color(0.52f, 0.34f, 0.2f), Vector3()).on(boat));
	pieces.push_back(decor_box(Vector3(0.012f, 0.22f, 0.012f), Color(0.62f, 0.48f, 0.28f), Vector3(0, 0.13f, 0)).on(boat));
	pieces.push_back(decor_sheet(0.12f, 0.16f, PAPER_WHITE, Vector3(0.06f, 0.14f, 0), Vector3()).on(boat));
	return pieces;
}

} // namespace

void PathTrinkets::advance(float p_delta) {
	time += p_delta;
	// Two sines of unequal speed keep the motion from looking like a plain pendulum. The sum stays
	// within 0.15 rad either way.
	sway = 0.12f * std::sin(1.3f * time) + 0.03f * std::sin(2.9f * time);
	if (bell) {
		// The bell swings fully about Z and at 0.7 of that about X, so at most about 0.105 rad
		// there.
		bell->set_rotation(Vector3(0.7f * sway, 0, sway));
	}
	if (feather) {
		// The feather's resting pose of 0.3 and 0.6 exists only here, since its pivot is listed
		// without a rotation. The sway shifts its pitch by at most 0.045 rad.
		feather->set_rotation(Vector3(0.3f + 0.3f * sway, 0.6f, 0.5f * sway));
	}
}

void PathTrinkets::_bind_methods() {
	ClassDB::bind_method(D_METHOD("get_item_types"), &PathTrinkets::get_item_types);
	ClassDB::bind_method(D_METHOD("get_sway"), &PathTrinkets::get_sway);
}

void PathTrinkets::_notification(int p_what) {
	switch (p_what) {
		case NOTIFICATION_READY: {
			if (in_editor()) {
				return;
			}
			// In the editor this is skipped and processing isn't turned on.
			build_decor_set(this, path_trinkets_pieces(&feather, &bell), DecorStand::ON_GROUND);
			set_process(true);
		} break;
		case NOTIFICATION_PROCESS: {
			advance(static_cast<float>(get_process_delta_time()));
		} break;
		default:
			break;
	}
}

} // namespace godot
