/*
 * Lists the camp's gear as a table of decor pieces and binds it to a lamp set, which is handed
 * this node's notifications. CampGear itself holds just the lantern's state: the flame, the sky
 * reference, a clock and the lit flag.
 */
#include "props/camp_gear.h"

#include <godot_cpp/core/math.hpp>

namespace godot {

namespace {

const Color LANTERN_METAL(0.3f, 0.28f, 0.26f);
// The map sheet and its two coloured patches share this turn so that they stay aligned. The
// patches lie at height 0.03 over the sheet's 0.02, which keeps their faces apart.
const Vector3 FACING_MAP(0, 0.15f, 0);

// The lantern's flame is the one piece handed back, through r_flame, so that the lamp can reach it
// later.
std::vector<DecorPiece> camp_gear_pieces(MeshInstance3D **r_flame) {
	return {
		decor_cylinder(0.18f, 0.18f, 0.92f, 10, Color(0.48f, 0.34f, 0.2f), 0.2f, Vector3(0, 0.18f, 0), Vector3(0, 0, Math_PI / 2)),
		decor_cylinder(0.055f, 0.048f, 0.1f, 9, Color(0.8f, 0.84f, 0.82f), 0.2f, Vector3(0.1f, 0.4f, 0.05f)),
		decor_box(Vector3(0.02f, 0.06f, 0.04f), Color(0.7f, 0.74f, 0.72f), Vector3(0.16f, 0.4f, 0.05f)),
		decor_box(Vector3(0.1f, 0.03f, 0.1f), LANTERN_METAL, Vector3(-0.3f, 0.03f, 0.25f)),
		decor_glass(0.05f, 0.06f, 0.15f, 8, Color(0.92f, 0.82f, 0.58f, 0.45f), Vector3(-0.3f, 0.13f, 0.25f)),
		decor_box(Vector3(0.11f, 0.02f, 0.11f), LANTERN_METAL, Vector3(-0.3f, 0.215f, 0.25f)),
		decor_flame(0.028f, 0.06f, Vector3(-0.3f, 0.14f, 0.25f)).kept_in(r_flame),
		decor_box(Vector3(0.44f, 0.006f, 0.3f), Color(0.94f, 0.9f, 0.76f), Vector3(0.42f, 0.02f, 0.1f), FACING_MAP),
		decor_box(Vector3(0.18f, 0.007f, 0.12f), Color(0.4f, 0.56f, 0.42f), Vector3(0.36f, 0.03f, 0.06f), FACING_MAP),
		decor_box(Vector3(0.1f, 0.007f, 0.14f), Color(0.6f, 0.46f, 0.3f), Vector3(0.52f, 0.03f, 0.16f), FACING_MAP),
		decor_cylinder(0.055f, 0.055f, 0.025f, 10, Color(0.34f, 0.32f, 0.28f), 0.2f, Vector3(0.06f, 0.03f, 0.3f)),
		decor_box(Vector3(0.06f, 0.006f, 0.014f), Color(0.8f, 0.24f, 0.2f), Vector3(0.06f, 0.045f, 0.3f), Vector3(0, 0.5f, 0)),
	};
}

const DecorLampSet CAMP_GEAR_LAMP = { camp_gear_pieces, 6.4f, 11.2f };

} // namespace

void CampGear::_bind_methods() {
	bind_decor_lamp_set<CampGear>();
}

void CampGear::_notification(int p_what) {
	CAMP_GEAR_LAMP.notify(this, p_what, lamp_flame, sky, time, lamp_on);
}

} // namespace godot
