/*
 * Lists the toys as pieces and builds them once when the node is ready, outside the editor. The
 * horse, train and doll each hang from a pivot: decor_row adds it and returns the number that the
 * toy's parts pass to on(). A pivot must therefore be added before its parts, and moving it moves
 * the whole toy.
 */
#include "props/wooden_toys.h"

#include "kit/editor.h"

#include <godot_cpp/core/class_db.hpp>
#include <godot_cpp/core/math.hpp>

namespace godot {

namespace {

std::vector<DecorPiece> wooden_toys_pieces() {
	std::vector<DecorPiece> pieces;
	// Blocks and marbles take these colours by the same index, so both loops must stay within
	// four.
	const Color toy[4] = { Color(0.80f, 0.30f, 0.26f), Color(0.32f, 0.52f, 0.76f), Color(0.86f, 0.70f, 0.28f), Color(0.36f, 0.58f, 0.38f) };
	pieces.push_back(decor_box(Vector3(0.56f, 0.28f, 0.4f), Color(0.58f, 0.42f, 0.26f), Vector3(0, 0.14f, 0)));
	for (int i = 0; i < 4; i++) {
		const float k = static_cast<float>(i);
		// Every second block sits one block height higher, so its top reaches 0.27 + 0.045 =
		// 0.315, above the toy box's top at 0.28.
		pieces.push_back(decor_box(Vector3(0.09f, 0.09f, 0.09f), toy[i], Vector3(0.09f * k - 0.16f, 0.18f + 0.09f * static_cast<float>(i % 2), 0.05f), Vector3(0, 0.3f * k, 0)));
	}

	// Parts below are placed from this pivot. The head's top lies at 0.17 + 0.15 = 0.32, just over
	// the box's top, while the legs stay below it.
	const int horse = decor_row(pieces, decor_pivot("ToyHorse", Vector3(0.25f, 0.17f, 0.05f), Vector3(0, 0.3f, 0)));
	pieces.push_back(decor_box(Vector3(0.2f, 0.1f, 0.08f), Color(0.66f, 0.46f, 0.28f), Vector3(0, 0.04f, 0)).on(horse));
	pieces.push_back(decor_box(Vector3(0.06f, 0.1f, 0.06f), Color(0.72f, 0.52f, 0.32f), Vector3(0.11f, 0.1f, 0)).on(horse));
	for (const Vector3 &leg : { Vector3(-0.07f, -0.04f, -0.03f), Vector3(0.07f, -0.04f, -0.03f), Vector3(-0.07f, -0.04f, 0.03f), Vector3(0.07f, -0.04f, 0.03f) }) {
		pieces.push_back(decor_box(Vector3(0.025f, 0.1f, 0.025f), Color(0.60f, 0.42f, 0.26f), leg).on(horse));
	}

	for (int i = 0; i < 4; i++) {
		pieces.push_back(decor_ball(0.025f, toy[i], Vector3(0.55f + 0.06f * static_cast<float>(i), 0.03f, 0.1f + 0.04f * static_cast<float>(i % 2))));
	}

	const int train = decor_row(pieces, decor_pivot("ToyTrain", Vector3(-0.05f, 0.03f, 0.3f)));
	pieces.push_back(decor_box(Vector3(0.24f, 0.24f, 0.24f), Color(0.42f, 0.52f, 0.34f), Vector3(0, 0.06f, 0)).on(train));
	pieces.push_back(decor_box(Vector3(0.1f, 0.12f, 0.1f), Color(0.36f, 0.46f, 0.30f), Vector3(0.06f, 0.16f, 0)).on(train));
	for (const Vector3 &wheel : { Vector3(-0.07f, 0.02f, -0.06f), Vector3(0.07f, 0.02f, -0.06f), Vector3(-0.07f, 0.02f, 0.06f), Vector3(0.07f, 0.02f, 0.06f) }) {
		// A cylinder stands along y; the quarter turn about x lays its axis along z, so the wheels
		// face the train's sides.
		pieces.push_back(decor_cylinder(0.025f, 0.025f, 0.02f, 8, Color(0.26f, 0.22f, 0.18f), 0.2f, wheel, Vector3(Math_PI / 2.0, 0, 0)).on(train));
	}

	const int doll = decor_row(pieces, decor_pivot("Doll", Vector3(-0.35f, 0.05f, 0.15f)));
	pieces.push_back(decor_ball(0.055f, Color(0.94f, 0.86f, 0.74f), Vector3(0, 0.14f, 0)).on(doll));
	pieces.push_back(decor_box(Vector3(0.1f, 0.14f, 0.08f), Color(0.80f, 0.42f, 0.42f), Vector3(0, 0.03f, 0)).on(doll));
	// The arms' inner faces at 0.045 overlap the body's side at 0.05, which leaves no gap at the
	// shoulders.
	pieces.push_back(decor_box(Vector3(0.03f, 0.1f, 0.03f), Color(0.94f, 0.86f, 0.74f), Vector3(-0.06f, 0.03f, 0)).on(doll));
	pieces.push_back(decor_box(Vector3(0.03f, 0.1f, 0.03f), Color(0.94f, 0.86f, 0.74f), Vector3(0.06f, 0.03f, 0)).on(doll));
	return pieces;
}

} // namespace

void WoodenToys::_bind_methods() {
	ClassDB::bind_method(D_METHOD("get_item_types"), &WoodenToys::get_item_types);
}

void WoodenToys::_notification(int p_what) {
	if (p_what == NOTIFICATION_READY && !in_editor()) {
		build_decor_set(this, wooden_toys_pieces(), DecorStand::ON_GROUND);
	}
}

} // namespace godot
