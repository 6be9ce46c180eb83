/*
 * Builds the desk, its chair and the things on top from one list of pieces, and leaves the node's
 * life cycle to a shared candle set. The constant set holds the function that makes the list plus
 * the numbers for this candle. The desk passes it its notifications along with its own flame
 * pointer and clock, so the state that changes stays in the desk and not in the set.
 */
#include "props/writing_desk.h"

#include <godot_cpp/classes/mesh_instance3d.hpp>

namespace godot {

namespace {

// Heights rise from the floor at y 0, with boxes placed by their centre: the top is 0.06 thick at
// 0.75, so it spans 0.72 to 0.78. Things lying on it need a centre of 0.78 plus half their height.
// r_flame is only passed along to the flame piece.
std::vector<DecorPiece> writing_desk_pieces(MeshInstance3D **r_flame) {
	const Color wood(0.60f, 0.44f, 0.26f);
	const Color dark(0.46f, 0.31f, 0.18f);
	std::vector<DecorPiece> pieces = {
		decor_box(Vector3(1.05f, 0.06f, 0.55f), wood, Vector3(0, 0.75f, 0)),
	};
	// A leg 0.72 tall centred at 0.36 reaches from the floor to the underside of the top. Change
	// the height and the centre together.
	for (const Vector3 &leg : { Vector3(-0.46f, 0.36f, -0.22f), Vector3(0.46f, 0.36f, -0.22f), Vector3(-0.46f, 0.36f, 0.22f), Vector3(0.46f, 0.36f, 0.22f) }) {
		pieces.push_back(decor_box(Vector3(0.055f, 0.72f, 0.055f), dark, leg));
	}
	pieces.push_back(decor_box(Vector3(0.4f, 0.15f, 0.03f), dark, Vector3(0, 0.62f, 0.26f)));
	pieces.push_back(decor_box(Vector3(0.08f, 0.02f, 0.02f), Color(0.72f, 0.60f, 0.32f), Vector3(0, 0.62f, 0.28f)));
	pieces.push_back(decor_box(Vector3(0.4f, 0.05f, 0.38f), wood, Vector3(0.1f, 0.44f, 0.62f)));
	pieces.push_back(decor_box(Vector3(0.38f, 0.42f, 0.05f), dark, Vector3(0.1f, 0.66f, 0.8f)));
	for (const Vector3 &leg : { Vector3(-0.08f, 0.22f, 0.48f), Vector3(0.28f, 0.22f, 0.48f), Vector3(-0.08f, 0.22f, 0.76f), Vector3(0.28f, 0.22f, 0.76f) }) {
		pieces.push_back(decor_box(Vector3(0.045f, 0.44f, 0.045f), dark, leg));
	}
	pieces.push_back(decor_cylinder(0.035f, 0.04f, 0.065f, 8, Color(0.16f, 0.16f, 0.22f), 0.15f, Vector3(0.3f, 0.81f, -0.06f)));
	pieces.push_back(decor_box(Vector3(0.008f, 0.3f, 0.008f), Color(0.92f, 0.88f, 0.76f), Vector3(0.33f, 0.95f, -0.06f), Vector3(0, 0, 0.35f)));
	pieces.push_back(decor_sheet(0.09f, 0.26f, Color(0.94f, 0.92f, 0.86f), Vector3(0.35f, 1.02f, -0.06f), Vector3(0.2f, 0, 0.35f)));
	pieces.push_back(decor_box(Vector3(0.24f, 0.006f, 0.17f), Color(0.95f, 0.93f, 0.87f), Vector3(-0.22f, 0.785f, 0.02f), Vector3(0, 0.2f, 0)));
	// The second sheet lies 0.01 above the first, which keeps the two faces from flickering
	// through each other.
	pieces.push_back(decor_box(Vector3(0.22f, 0.006f, 0.16f), Color(0.92f, 0.90f, 0.84f), Vector3(-0.2f, 0.795f, 0.06f), Vector3(0, -0.1f, 0)));
	pieces.push_back(decor_cylinder(0.025f, 0.025f, 0.012f, 8, Color(0.70f, 0.18f, 0.14f), 0.2f, Vector3(-0.27f, 0.8f, 0.07f)));
	// The two halves of the book tilt in opposite directions, which lifts their inner edges into a
	// ridge.
	pieces.push_back(decor_box(Vector3(0.18f, 0.012f, 0.13f), Color(0.92f, 0.90f, 0.84f), Vector3(-0.05f, 0.785f, 0.13f), Vector3(0, 0, 0.12f)));
	pieces.push_back(decor_box(Vector3(0.18f, 0.012f, 0.13f), Color(0.92f, 0.90f, 0.84f), Vector3(0.1f, 0.785f, 0.13f), Vector3(0, 0, -0.12f)));
	pieces.push_back(decor_cylinder(0.02f, 0.024f, 0.12f, 8, Color(0.94f, 0.90f, 0.78f), 0.2f, Vector3(0.44f, 0.84f, 0.12f)));
	// The candle stick ends at 0.84 + 0.06 = 0.90, so the flame at 0.925 sits just above it.
	pieces.push_back(decor_candle(0.013f, 0.042f, Vector3(0.44f, 0.925f, 0.12f)).kept_in(r_flame));
	return pieces;
}

const DecorCandleSet WRITING_DESK_CANDLE = { writing_desk_pieces, 1.5708f, 6.3f, 11.7f };

} // namespace

void WritingDesk::_bind_methods() {
	bind_decor_candle_set<WritingDesk>();
}

void WritingDesk::_notification(int p_what) {
	WRITING_DESK_CANDLE.notify(this, p_what, flame, clock);
}

// Static, so the scale at a given clock can be asked for without a desk in the scene.
Vector3 WritingDesk::flame_scale(float p_clock) {
	return WRITING_DESK_CANDLE.flame_scale(p_clock);
}

} // namespace godot
