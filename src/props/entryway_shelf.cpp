/*
 * Describes a wall shelf with a hook rail, keys, letters and a mirror as a list of decor pieces,
 * and has it built once when the node becomes ready outside the editor. Nothing is updated
 * afterwards.
 */
#include "props/entryway_shelf.h"

#include "kit/editor.h"

#include <godot_cpp/core/class_db.hpp>
#include <godot_cpp/core/math.hpp>

namespace godot {

namespace {

const Color BRACKET_WOOD(0.46f, 0.32f, 0.2f);
const Color KEY_BRASS(0.78f, 0.68f, 0.36f);

std::vector<DecorPiece> entryway_shelf_pieces() {
	// The origin is the centre of the shelf board, whose top is therefore at 0.025; the brackets
	// lie below it and the rail at 0.5.
	std::vector<DecorPiece> pieces = {
		decor_box(Vector3(0.9f, 0.05f, 0.24f), Color(0.56f, 0.4f, 0.24f), Vector3(0, 0, 0)),
		decor_box(Vector3(0.05f, 0.12f, 0.16f), BRACKET_WOOD, Vector3(-0.38f, -0.07f, -0.05f)),
		decor_box(Vector3(0.05f, 0.12f, 0.16f), BRACKET_WOOD, Vector3(0.38f, -0.07f, -0.05f)),
		decor_box(Vector3(0.9f, 0.04f, 0.04f), BRACKET_WOOD, Vector3(0, 0.5f, -0.09f)),
	};
	for (int i = 0; i < 3; i++) {
		// The hooks sit at x = -0.25, 0 and 0.25, and their tops reach 0.01 into the rail so that
		// no gap shows.
		pieces.push_back(decor_box(Vector3(0.03f, 0.08f, 0.03f), Color(0.38f, 0.34f, 0.3f), Vector3(0.25f * static_cast<float>(i) - 0.25f, 0.45f, -0.08f)));
	}
	pieces.push_back(decor_torus(0.035f, 0.043f, 12, 3, Color(0.76f, 0.66f, 0.34f), 0.2f, Vector3(0, 0.4f, -0.08f), Vector3(0, Math_PI / 2, 0)));
	for (int k = 0; k < 2; k++) {
		// The keys hang 0.03 to either side of the middle hook, with their upper ends inside the
		// ring's outline.
		const float x = 0.06f * static_cast<float>(k) - 0.03f;
		pieces.push_back(decor_box(Vector3(0.02f, 0.1f, 0.02f), KEY_BRASS, Vector3(x, 0.33f, -0.08f)));
		pieces.push_back(decor_box(Vector3(0.05f, 0.02f, 0.02f), KEY_BRASS, Vector3(x, 0.28f, -0.08f)));
	}
	pieces.push_back(decor_box(Vector3(0.26f, 0.03f, 0.16f), Color(0.5f, 0.34f, 0.2f), Vector3(-0.26f, 0.03f, 0.02f)));
	// The tray's top is at 0.045. Each letter is 0.02 thick, so centres at 0.055 and 0.075 stack
	// them without a gap, and the opposite turns let both be seen.
	pieces.push_back(decor_box(Vector3(0.22f, 0.02f, 0.13f), Color(0.94f, 0.92f, 0.84f), Vector3(-0.26f, 0.055f, 0.02f), Vector3(0, 0.15f, 0)));
	pieces.push_back(decor_box(Vector3(0.2f, 0.02f, 0.12f), Color(0.92f, 0.9f, 0.82f), Vector3(-0.25f, 0.075f, 0.02f), Vector3(0, -0.1f, 0)));
	for (int k = 0; k < 2; k++) {
		// Flattening leaves a half height of 0.03, so each sphere sinks 0.005 into the board
		// instead of touching it at a point.
		pieces.push_back(decor_sphere(0.05f, 0.1f, 16, 8, Color(0.6f, 0.38f, 0.32f), 0.35f, Vector3(0.3f + 0.08f * static_cast<float>(k), 0.05f, 0), Vector3(1, 0.6f, 1.3f)));
	}
	// Spans 0.39 to 0.49 in height around the right-hand hook, which disappears inside it.
	pieces.push_back(decor_cylinder(0.08f, 0.1f, 0.1f, 10, Color(0.36f, 0.42f, 0.36f), 0.2f, Vector3(0.25f, 0.44f, -0.06f)));
	pieces.push_back(decor_box(Vector3(0.2f, 0.02f, 0.12f), Color(0.32f, 0.38f, 0.32f), Vector3(0.25f, 0.39f, -0.02f)));
	pieces.push_back(decor_box(Vector3(0.22f, 0.3f, 0.02f), Color(0.52f, 0.42f, 0.28f), Vector3(-0.45f, 0.28f, -0.08f)));
	// The backing's front is at -0.07 and the mirror starts at -0.0675; that small gap keeps the
	// two surfaces from flickering through each other.
	pieces.push_back(decor_mirror(Vector3(0.18f, 0.26f, 0.005f), Color(0.82f, 0.86f, 0.88f), Vector3(-0.45f, 0.28f, -0.065f)));
	return pieces;
}

} // namespace

void EntrywayShelf::_bind_methods() {
	ClassDB::bind_method(D_METHOD("get_item_types"), &EntrywayShelf::get_item_types);
}

void EntrywayShelf::_notification(int p_what) {
	if (p_what == NOTIFICATION_READY && !in_editor()) {
		build_decor_set(this, entryway_shelf_pieces(), DecorStand::AS_PLACED);
	}
}

} // namespace godot
