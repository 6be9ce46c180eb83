#include "props/wooden_toys.h"

#include "kit/editor.h"
#include "kit/lookup.h"
#include "kit/mesh.h"
#include "world/terrain_placement.h"

#include <godot_cpp/core/class_db.hpp>

#include <cmath>

namespace godot {

void WoodenToys::_bind_methods() {
	ClassDB::bind_method(D_METHOD("get_item_types"), &WoodenToys::get_item_types);
}

void WoodenToys::_notification(int p_what) {
	switch (p_what) {
		case NOTIFICATION_READY: {
			if (in_editor()) {
				return;
			}
			build();
		} break;
		default:
			break;
	}
}

void WoodenToys::build() {
	const Ref<Shader> shader = load_toon_shader();
	snap_to_ground(this, Lookup::FROM_ROOT);

	const Color toy[4] = { Color(0.80f, 0.30f, 0.26f), Color(0.32f, 0.52f, 0.76f), Color(0.86f, 0.70f, 0.28f), Color(0.36f, 0.58f, 0.38f) };
	add_toon_box(this, shader, Vector3(0.56f, 0.28f, 0.4f), Vector3(0, 0.14f, 0), Color(0.58f, 0.42f, 0.26f));
	for (int i = 0; i < 4; i++) {
		const float k = static_cast<float>(i);
		add_toon_box(this, shader, Vector3(0.09f, 0.09f, 0.09f), Vector3(0.09f * k - 0.16f, 0.18f + 0.09f * static_cast<float>(i % 2), 0.05f), toy[i], Vector3(0, 0.3f * k, 0));
	}

	Node3D *horse = add_pivot(this, "ToyHorse", Vector3(0.25f, 0.17f, 0.05f));
	horse->set_rotation(Vector3(0, 0.3f, 0));
	add_toon_box(horse, shader, Vector3(0.2f, 0.1f, 0.08f), Vector3(0, 0.04f, 0), Color(0.66f, 0.46f, 0.28f));
	add_toon_box(horse, shader, Vector3(0.06f, 0.1f, 0.06f), Vector3(0.11f, 0.1f, 0), Color(0.72f, 0.52f, 0.32f));
	for (const Vector3 &leg : { Vector3(-0.07f, -0.04f, -0.03f), Vector3(0.07f, -0.04f, -0.03f), Vector3(-0.07f, -0.04f, 0.03f), Vector3(0.07f, -0.04f, 0.03f) }) {
		add_toon_box(horse, shader, Vector3(0.025f, 0.1f, 0.025f), leg, Color(0.60f, 0.42f, 0.26f));
	}

	for (int i = 0; i < 4; i++) {
		add_toon_sphere(this, shader, Vector3(0.55f + 0.06f * static_cast<float>(i), 0.03f, 0.1f + 0.04f * static_cast<float>(i % 2)), toy[i], 0.025f);
	}

	Node3D *train = add_pivot(this, "ToyTrain", Vector3(-0.05f, 0.03f, 0.3f));
	add_toon_box(train, shader, Vector3(0.24f, 0.24f, 0.24f), Vector3(0, 0.06f, 0), Color(0.42f, 0.52f, 0.34f));
	add_toon_box(train, shader, Vector3(0.1f, 0.12f, 0.1f), Vector3(0.06f, 0.16f, 0), Color(0.36f, 0.46f, 0.30f));
	for (const Vector3 &wheel : { Vector3(-0.07f, 0.02f, -0.06f), Vector3(0.07f, 0.02f, -0.06f), Vector3(-0.07f, 0.02f, 0.06f), Vector3(0.07f, 0.02f, 0.06f) }) {
		add_toon_mesh(train, make_cylinder_mesh(0.025f, 0.025f, 0.02f, 8, 1), shader, Color(0.26f, 0.22f, 0.18f), wheel, Vector3(Math_PI / 2.0, 0, 0), Vector3(1, 1, 1), 0.2f);
	}

	Node3D *doll = add_pivot(this, "Doll", Vector3(-0.35f, 0.05f, 0.15f));
	add_toon_sphere(doll, shader, Vector3(0, 0.14f, 0), Color(0.94f, 0.86f, 0.74f), 0.055f);
	add_toon_box(doll, shader, Vector3(0.1f, 0.14f, 0.08f), Vector3(0, 0.03f, 0), Color(0.80f, 0.42f, 0.42f));
	add_toon_box(doll, shader, Vector3(0.03f, 0.1f, 0.03f), Vector3(-0.06f, 0.03f, 0), Color(0.94f, 0.86f, 0.74f));
	add_toon_box(doll, shader, Vector3(0.03f, 0.1f, 0.03f), Vector3(0.06f, 0.03f, 0), Color(0.94f, 0.86f, 0.74f));
}

} // namespace godot
