/*
 * Puts together a fixed group of props from simple shapes when the node becomes ready outside the
 * editor. barn_tools_pieces lists the shapes with their sizes, colours and places, and the ready
 * handler passes that list to build_decor_set along with the node. The places are plain numbers
 * that depend on each other, so parts of one prop have to be moved together.
 */
#include "props/barn_tools.h"

#include "kit/editor.h"

#include <godot_cpp/core/class_db.hpp>

namespace godot {

namespace {

const Color HOOP_GREY(0.36f, 0.34f, 0.30f);
const Color STOOL_LEG(0.48f, 0.34f, 0.20f);
const Color CAN_LID(0.56f, 0.58f, 0.60f);

std::vector<DecorPiece> barn_tools_pieces() {
	std::vector<DecorPiece> pieces;
	pieces.push_back(decor_cylinder(0.16f, 0.13f, 0.28f, 12, Color(0.56f, 0.40f, 0.24f), 0.2f, Vector3(-0.45f, 0.14f, 0.05f)));
	// Both hoops have radius 0.158, wider than the tapering bucket where they sit: the wall is
	// about 0.139 at height 0.08 and 0.154 at 0.22, so the hoops show outside it.
	pieces.push_back(decor_cylinder(0.158f, 0.158f, 0.02f, 12, HOOP_GREY, 0.15f, Vector3(-0.45f, 0.08f, 0.05f)));
	pieces.push_back(decor_cylinder(0.158f, 0.158f, 0.02f, 12, HOOP_GREY, 0.15f, Vector3(-0.45f, 0.22f, 0.05f)));
	pieces.push_back(decor_box(Vector3(0.3f, 0.02f, 0.02f), Color(0.44f, 0.32f, 0.20f), Vector3(-0.45f, 0.30f, 0.05f)));

	pieces.push_back(decor_box(Vector3(0.4f, 0.05f, 0.34f), Color(0.58f, 0.44f, 0.28f), Vector3(-0.02f, 0.42f, -0.30f)));
	const Vector3 legs[] = { Vector3(-0.15f, 0.21f, -0.44f), Vector3(0.11f, 0.21f, -0.44f), Vector3(-0.15f, 0.21f, -0.18f), Vector3(0.11f, 0.21f, -0.18f) };
	// A leg 0.42 high centred at 0.21 runs from the ground to 0.42, which ends inside the seat
	// board that spans 0.395 to 0.445.
	for (const Vector3 &leg : legs) {
		pieces.push_back(decor_box(Vector3(0.04f, 0.42f, 0.04f), STOOL_LEG, leg));
	}

	// The can is stacked by height: the body ends at 0.40, the neck spans 0.40 to 0.50, and the
	// lid starts at 0.495 so that it overlaps the neck without a gap. The handles stand 0.13 to
	// either side of the centre at x 0.38.
	pieces.push_back(decor_cylinder(0.11f, 0.13f, 0.4f, 12, Color(0.66f, 0.68f, 0.70f), 0.25f, Vector3(0.38f, 0.20f, 0.06f)));
	pieces.push_back(decor_cylinder(0.07f, 0.10f, 0.1f, 10, Color(0.62f, 0.64f, 0.66f), 0.25f, Vector3(0.38f, 0.45f, 0.06f)));
	pieces.push_back(decor_box(Vector3(0.13f, 0.02f, 0.13f), CAN_LID, Vector3(0.38f, 0.505f, 0.06f)));
	pieces.push_back(decor_box(Vector3(0.02f, 0.14f, 0.03f), CAN_LID, Vector3(0.25f, 0.34f, 0.06f)));
	pieces.push_back(decor_box(Vector3(0.02f, 0.14f, 0.03f), CAN_LID, Vector3(0.51f, 0.34f, 0.06f)));

	pieces.push_back(decor_block(Vector3(0.3f, 0.36f, 0.22f), Color(0.74f, 0.64f, 0.46f), 0.2f, Vector3(0.02f, 0.18f, 0.34f), Vector3(0, 0.3f, 0.06f)));
	pieces.push_back(decor_box(Vector3(0.22f, 0.02f, 0.02f), Color(0.52f, 0.42f, 0.28f), Vector3(0.02f, 0.31f, 0.34f), Vector3(0, 0.3f, 0)));

	pieces.push_back(decor_torus(0.09f, 0.12f, 14, 4, Color(0.42f, 0.42f, 0.44f), 0.2f, Vector3(-0.42f, 0.045f, 0.40f), Vector3(1.5708f, 0.2f, 0)));
	return pieces;
}

} // namespace

void BarnTools::_bind_methods() {
	ClassDB::bind_method(D_METHOD("get_item_types"), &BarnTools::get_item_types);
}

void BarnTools::_notification(int p_what) {
	// The engine sends ready once unless it is requested again, so re-entering the tree does not
	// add a second set.
	if (p_what == NOTIFICATION_READY && !in_editor()) {
		build_decor_set(this, barn_tools_pieces(), DecorStand::ON_GROUND);
	}
}

} // namespace godot
