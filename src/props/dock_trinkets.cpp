/*
 * Lists the pieces of a cluttered deck and leaves building and lighting them to a shared decor
 * lamp set. The node itself only forwards its notifications, together with the flame, sky
 * reference, clock and lamp flag it owns.
 */
#include "props/dock_trinkets.h"

#include <godot_cpp/core/math.hpp>

#include <cmath>

namespace godot {

namespace {

const Vector3 LYING_FLAT(Math_PI / 2, 0, 0);
const Color TRAP_WOOD(0.46f, 0.34f, 0.22f);

std::vector<DecorPiece> dock_trinket_pieces(MeshInstance3D **r_flame) {
	std::vector<DecorPiece> pieces;
	pieces.push_back(decor_box(Vector3(1.4f, 0.04f, 1.0f), Color(0.52f, 0.4f, 0.26f), Vector3(0, 0.02f, 0)));
	// The coil's three turns are one mesh, each turn a little tighter and higher.
	const int coil = static_cast<int>(pieces.size());
	for (int i = 0; i < 3; i++) {
		const float f = static_cast<float>(i);
		DecorPiece turn = decor_torus(0.16f, 0.2f, 18, 4, Color(0.72f, 0.62f, 0.44f), 0.2f, Vector3(-0.42f, 0.055f + 0.018f * f, -0.18f), LYING_FLAT, Vector3(1 - 0.08f * f, 1, 1 - 0.08f * f));
		// coil was read before the first turn was pushed, so it is that turn's own index, 1 after
		// the board. The first turn keeps -1 and the other two point back to it; a piece pushed in
		// between would shift the index.
		turn.mesh_of = i > 0 ? coil : -1;
		pieces.push_back(turn);
	}
	pieces.push_back(decor_torus(0.16f, 0.25f, 18, 5, Color(0.9f, 0.46f, 0.22f), 0.2f, Vector3(0.15f, 0.2f, -0.15f), LYING_FLAT));
	for (int k = 0; k < 4; k++) {
		// Quarter turns around the ring's centre. Turning each band by -theta points its long side
		// outward, across the tube.
		const float theta = 1.5708f * static_cast<float>(k);
		pieces.push_back(decor_box(Vector3(0.09f, 0.03f, 0.05f), Color(0.94f, 0.92f, 0.86f), Vector3(0.15f + 0.2f * std::cos(theta), 0.2f, -0.15f + 0.2f * std::sin(theta)), Vector3(0, -theta, 0)));
	}
	pieces.push_back(decor_box(Vector3(0.09f, 0.07f, 0.09f), Color(0.28f, 0.26f, 0.24f), Vector3(0.42f, 0.075f, 0.2f)));
	pieces.push_back(decor_glass(0.045f, 0.055f, 0.13f, 8, Color(0.9f, 0.8f, 0.56f, 0.45f), Vector3(0.42f, 0.17f, 0.2f)));
	pieces.push_back(decor_box(Vector3(0.1f, 0.02f, 0.1f), Color(0.3f, 0.28f, 0.26f), Vector3(0.42f, 0.245f, 0.2f)));
	pieces.push_back(decor_flame(0.022f, 0.05f, Vector3(0.42f, 0.16f, 0.2f)).kept_in(r_flame));
	pieces.push_back(decor_box(Vector3(0.34f, 0.3f, 0.28f), Color(0.56f, 0.4f, 0.24f), Vector3(-0.05f, 0.19f, 0.3f)));
	for (int j = 0; j < 3; j++) {
		// The crate's front face is at z = 0.3 + 0.14 = 0.44, so each slat sinks 0.005 into it and
		// stands 0.015 proud.
		pieces.push_back(decor_box(Vector3(0.36f, 0.03f, 0.02f), Color(0.42f, 0.3f, 0.18f), Vector3(-0.05f, 0.08f + 0.1f * static_cast<float>(j), 0.445f)));
	}
	pieces.push_back(decor_box(Vector3(0.36f, 0.03f, 0.3f), TRAP_WOOD, Vector3(0.38f, 0.05f, -0.28f)));
	pieces.push_back(decor_box(Vector3(0.36f, 0.03f, 0.3f), TRAP_WOOD, Vector3(0.38f, 0.26f, -0.28f)));
	for (int k = 0; k < 4; k++) {
		// Each strand runs through the centre, so four steps of 45 degrees give eight spokes,
		// halfway between the boards at 0.05 and 0.26.
		const float a = 0.7854f * static_cast<float>(k);
		pieces.push_back(decor_box(Vector3(0.38f, 0.008f, 0.008f), Color(0.7f, 0.66f, 0.56f), Vector3(0.38f, 0.155f, -0.28f), Vector3(0, a, 0.4f * std::sin(a))));
	}
	return pieces;
}

const DecorLampSet DOCK_TRINKETS_LAMP = { dock_trinket_pieces, 6.0f, 11.0f };

} // namespace

void DockTrinkets::_bind_methods() {
	bind_decor_lamp_set<DockTrinkets>();
}

void DockTrinkets::_notification(int p_what) {
	// The lamp set is one constant shared by all instances, so everything that changes per node is
	// passed in from its fields.
	DOCK_TRINKETS_LAMP.notify(this, p_what, lamp_flame, sky, time, lamp_on);
}

} // namespace godot
