/*
 * Lays out a fixed still life as a list of coloured boxes and cylinders and hands it to
 * build_decor_set once, when the node becomes ready outside the editor. Nothing moves afterwards,
 * so there is no per-frame work.
 */
#include "props/tabletop_games.h"

#include "kit/editor.h"

#include <godot_cpp/core/class_db.hpp>

namespace godot {

namespace {

std::vector<DecorPiece> tabletop_games_pieces() {
	std::vector<DecorPiece> pieces;
	pieces.push_back(decor_box(Vector3(0.7f, 0.04f, 0.46f), Color(0.56f, 0.40f, 0.24f), Vector3(0, 0.02f, 0)));
	for (int i = 0; i < 5; i++) {
		const float k = static_cast<float>(i);
		// The board's top is at 0.04, so a tile 0.05 high rests on it with its centre at 0.065.
		const Vector3 at(0.08f * k - 0.26f, 0.065f, -0.1f);
		pieces.push_back(decor_box(Vector3(0.06f, 0.05f, 0.12f), i % 2 == 0 ? Color(0.92f, 0.90f, 0.84f) : Color(0.84f, 0.82f, 0.76f), at, Vector3(0, 0.25f * k, 0)));
		// One thousandth taller than the tile around the same centre, so the mark stands just
		// proud of its surface and does not flicker against it.
		pieces.push_back(decor_box(Vector3(0.01f, 0.051f, 0.06f), Color(0.30f, 0.28f, 0.26f), at));
	}
	for (int i = 0; i < 4; i++) {
		const float k = static_cast<float>(i);
		// The height step equals the card's thickness, so the cards stack without gaps; the
		// fourth, on top, is the red one.
		pieces.push_back(decor_box(Vector3(0.16f, 0.012f, 0.11f), i < 3 ? Color(0.94f, 0.92f, 0.86f) : Color(0.84f, 0.26f, 0.24f), Vector3(0.12f, 0.05f + 0.012f * k, -0.1f), Vector3(0, 0.15f * k, 0)));
	}
	pieces.push_back(decor_cylinder(0.075f, 0.065f, 0.12f, 9, Color(0.44f, 0.30f, 0.18f), 0.2f, Vector3(-0.22f, 0.1f, 0.14f)));
	for (int i = 0; i < 3; i++) {
		const float k = static_cast<float>(i);
		pieces.push_back(decor_box(Vector3(0.032f, 0.032f, 0.032f), Color(0.94f, 0.92f, 0.86f), Vector3(0.05f * k - 0.02f, 0.055f, 0.14f + 0.03f * static_cast<float>(i % 2)), Vector3(0, 0.6f * k, 0)));
	}
	pieces.push_back(decor_box(Vector3(0.16f, 0.08f, 0.16f), Color(0.58f, 0.42f, 0.26f), Vector3(0.26f, 0.08f, 0.14f)));
	// The lid's underside is at 0.125 - 0.005 = 0.12, exactly the top of the box below.
	pieces.push_back(decor_box(Vector3(0.17f, 0.01f, 0.17f), Color(0.46f, 0.32f, 0.20f), Vector3(0.26f, 0.125f, 0.14f)));
	pieces.push_back(decor_cylinder(0.045f, 0.005f, 0.09f, 8, Color(0.80f, 0.36f, 0.24f), 0.2f, Vector3(0.1f, 0.09f, 0.16f), Vector3(0, 0, 0.1f)));
	pieces.push_back(decor_box(Vector3(0.012f, 0.06f, 0.012f), Color(0.60f, 0.46f, 0.28f), Vector3(0.1f, 0.15f, 0.16f)));
	return pieces;
}

} // namespace

void TabletopGames::_bind_methods() {
	ClassDB::bind_method(D_METHOD("get_item_types"), &TabletopGames::get_item_types);
}

void TabletopGames::_notification(int p_what) {
	if (p_what == NOTIFICATION_READY && !in_editor()) {
		build_decor_set(this, tabletop_games_pieces(), DecorStand::ON_GROUND);
	}
}

} // namespace godot
