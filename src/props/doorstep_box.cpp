/*
 * Lays out a box with bottles, a newspaper, a parcel and a flower as a list of decor pieces, and
 * has them built once when the node becomes ready outside the editor. No work is done per frame.
 */
#include "props/doorstep_box.h"

#include "kit/editor.h"

#include <godot_cpp/core/class_db.hpp>

#include <cmath>

namespace godot {

namespace {

const Color BOTTLE_WHITE(0.94f, 0.94f, 0.9f);
const Color BOTTLE_BASE(0.9f, 0.9f, 0.86f);
const Color PARCEL_TAPE(0.62f, 0.54f, 0.4f);
const Vector3 PAPER_TURN(0, 0.2f, 0);
const Vector3 PARCEL_TURN(0, 0.3f, 0);

std::vector<DecorPiece> doorstep_box_pieces() {
	std::vector<DecorPiece> pieces = {
		decor_box(Vector3(0.46f, 0.26f, 0.34f), Color(0.56f, 0.4f, 0.24f), Vector3(0, 0.13f, 0)),
		decor_box(Vector3(0.48f, 0.03f, 0.36f), Color(0.44f, 0.31f, 0.19f), Vector3(0, 0.27f, 0)),
	};
	for (int k = 0; k < 2; k++) {
		// The bottles stand at x = -0.12 and 0.01, each a cylinder with a ball rounding its foot.
		const float x = 0.13f * static_cast<float>(k) - 0.12f;
		pieces.push_back(decor_cylinder(0.045f, 0.055f, 0.2f, 9, BOTTLE_WHITE, 0.25f, Vector3(x, 0.38f, -0.04f)));
		pieces.push_back(decor_ball(0.045f, BOTTLE_BASE, Vector3(x, 0.29f, -0.04f)));
	}
	pieces.push_back(decor_box(Vector3(0.22f, 0.04f, 0.16f), Color(0.9f, 0.88f, 0.82f), Vector3(0.16f, 0.3f, 0.08f), PAPER_TURN));
	// The paper's top is at 0.3 + 0.02 = 0.32, exactly where this thin sheet begins. Both use the
	// same turn so that their edges stay parallel.
	pieces.push_back(decor_box(Vector3(0.2f, 0.01f, 0.14f), Color(0.7f, 0.7f, 0.66f), Vector3(0.16f, 0.325f, 0.08f), PAPER_TURN));
	pieces.push_back(decor_box(Vector3(0.26f, 0.18f, 0.22f), Color(0.72f, 0.58f, 0.4f), Vector3(-0.1f, 0.03f, 0.04f), PARCEL_TURN));
	// The strips are centred on the parcel's top at 0.12, so half their thickness shows, and they
	// overhang its sides by 0.005.
	pieces.push_back(decor_box(Vector3(0.27f, 0.01f, 0.03f), PARCEL_TAPE, Vector3(-0.1f, 0.12f, 0.04f), PARCEL_TURN));
	pieces.push_back(decor_box(Vector3(0.03f, 0.01f, 0.23f), PARCEL_TAPE, Vector3(-0.1f, 0.12f, 0.04f), PARCEL_TURN));
	pieces.push_back(decor_box(Vector3(0.02f, 0.16f, 0.02f), Color(0.32f, 0.48f, 0.22f), Vector3(0.18f, 0.38f, -0.1f), Vector3(0, 0, 0.15f)));
	for (int i = 0; i < 3; i++) {
		// 2.1 rad is close to a third of a circle. The balls are wider than their spacing, so they
		// merge into one blossom.
		const float a = 2.1f * static_cast<float>(i);
		const Color petal = i == 0 ? Color(0.86f, 0.44f, 0.48f) : Color(0.92f, 0.82f, 0.52f);
		pieces.push_back(decor_ball(0.035f, petal, Vector3(0.18f + 0.03f * std::cos(a), 0.47f, -0.1f + 0.03f * std::sin(a))));
	}
	return pieces;
}

} // namespace

void DoorstepBox::_bind_methods() {
	ClassDB::bind_method(D_METHOD("get_item_types"), &DoorstepBox::get_item_types);
}

void DoorstepBox::_notification(int p_what) {
	if (p_what == NOTIFICATION_READY && !in_editor()) {
		build_decor_set(this, doorstep_box_pieces(), DecorStand::AS_PLACED);
	}
}

} // namespace godot
