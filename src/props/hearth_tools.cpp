/*
 * Assembles a static group of fireside props from a flat list of coloured boxes and cylinders,
 * each given by size, colour, position and sometimes a rotation. When the node becomes ready
 * outside the editor, the list is made once and handed with this node to build_decor_set. The list
 * is temporary, and no per-frame work follows.
 */
#include "props/hearth_tools.h"

#include "kit/editor.h"

#include <godot_cpp/core/class_db.hpp>

namespace godot {

namespace {

constexpr float HEARTH_TOOLS_HALF_PI = 1.57079632679f;
const Color IRON(0.34f, 0.32f, 0.3f);
const Color HEARTH_TOOLS_WOOD(0.48f, 0.33f, 0.2f);

// Heights are piece centres above the node's origin. The 0.04 high base at y 0.02 rests on 0, and
// the 0.7 high upright at y 0.37 starts at 0.02, inside the base.
std::vector<DecorPiece> hearth_tools_pieces() {
	std::vector<DecorPiece> pieces = {
		decor_box(Vector3(0.34f, 0.04f, 0.2f), IRON, Vector3(0, 0.02f, 0)),
		decor_box(Vector3(0.04f, 0.7f, 0.04f), IRON, Vector3(-0.14f, 0.37f, 0)),
		decor_box(Vector3(0.3f, 0.03f, 0.03f), IRON, Vector3(0, 0.62f, 0)),
		decor_box(Vector3(0.025f, 0.55f, 0.025f), IRON, Vector3(-0.04f, 0.35f, 0.05f)),
		decor_box(Vector3(0.1f, 0.03f, 0.03f), IRON, Vector3(0.01f, 0.08f, 0.05f), Vector3(0, 0, 0.4f)),
		decor_box(Vector3(0.1f, 0.03f, 0.03f), IRON, Vector3(-0.02f, 0.08f, 0.05f), Vector3(0, 0, -0.4f)),
		decor_box(Vector3(0.025f, 0.5f, 0.025f), HEARTH_TOOLS_WOOD, Vector3(0.08f, 0.33f, 0.05f)),
		decor_box(Vector3(0.12f, 0.14f, 0.02f), IRON, Vector3(0.08f, 0.06f, 0.05f)),
		decor_box(Vector3(0.22f, 0.05f, 0.1f), HEARTH_TOOLS_WOOD, Vector3(0.26f, 0.12f, 0.1f), Vector3(0, 0.4f, 0.15f)),
		decor_box(Vector3(0.2f, 0.05f, 0.09f), HEARTH_TOOLS_WOOD, Vector3(0.27f, 0.17f, 0.1f), Vector3(0, 0.4f, -0.15f)),
		decor_box(Vector3(0.025f, 0.025f, 0.16f), IRON, Vector3(0.37f, 0.14f, 0.12f), Vector3(0, 0.5f, 0)),
		decor_cylinder(0.16f, 0.12f, 0.2f, 10, Color(0.58f, 0.44f, 0.28f), 0.2f, Vector3(-0.38f, 0.1f, 0.15f)),
	};
	// The quarter turn about z lays each cylinder on its side. Every step moves 0.04 along x and
	// 0.05 up, so the third log lies at x -0.30, y 0.32.
	for (int k = 0; k < 3; k++) {
		const float step = static_cast<float>(k);
		pieces.push_back(decor_cylinder(0.035f, 0.035f, 0.26f, 6, Color(0.44f, 0.3f, 0.18f), 0.2f, Vector3(-0.38f + 0.04f * step, 0.22f + 0.05f * step, 0.15f), Vector3(0.4f, 0.3f * step, HEARTH_TOOLS_HALF_PI)));
	}

	pieces.push_back(decor_box(Vector3(0.12f, 0.04f, 0.08f), Color(0.82f, 0.7f, 0.48f), Vector3(-0.05f, 0.03f, 0.24f)));
	// The box below ends at y 0.05, where this 0.01 thick label begins.
	pieces.push_back(decor_box(Vector3(0.1f, 0.01f, 0.06f), Color(0.56f, 0.24f, 0.2f), Vector3(-0.05f, 0.055f, 0.24f)));
	return pieces;
}

} // namespace

void HearthTools::_bind_methods() {
	ClassDB::bind_method(D_METHOD("get_item_types"), &HearthTools::get_item_types);
}

void HearthTools::_notification(int p_what) {
	if (p_what == NOTIFICATION_READY && !in_editor()) {
		build_decor_set(this, hearth_tools_pieces(), DecorStand::AS_PLACED);
	}
}

} // namespace godot
