#include "props/kitchen_pantry.h"

#include "kit/editor.h"
#include "kit/mesh.h"

#include <godot_cpp/core/class_db.hpp>

namespace godot {

namespace {

// The pantry's place in the kitchen fixes its facing; the rounded quarter turn is the one it was laid out with.
constexpr float PANTRY_YAW = -1.5708f;
constexpr float PIN_ROLL = 1.5707964f;
const Color BOARD_WOOD(0.52f, 0.36f, 0.22f);
const Color STICK_WOOD(0.60f, 0.48f, 0.30f);
const Color PIN_HANDLE(0.64f, 0.48f, 0.28f);

} // namespace

void KitchenPantry::_build() {
	set_rotation(Vector3(0, PANTRY_YAW, 0));
	const Ref<Shader> toon = load_toon_shader();

	add_toon_box(this, toon, Vector3(0.28f, 0.40f, 0.22f), Vector3(0.30f, 0.20f, 0), Color(0.90f, 0.86f, 0.74f), Vector3(0, 0.2f, 0.05f));
	add_toon_box(this, toon, Vector3(0.20f, 0.02f, 0.02f), Vector3(0.30f, 0.36f, 0), Color(0.66f, 0.54f, 0.38f), Vector3(0, 0.2f, 0));
	add_toon_box(this, toon, Vector3(0.52f, 0.04f, 0.18f), Vector3(0.02f, 0.78f, -0.12f), BOARD_WOOD);
	add_toon_box(this, toon, Vector3(0.52f, 0.03f, 0.16f), Vector3(0.02f, 0.55f, -0.13f), BOARD_WOOD);

	const Color spices[] = { Color(0.72f, 0.42f, 0.18f), Color(0.56f, 0.30f, 0.20f), Color(0.40f, 0.50f, 0.24f), Color(0.78f, 0.68f, 0.36f) };
	for (int i = 0; i < 4; i++) {
		add_toon_mesh(this, make_cylinder_mesh(0.035f, 0.032f, 0.075f, 8, 1), toon, spices[i], Vector3(0.12f * static_cast<float>(i) - 0.16f, 0.84f, -0.12f), Vector3(), Vector3(1, 1, 1), 0.2f);
	}

	add_material_mesh(this, make_cylinder_mesh(0.065f, 0.055f, 0.13f, 9, 1), make_glass_material(Color(0.86f, 0.62f, 0.16f, 0.85f), 0.2f), Vector3(-0.30f, 0.09f, 0.18f));
	add_toon_box(this, toon, Vector3(0.13f, 0.025f, 0.13f), Vector3(-0.30f, 0.17f, 0.18f), Color(0.86f, 0.68f, 0.36f));

	add_toon_mesh(this, make_cylinder_mesh(0.13f, 0.15f, 0.42f, 12, 1), toon, Color(0.54f, 0.38f, 0.24f), Vector3(0.32f, 0.21f, 0.30f), Vector3(), Vector3(1, 1, 1), 0.2f);
	add_toon_box(this, toon, Vector3(0.03f, 0.30f, 0.03f), Vector3(0.32f, 0.52f, 0.30f), STICK_WOOD);
	add_toon_box(this, toon, Vector3(0.16f, 0.03f, 0.03f), Vector3(0.32f, 0.68f, 0.30f), STICK_WOOD);

	const Vector3 roll(0, 0, PIN_ROLL);
	add_toon_mesh(this, make_cylinder_mesh(0.035f, 0.035f, 0.42f, 8, 1), toon, Color(0.78f, 0.62f, 0.38f), Vector3(-0.05f, 0.05f, 0.38f), roll, Vector3(1, 1, 1), 0.2f);
	add_toon_mesh(this, make_cylinder_mesh(0.015f, 0.015f, 0.10f, 6, 1), toon, PIN_HANDLE, Vector3(-0.31f, 0.05f, 0.38f), roll, Vector3(1, 1, 1), 0.2f);
	add_toon_mesh(this, make_cylinder_mesh(0.015f, 0.015f, 0.10f, 6, 1), toon, PIN_HANDLE, Vector3(0.21f, 0.05f, 0.38f), roll, Vector3(1, 1, 1), 0.2f);
}

void KitchenPantry::_bind_methods() {
	ClassDB::bind_method(D_METHOD("get_item_types"), &KitchenPantry::get_item_types);
}

void KitchenPantry::_notification(int p_what) {
	switch (p_what) {
		case NOTIFICATION_READY: {
			if (in_editor()) {
				return;
			}
			_build();
		} break;
		default:
			break;
	}
}

} // namespace godot
