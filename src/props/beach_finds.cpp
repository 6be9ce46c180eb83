/*
 * Lays out a fixed group of shoreline props when the node becomes ready outside the editor.
 * beach_finds_pieces fills one list and the ready handler gives it to build_decor_set. Order
 * matters for the starfish: its pivot row has to be in the list before the arms, which attach
 * themselves through the number decor_row returned.
 */
#include "props/beach_finds.h"

#include "kit/editor.h"

#include <godot_cpp/core/class_db.hpp>

#include <cmath>

namespace godot {

namespace {

std::vector<DecorPiece> beach_finds_pieces() {
	std::vector<DecorPiece> pieces;
	pieces.push_back(decor_box(Vector3(0.5f, 0.08f, 0.09f), Color(0.72f, 0.64f, 0.52f), Vector3(-0.05f, 0.05f, 0), Vector3(0, 0.2f, 0.05f)));
	pieces.push_back(decor_box(Vector3(0.12f, 0.06f, 0.07f), Color(0.66f, 0.58f, 0.46f), Vector3(0.24f, 0.06f, 0.03f), Vector3(0, 0.6f, 0.1f)));

	pieces.push_back(decor_jar(0.06f, 0.055f, 0.14f, 9, Color(0.70f, 0.86f, 0.90f, 0.40f), Vector3(0.28f, 0.08f, -0.10f)));
	const Color sea_glass[] = { Color(0.40f, 0.66f, 0.62f), Color(0.56f, 0.50f, 0.74f), Color(0.74f, 0.82f, 0.56f) };
	for (int k = 0; k < 3; k++) {
		// The beads step diagonally, at x 0.25, 0.28 and 0.31 with z -0.10, -0.08 and -0.06.
		pieces.push_back(decor_sphere(0.022f, 0.044f, 16, 8, sea_glass[k], 0.35f, Vector3(0.28f + 0.03f * static_cast<float>(k - 1), 0.04f, -0.10f + 0.02f * static_cast<float>(k))));
	}

	// The quarter turn about z lays the bottle along x. The note shares its centre and is shorter,
	// 0.12 against 0.18, so it stays within the bottle's length.
	pieces.push_back(decor_jar(0.032f, 0.045f, 0.18f, 8, Color(0.42f, 0.58f, 0.46f, 0.70f), Vector3(-0.30f, 0.10f, -0.16f), 0.2f, Vector3(0, 0, 1.5708f)));
	pieces.push_back(decor_box(Vector3(0.12f, 0.03f, 0.03f), Color(0.92f, 0.88f, 0.76f), Vector3(-0.30f, 0.10f, -0.16f), Vector3(0, 0.4f, 0)));

	const int starfish = decor_row(pieces, decor_pivot("Starfish", Vector3(0.08f, 0.03f, 0.18f)));
	// Each arm lies along its own radius, 72° from the next.
	for (int k = 0; k < BeachFinds::STARFISH_ARMS; k++) {
		const float angle = 1.2566f * static_cast<float>(k);
		// A positive turn about y swings +x towards -z, while the arm's centre moves towards +z,
		// hence the negated angle. Arm 1 is centred near (0.017, 0.052).
		pieces.push_back(decor_box(Vector3(0.13f, 0.025f, 0.045f), Color(0.84f, 0.48f, 0.34f), Vector3(0.055f * std::cos(angle), 0, 0.055f * std::sin(angle)), Vector3(0, -angle, 0)).on(starfish));
	}

	pieces.push_back(decor_sheet(0.06f, 0.18f, Color(0.94f, 0.92f, 0.86f), Vector3(-0.12f, 0.04f, 0.24f), Vector3(-1.5708f, 0.5f, 0)));
	// The quill repeats the vane's 0.5 yaw and lies 0.005 higher, so the two stay aligned and do
	// not share a plane.
	pieces.push_back(decor_box(Vector3(0.006f, 0.006f, 0.2f), Color(0.72f, 0.68f, 0.60f), Vector3(-0.12f, 0.045f, 0.24f), Vector3(0, 0.5f, 0)));
	return pieces;
}

} // namespace

void BeachFinds::_bind_methods() {
	ClassDB::bind_method(D_METHOD("get_item_types"), &BeachFinds::get_item_types);
}

void BeachFinds::_notification(int p_what) {
	if (p_what == NOTIFICATION_READY && !in_editor()) {
		build_decor_set(this, beach_finds_pieces(), DecorStand::ON_GROUND);
	}
}

} // namespace godot
