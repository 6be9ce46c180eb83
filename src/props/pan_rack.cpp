/*
 * Describes a kitchen rack as a list of decor pieces and hands the list to the shared decor
 * builder once, at READY. The pieces use the rack's own coordinates, and the fixed yaw is passed
 * along separately, so the layout can be edited without thinking about the wall.
 */
#include "props/pan_rack.h"

#include "kit/editor.h"

#include <godot_cpp/core/class_db.hpp>

namespace godot {

namespace {

// The rack belongs to one kitchen wall; the rounded quarter turn is the one it was laid out with.
constexpr float RACK_YAW = -1.5708f;
const Color RAIL_WOOD(0.46f, 0.40f, 0.32f);
const Color LADLE_WOOD(0.50f, 0.38f, 0.24f);

std::vector<DecorPiece> pan_rack_pieces() {
	std::vector<DecorPiece> pieces = {
		decor_box(Vector3(0.9f, 0.05f, 0.05f), RAIL_WOOD, Vector3(0, 0.40f, 0)),
		decor_box(Vector3(0.05f, 0.10f, 0.16f), RAIL_WOOD, Vector3(-0.40f, 0.36f, -0.06f)),
		decor_box(Vector3(0.05f, 0.10f, 0.16f), RAIL_WOOD, Vector3(0.40f, 0.36f, -0.06f)),
	};
	// Positions and colours are paired by index, and the loop below expects three of each.
	const float xs[] = { -0.28f, 0.02f, 0.30f };
	const Color pot_colors[] = { Color(0.34f, 0.32f, 0.30f), Color(0.52f, 0.40f, 0.28f), Color(0.40f, 0.42f, 0.44f) };
	for (int i = 0; i < 3; i++) {
		// Each pot is a size larger than the one to its left.
		const float grow = 0.02f * static_cast<float>(i);
		pieces.push_back(decor_box(Vector3(0.02f, 0.10f, 0.02f), Color(0.30f, 0.28f, 0.26f), Vector3(xs[i], 0.35f, 0)));
		// Only the radii grow; the height stays 0.16. The middle pot's wider radius reaches x 0.02
		// + 0.13 = 0.15, just where the right one begins at 0.30 - 0.15, so a larger step needs
		// new positions too.
		pieces.push_back(decor_cylinder(0.11f + grow, 0.09f + grow, 0.16f, 12, pot_colors[i], 0.2f, Vector3(xs[i], 0.18f, 0.02f)));
		pieces.push_back(decor_box(Vector3(0.04f, 0.02f, 0.20f), pot_colors[i], Vector3(xs[i], 0.26f, 0.16f)));
	}

	pieces.push_back(decor_box(Vector3(0.02f, 0.28f, 0.02f), LADLE_WOOD, Vector3(0.16f, 0.15f, 0.10f)));
	// Centred at the handle's lower end, y 0.01, to form the bowl.
	pieces.push_back(decor_ball(0.05f, LADLE_WOOD, Vector3(0.16f, 0.01f, 0.10f)));
	pieces.push_back(decor_box(Vector3(0.16f, 0.02f, 0.16f), Color(0.62f, 0.42f, 0.34f), Vector3(-0.25f, 0.01f, 0.15f), Vector3(0, 0.4f, 0)));
	return pieces;
}

} // namespace

void PanRack::_bind_methods() {
	ClassDB::bind_method(D_METHOD("get_item_types"), &PanRack::get_item_types);
}

void PanRack::_notification(int p_what) {
	// Nothing is built in the editor, so the rack appears only in the running game.
	if (p_what == NOTIFICATION_READY && !in_editor()) {
		build_turned_decor_set(this, pan_rack_pieces(), RACK_YAW);
	}
}

} // namespace godot
