#include "props/picnic_food.h"

#include "kit/editor.h"
#include "kit/lookup.h"
#include "kit/mesh.h"
#include "world/terrain_placement.h"

#include <godot_cpp/core/class_db.hpp>

#include <cmath>

namespace godot {

namespace {

// The spread was laid out with these rounded steps, a quarter turn and a fifth of a turn.
constexpr float STICK_STEP = 1.5708f;
constexpr float BERRY_STEP = 1.2566f;
constexpr float HANDLE_ROLL = 1.5707964f;

} // namespace

void PicnicFood::_build() {
	const Ref<Shader> toon = load_toon_shader();
	snap_to_ground(this, Lookup::FROM_ROOT);

	add_toon_box(this, toon, Vector3(0.44f, 0.18f, 0.3f), Vector3(0, 0.09f, 0), Color(0.64f, 0.46f, 0.26f));
	add_toon_box(this, toon, Vector3(0.46f, 0.03f, 0.32f), Vector3(0, 0.2f, 0), Color(0.54f, 0.38f, 0.22f));

	for (int k = 0; k < 2; k++) {
		const float x = 0.22f * static_cast<float>(k) - 0.12f;
		add_toon_sphere(this, toon, Vector3(x, 0.1f, 0.26f), Color(0.84f, 0.26f, 0.24f), 0.12f)->set_scale(Vector3(1, 0.5f, 0.9f));
		add_toon_box(this, toon, Vector3(0.26f, 0.02f, 0.2f), Vector3(x, 0.02f, 0.26f), Color(0.34f, 0.52f, 0.26f));
	}

	add_material_mesh(this, make_cylinder_mesh(0.08f, 0.09f, 0.2f, 10, 1), make_glass_material(Color(0.92f, 0.84f, 0.46f, 0.85f), 0.2f), Vector3(0.34f, 0.1f, 0));
	add_toon_mesh(this, make_torus_mesh(0.05f, 0.062f, 10, 3), toon, Color(0.86f, 0.78f, 0.44f), Vector3(0.43f, 0.12f, 0), Vector3(0, 0, HANDLE_ROLL), Vector3(1, 1, 1), 0.2f);
	add_toon_mesh(this, make_cylinder_mesh(0.13f, 0.11f, 0.05f, 10, 1), toon, Color(0.82f, 0.62f, 0.32f), Vector3(-0.3f, 0.03f, -0.22f), Vector3(), Vector3(1, 1, 1), 0.2f);

	for (int i = 0; i < 4; i++) {
		const float a = STICK_STEP * static_cast<float>(i);
		add_toon_box(this, toon, Vector3(0.02f, 0.02f, 0.16f), Vector3(-0.3f + 0.05f * std::cos(a), 0.06f, -0.22f + 0.05f * std::sin(a)), Color(0.92f, 0.74f, 0.4f), Vector3(0, -a, 0));
	}

	for (int k = 0; k < 2; k++) {
		const float z = 0.15f * static_cast<float>(k) - 0.24f;
		add_toon_box(this, toon, Vector3(0.16f, 0.07f, 0.12f), Vector3(0.12f, 0.04f, z), Color(0.92f, 0.86f, 0.68f), Vector3(0, 0.3f, 0));
		add_toon_box(this, toon, Vector3(0.15f, 0.01f, 0.11f), Vector3(0.12f, 0.055f, z), Color(0.4f, 0.58f, 0.3f), Vector3(0, 0.3f, 0));
	}

	for (int j = 0; j < 5; j++) {
		const float a = BERRY_STEP * static_cast<float>(j);
		const float x = 0.3f + 0.06f * std::cos(a);
		const float z = 0.26f + 0.06f * std::sin(a);
		add_toon_sphere(this, toon, Vector3(x, 0.03f, z), Color(0.82f, 0.18f, 0.22f), 0.03f);
		add_toon_box(this, toon, Vector3(0.02f, 0.01f, 0.02f), Vector3(x, 0.055f, z), Color(0.36f, 0.54f, 0.24f));
	}
}

void PicnicFood::_bind_methods() {
	ClassDB::bind_method(D_METHOD("get_item_types"), &PicnicFood::get_item_types);
}

void PicnicFood::_notification(int p_what) {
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
