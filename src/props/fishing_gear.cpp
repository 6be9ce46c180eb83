/*
 * Describes a corner of fishing equipment as a list of simple coloured shapes and has it built
 * once. On READY, outside the editor, the list is made and handed straight to build_decor_set with
 * the on-ground stand. This code keeps no copy of it and does no work per frame.
 */
#include "props/fishing_gear.h"

#include "kit/editor.h"

#include <godot_cpp/core/class_db.hpp>

#include <cmath>

namespace godot {

namespace {

const Color RACK_WOOD(0.46f, 0.32f, 0.2f);
const Color WADERS_LEG(0.3f, 0.38f, 0.32f);
const Vector3 WADERS_TURN(0, 0.4f, 0);
const Vector3 NET_TILT(1.2f, 0, 0);

// Positions are part centres in the set's own frame. Parts that belong together share a rotation
// constant, such as the hoop and its net, so change the constant and not a single piece.
std::vector<DecorPiece> fishing_gear_pieces() {
	std::vector<DecorPiece> pieces = {
		decor_box(Vector3(0.06f, 1.2f, 0.06f), RACK_WOOD, Vector3(-0.4f, 0.6f, 0)),
		decor_box(Vector3(0.5f, 0.04f, 0.06f), RACK_WOOD, Vector3(-0.4f, 0.95f, 0)),
		decor_cylinder(0.006f, 0.012f, 1.45f, 5, Color(0.3f, 0.26f, 0.22f), 0.2f, Vector3(-0.34f, 0.75f, 0.06f), Vector3(0.06f, 0, 0)),
		decor_cylinder(0.006f, 0.012f, 1.45f, 5, Color(0.52f, 0.36f, 0.22f), 0.2f, Vector3(-0.26f, 0.75f, 0.09f), Vector3(0.06f, 0, 0.1f)),
		decor_box(Vector3(0.42f, 0.22f, 0.28f), Color(0.4f, 0.44f, 0.38f), Vector3(0.12f, 0.11f, -0.05f)),
		decor_box(Vector3(0.44f, 0.04f, 0.3f), Color(0.32f, 0.36f, 0.32f), Vector3(0.12f, 0.24f, -0.05f)),
		decor_box(Vector3(0.06f, 0.03f, 0.02f), Color(0.8f, 0.7f, 0.34f), Vector3(0.12f, 0.19f, 0.1f)),
		decor_torus(0.16f, 0.2f, 16, 4, Color(0.62f, 0.56f, 0.38f), 0.2f, Vector3(0.42f, 0.55f, 0.1f), NET_TILT),
		decor_net(0.17f, 0.05f, 0.26f, 10, Color(0.86f, 0.88f, 0.82f, 0.45f), Vector3(0.42f, 0.42f, 0.18f), NET_TILT),
		decor_box(Vector3(0.03f, 0.55f, 0.03f), Color(0.56f, 0.42f, 0.26f), Vector3(0.42f, 0.25f, 0)),
		decor_cylinder(0.12f, 0.1f, 0.22f, 10, Color(0.44f, 0.52f, 0.54f), 0.2f, Vector3(-0.25f, 0.11f, -0.35f)),
	};
	// Three balls ride about a third of a turn apart, 0.04 from the axis of the wide cylinder
	// above. Its top is at 0.22 and they span 0.212 to 0.268, so they show over the rim. Ball 1
	// lands near x = -0.27, z = -0.315.
	for (int i = 0; i < 3; i++) {
		const float a = 2.1f * static_cast<float>(i);
		const Color paint = i == 0 ? Color(0.86f, 0.3f, 0.24f) : Color(0.92f, 0.9f, 0.84f);
		pieces.push_back(decor_sphere(0.028f, 0.056f, 16, 8, paint, 0.35f, Vector3(-0.25f + 0.04f * std::cos(a), 0.24f, -0.35f + 0.04f * std::sin(a))));
	}
	pieces.push_back(decor_box(Vector3(0.24f, 0.36f, 0.12f), Color(0.34f, 0.42f, 0.36f), Vector3(0.3f, 0.24f, 0.38f), WADERS_TURN));
	for (int k = 0; k < 2; k++) {
		// The legs sit at x = 0.24 and 0.36, either side of the body's 0.3. They reach up to 0.2
		// while the body starts at 0.06, and that overlap hides the joint.
		pieces.push_back(decor_box(Vector3(0.1f, 0.28f, 0.1f), WADERS_LEG, Vector3(0.24f + 0.12f * static_cast<float>(k), 0.06f, 0.4f), WADERS_TURN));
	}
	return pieces;
}

} // namespace

void FishingGear::_bind_methods() {
	ClassDB::bind_method(D_METHOD("get_item_types"), &FishingGear::get_item_types);
}

void FishingGear::_notification(int p_what) {
	if (p_what == NOTIFICATION_READY && !in_editor()) {
		build_decor_set(this, fishing_gear_pieces(), DecorStand::ON_GROUND);
	}
}

} // namespace godot
