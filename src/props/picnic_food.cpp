/*
 * Lists the boxes, balls and other shapes of a picnic spread and has them built once, when the
 * node becomes ready outside the editor. The list holds plain sizes, colours and coordinates, and
 * build_decor_set turns it into the scene. No state is kept afterwards.
 */
#include "props/picnic_food.h"

#include "kit/editor.h"

#include <godot_cpp/core/class_db.hpp>

#include <cmath>

namespace godot {

namespace {

// The spread was laid out with these rounded steps, a quarter turn and a fifth of a turn.
constexpr float STICK_STEP = 1.5708f;
// Five steps add up to 6.283, so the berries close their ring.
constexpr float BERRY_STEP = 1.2566f;
constexpr float HANDLE_ROLL = 1.5707964f;

std::vector<DecorPiece> picnic_food_pieces() {
	std::vector<DecorPiece> pieces = {
		decor_box(Vector3(0.44f, 0.18f, 0.3f), Color(0.64f, 0.46f, 0.26f), Vector3(0, 0.09f, 0)),
		decor_box(Vector3(0.46f, 0.03f, 0.32f), Color(0.54f, 0.38f, 0.22f), Vector3(0, 0.2f, 0)),
	};
	for (int k = 0; k < 2; k++) {
		const float x = 0.22f * static_cast<float>(k) - 0.12f;
		pieces.push_back(decor_ball(0.12f, Color(0.84f, 0.26f, 0.24f), Vector3(x, 0.1f, 0.26f), Vector3(1, 0.5f, 0.9f)));
		pieces.push_back(decor_box(Vector3(0.26f, 0.02f, 0.2f), Color(0.34f, 0.52f, 0.26f), Vector3(x, 0.02f, 0.26f)));
	}

	pieces.push_back(decor_jar(0.08f, 0.09f, 0.2f, 10, Color(0.92f, 0.84f, 0.46f, 0.85f), Vector3(0.34f, 0.1f, 0), 0.2f));
	pieces.push_back(decor_torus(0.05f, 0.062f, 10, 3, Color(0.86f, 0.78f, 0.44f), 0.2f, Vector3(0.43f, 0.12f, 0), Vector3(0, 0, HANDLE_ROLL)));
	pieces.push_back(decor_cylinder(0.13f, 0.11f, 0.05f, 10, Color(0.82f, 0.62f, 0.32f), 0.2f, Vector3(-0.3f, 0.03f, -0.22f)));

	for (int i = 0; i < 4; i++) {
		// Turning by -a points the stick's local x away from the plate's centre, so its 0.16
		// length lies across the radius and the four form a square. At i = 1 the stick is centred
		// on x -0.3, z -0.17 and runs along x.
		const float a = STICK_STEP * static_cast<float>(i);
		pieces.push_back(decor_box(Vector3(0.02f, 0.02f, 0.16f), Color(0.92f, 0.74f, 0.4f), Vector3(-0.3f + 0.05f * std::cos(a), 0.06f, -0.22f + 0.05f * std::sin(a)), Vector3(0, -a, 0)));
	}

	for (int k = 0; k < 2; k++) {
		const float z = 0.15f * static_cast<float>(k) - 0.24f;
		pieces.push_back(decor_box(Vector3(0.16f, 0.07f, 0.12f), Color(0.92f, 0.86f, 0.68f), Vector3(0.12f, 0.04f, z), Vector3(0, 0.3f, 0)));
		pieces.push_back(decor_box(Vector3(0.15f, 0.01f, 0.11f), Color(0.4f, 0.58f, 0.3f), Vector3(0.12f, 0.055f, z), Vector3(0, 0.3f, 0)));
	}

	for (int j = 0; j < 5; j++) {
		const float a = BERRY_STEP * static_cast<float>(j);
		// On a ring of radius 0.06 neighbours are about 0.07 apart, just more than a berry's width
		// of 0.06. The leaf reuses x and z, so it stays on its berry if the ring changes.
		const float x = 0.3f + 0.06f * std::cos(a);
		const float z = 0.26f + 0.06f * std::sin(a);
		pieces.push_back(decor_ball(0.03f, Color(0.82f, 0.18f, 0.22f), Vector3(x, 0.03f, z)));
		pieces.push_back(decor_box(Vector3(0.02f, 0.01f, 0.02f), Color(0.36f, 0.54f, 0.24f), Vector3(x, 0.055f, z)));
	}
	return pieces;
}

} // namespace

void PicnicFood::_bind_methods() {
	ClassDB::bind_method(D_METHOD("get_item_types"), &PicnicFood::get_item_types);
}

void PicnicFood::_notification(int p_what) {
	if (p_what == NOTIFICATION_READY && !in_editor()) {
		build_decor_set(this, picnic_food_pieces(), DecorStand::ON_GROUND);
	}
}

} // namespace godot
