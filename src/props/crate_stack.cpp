/*
 * Describes a still group of crates, barrels and a sack as a list of decor pieces and hands it to
 * build_decor_set() once, on READY outside the editor. Repeated shapes share a mesh and differ by
 * pose; nothing is updated afterwards.
 */
#include "props/crate_stack.h"

#include "kit/editor.h"

#include <godot_cpp/core/class_db.hpp>

#include <vector>

namespace godot {

namespace {

// On a mesh of unit size, the first vector of a pose is the finished size.
const Vector3 UNIT(1, 1, 1);

// Heights are chosen so that things rest on each other: the first crate is 0.44 high and centred
// at 0.22, and the second, 0.38 high, is centred at 0.44 + 0.19 = 0.63. Resizing one means moving
// the other.
std::vector<DecorPiece> crate_stack_pieces() {
	std::vector<DecorPiece> pieces = {
		decor_multi("Crates", decor_block(UNIT, Color(0.54f, 0.38f, 0.23f), 0.2f, Vector3()), decor_poses({
																									  { Vector3(0.54f, 0.44f, 0.46f), Vector3(), Vector3(-0.1f, 0.22f, 0) },
																									  { Vector3(0.46f, 0.38f, 0.4f), Vector3(0, 0.18f, 0), Vector3(-0.1f, 0.63f, 0.02f) },
																									  { Vector3(0.4f, 0.34f, 0.36f), Vector3(0, -0.12f, 0), Vector3(-0.62f, 0.17f, 0.1f) },
																							  })),
	};

	std::vector<DecorPose> slats;
	for (int i = 0; i < 3; i++) {
		// The slat mesh already has its real size, so the pose leaves it unscaled. Slats sit 5 mm
		// deep in the front face of the lower crate, which is at z = 0.23.
		slats.push_back({ UNIT, Vector3(), Vector3(-0.1f, 0.1f + 0.13f * static_cast<float>(i), 0.235f) });
	}
	pieces.push_back(decor_multi("Slats", decor_block(Vector3(0.56f, 0.03f, 0.02f), Color(0.42f, 0.29f, 0.18f), 0.2f, Vector3()), decor_poses(slats)));

	std::vector<DecorPose> barrels;
	std::vector<DecorPose> hoops;
	for (int b = 0; b < 2; b++) {
		const float x = 0.55f + 0.3f * static_cast<float>(b);
		const float z = 0.15f * static_cast<float>(b);
		barrels.push_back({ Vector3(0.2f, 0.46f, 0.2f), Vector3(), Vector3(x, 0.23f, z) });
		for (int h = 0; h < 2; h++) {
			// Hoops are 5 mm wider in radius than the barrel's 0.2, so they stand out from its
			// wall.
			hoops.push_back({ Vector3(0.205f, 0.02f, 0.205f), Vector3(), Vector3(x, 0.1f + 0.24f * static_cast<float>(h), z) });
		}
	}
	pieces.push_back(decor_multi("Barrels", decor_cylinder(1.0f, 0.85f, 1.0f, 12, Color(0.5f, 0.34f, 0.2f), 0.2f, Vector3()), decor_poses(barrels)));
	pieces.push_back(decor_multi("Hoops", decor_cylinder(1.0f, 1.0f, 1.0f, 12, Color(0.36f, 0.34f, 0.3f), 0.15f, Vector3()), decor_poses(hoops)));

	pieces.push_back(decor_box(Vector3(0.32f, 0.38f, 0.24f), Color(0.72f, 0.62f, 0.44f), Vector3(0.22f, 0.19f, 0.48f), Vector3(0, 0.3f, 0.05f)));
	pieces.push_back(decor_box(Vector3(0.24f, 0.02f, 0.02f), Color(0.52f, 0.42f, 0.28f), Vector3(0.22f, 0.34f, 0.48f), Vector3(0, 0.3f, 0)));
	return pieces;
}

} // namespace

void CrateStack::_bind_methods() {
	ClassDB::bind_method(D_METHOD("get_item_types"), &CrateStack::get_item_types);
}

void CrateStack::_notification(int p_what) {
	if (p_what == NOTIFICATION_READY && !in_editor()) {
		build_decor_set(this, crate_stack_pieces(), DecorStand::ON_GROUND);
	}
}

} // namespace godot
