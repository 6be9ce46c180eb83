/*
 * This describes a pantry corner as a flat list of decor pieces and hands it to the shared decor
 * builder once, on READY, with a fixed yaw. Nothing runs after that. An object made of several
 * pieces has no parent of its own here, so its parts must be moved together.
 */
#include "props/kitchen_pantry.h"

#include "kit/editor.h"

#include <godot_cpp/core/class_db.hpp>

namespace godot {

namespace {

// The pantry's place in the kitchen fixes its facing; the rounded quarter turn is the one it was laid out with.
constexpr float PANTRY_YAW = -1.5708f;
constexpr float PIN_ROLL = 1.5707964f;
const Color BOARD_WOOD(0.52f, 0.36f, 0.22f);
const Color STICK_WOOD(0.60f, 0.48f, 0.30f);
const Color PIN_HANDLE(0.64f, 0.48f, 0.28f);

std::vector<DecorPiece> kitchen_pantry_pieces() {
	std::vector<DecorPiece> pieces = {
		decor_box(Vector3(0.28f, 0.40f, 0.22f), Color(0.90f, 0.86f, 0.74f), Vector3(0.30f, 0.20f, 0), Vector3(0, 0.2f, 0.05f)),
		decor_box(Vector3(0.20f, 0.02f, 0.02f), Color(0.66f, 0.54f, 0.38f), Vector3(0.30f, 0.36f, 0), Vector3(0, 0.2f, 0)),
		decor_box(Vector3(0.52f, 0.04f, 0.18f), BOARD_WOOD, Vector3(0.02f, 0.78f, -0.12f)),
		decor_box(Vector3(0.52f, 0.03f, 0.16f), BOARD_WOOD, Vector3(0.02f, 0.55f, -0.13f)),
	};
	// The loop below has its own count of four, so a colour added or removed here needs that bound
	// changed too.
	const Color spices[] = { Color(0.72f, 0.42f, 0.18f), Color(0.56f, 0.30f, 0.20f), Color(0.40f, 0.50f, 0.24f), Color(0.78f, 0.68f, 0.36f) };
	for (int i = 0; i < 4; i++) {
		// The jars stand at x -0.16, -0.04, 0.08 and 0.20. Their bottoms are at 0.84 - 0.0375 =
		// 0.8025, just above the upper board's top at 0.80.
		pieces.push_back(decor_cylinder(0.035f, 0.032f, 0.075f, 8, spices[i], 0.2f, Vector3(0.12f * static_cast<float>(i) - 0.16f, 0.84f, -0.12f)));
	}

	pieces.push_back(decor_jar(0.065f, 0.055f, 0.13f, 9, Color(0.86f, 0.62f, 0.16f, 0.85f), Vector3(-0.30f, 0.09f, 0.18f), 0.2f));
	pieces.push_back(decor_box(Vector3(0.13f, 0.025f, 0.13f), Color(0.86f, 0.68f, 0.36f), Vector3(-0.30f, 0.17f, 0.18f)));

	pieces.push_back(decor_cylinder(0.13f, 0.15f, 0.42f, 12, Color(0.54f, 0.38f, 0.24f), 0.2f, Vector3(0.32f, 0.21f, 0.30f)));
	// The stick spans heights 0.37 to 0.67, so its foot is hidden below the crock's rim at 0.42.
	pieces.push_back(decor_box(Vector3(0.03f, 0.30f, 0.03f), STICK_WOOD, Vector3(0.32f, 0.52f, 0.30f)));
	pieces.push_back(decor_box(Vector3(0.16f, 0.03f, 0.03f), STICK_WOOD, Vector3(0.32f, 0.68f, 0.30f)));

	// Cylinders stand along Y, and a quarter turn about Z lays them along X. The pin's body then
	// spans -0.26 to 0.16, and the handles, centred at -0.31 and 0.21, meet its ends exactly. A
	// new body length means new handle positions.
	const Vector3 roll(0, 0, PIN_ROLL);
	pieces.push_back(decor_cylinder(0.035f, 0.035f, 0.42f, 8, Color(0.78f, 0.62f, 0.38f), 0.2f, Vector3(-0.05f, 0.05f, 0.38f), roll));
	pieces.push_back(decor_cylinder(0.015f, 0.015f, 0.10f, 6, PIN_HANDLE, 0.2f, Vector3(-0.31f, 0.05f, 0.38f), roll));
	pieces.push_back(decor_cylinder(0.015f, 0.015f, 0.10f, 6, PIN_HANDLE, 0.2f, Vector3(0.21f, 0.05f, 0.38f), roll));
	return pieces;
}

} // namespace

void KitchenPantry::_bind_methods() {
	ClassDB::bind_method(D_METHOD("get_item_types"), &KitchenPantry::get_item_types);
}

void KitchenPantry::_notification(int p_what) {
	if (p_what == NOTIFICATION_READY && !in_editor()) {
		build_turned_decor_set(this, kitchen_pantry_pieces(), PANTRY_YAW);
	}
}

} // namespace godot
