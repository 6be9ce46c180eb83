/*
 * Lists the pieces by hand in the node's own frame and builds them once the node is ready, outside
 * the editor. Nothing moves afterwards, so the node keeps no state.
 */
#include "props/winter_gear.h"

#include "kit/editor.h"

#include <godot_cpp/core/class_db.hpp>

#include <cmath>

namespace godot {

namespace {

std::vector<DecorPiece> winter_gear_pieces() {
	std::vector<DecorPiece> pieces;
	const Color runner(0.52f, 0.34f, 0.20f);
	pieces.push_back(decor_box(Vector3(0.08f, 0.06f, 0.9f), runner, Vector3(-0.22f, 0.04f, 0)));
	pieces.push_back(decor_box(Vector3(0.08f, 0.06f, 0.9f), runner, Vector3(0.22f, 0.04f, 0)));
	for (int i = 0; i < 3; i++) {
		// The slats lie at z = -0.28, 0 and 0.28. Their half width of 0.26 ends flush with the
		// runners' outer sides, at 0.22 + 0.04.
		pieces.push_back(decor_box(Vector3(0.52f, 0.04f, 0.1f), Color(0.62f, 0.44f, 0.26f), Vector3(0, 0.1f, -0.28f + 0.28f * static_cast<float>(i))));
	}
	pieces.push_back(decor_box(Vector3(0.02f, 0.02f, 0.5f), Color(0.76f, 0.68f, 0.52f), Vector3(0, 0.08f, 0.45f), Vector3(0.2f, 0, 0)));

	const Color red(0.78f, 0.26f, 0.24f);
	const Color blue(0.30f, 0.44f, 0.56f);
	pieces.push_back(decor_ball(0.07f, red, Vector3(0.55f, 0.06f, 0.10f), Vector3(1, 0.5f, 1.4f)));
	// The thumb sits 0.06 out and 0.06 back from its mitten; the blue pair repeats that offset
	// 0.15 farther along z.
	pieces.push_back(decor_box(Vector3(0.04f, 0.03f, 0.06f), red, Vector3(0.61f, 0.06f, 0.04f)));
	pieces.push_back(decor_ball(0.07f, blue, Vector3(0.55f, 0.06f, 0.25f), Vector3(1, 0.5f, 1.4f)));
	pieces.push_back(decor_box(Vector3(0.04f, 0.03f, 0.06f), blue, Vector3(0.61f, 0.06f, 0.19f)));

	const Color scarf(0.80f, 0.48f, 0.24f);
	pieces.push_back(decor_box(Vector3(0.16f, 0.03f, 0.55f), scarf, Vector3(-0.3f, 0.2f, 0.1f), Vector3(0, 0.2f, 0.3f)));
	pieces.push_back(decor_box(Vector3(0.16f, 0.18f, 0.03f), scarf, Vector3(-0.3f, 0.1f, 0.36f)));
	// Handle and blade share one tilt and must be turned together. The lean carries the handle's
	// lower end about 0.45 * sin(0.25) = 0.11 sideways, to x near -0.66, where the blade waits.
	pieces.push_back(decor_box(Vector3(0.035f, 0.9f, 0.035f), Color(0.56f, 0.42f, 0.26f), Vector3(-0.55f, 0.45f, -0.1f), Vector3(0, 0, -0.25f)));
	pieces.push_back(decor_box(Vector3(0.30f, 0.36f, 0.03f), Color(0.60f, 0.64f, 0.66f), Vector3(-0.68f, 0.1f, -0.18f), Vector3(0, 0, -0.25f)));
	for (int k = 0; k < 4; k++) {
		// Quarter turns put the snowballs on a ring of 0.1 round (0.05, 0.45), in front of the
		// sled.
		const float a = 1.5708f * static_cast<float>(k);
		pieces.push_back(decor_ball(0.075f, Color(0.93f, 0.96f, 1.0f), Vector3(0.05f + 0.1f * std::cos(a), 0.07f, 0.45f + 0.1f * std::sin(a))));
	}
	return pieces;
}

} // namespace

void WinterGear::_bind_methods() {
	ClassDB::bind_method(D_METHOD("get_item_types"), &WinterGear::get_item_types);
}

void WinterGear::_notification(int p_what) {
	if (p_what == NOTIFICATION_READY && !in_editor()) {
		build_decor_set(this, winter_gear_pieces(), DecorStand::ON_GROUND);
	}
}

} // namespace godot
