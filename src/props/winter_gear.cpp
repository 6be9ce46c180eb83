#include "props/winter_gear.h"

#include "kit/editor.h"
#include "kit/lookup.h"
#include "kit/mesh.h"
#include "world/terrain_placement.h"

#include <godot_cpp/core/class_db.hpp>

#include <cmath>

namespace godot {

void WinterGear::_bind_methods() {
	ClassDB::bind_method(D_METHOD("get_item_types"), &WinterGear::get_item_types);
}

void WinterGear::_notification(int p_what) {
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

void WinterGear::build() {
	const Ref<Shader> shader = load_toon_shader();
	snap_to_ground(this, Lookup::FROM_ROOT);

	const Color runner(0.52f, 0.34f, 0.20f);
	add_toon_box(this, shader, Vector3(0.08f, 0.06f, 0.9f), Vector3(-0.22f, 0.04f, 0), runner);
	add_toon_box(this, shader, Vector3(0.08f, 0.06f, 0.9f), Vector3(0.22f, 0.04f, 0), runner);
	for (int i = 0; i < 3; i++) {
		add_toon_box(this, shader, Vector3(0.52f, 0.04f, 0.1f), Vector3(0, 0.1f, -0.28f + 0.28f * static_cast<float>(i)), Color(0.62f, 0.44f, 0.26f));
	}
	add_toon_box(this, shader, Vector3(0.02f, 0.02f, 0.5f), Vector3(0, 0.08f, 0.45f), Color(0.76f, 0.68f, 0.52f), Vector3(0.2f, 0, 0));

	const Color red(0.78f, 0.26f, 0.24f);
	const Color blue(0.30f, 0.44f, 0.56f);
	add_toon_sphere(this, shader, Vector3(0.55f, 0.06f, 0.10f), red, 0.07f)->set_scale(Vector3(1, 0.5f, 1.4f));
	add_toon_box(this, shader, Vector3(0.04f, 0.03f, 0.06f), Vector3(0.61f, 0.06f, 0.04f), red);
	add_toon_sphere(this, shader, Vector3(0.55f, 0.06f, 0.25f), blue, 0.07f)->set_scale(Vector3(1, 0.5f, 1.4f));
	add_toon_box(this, shader, Vector3(0.04f, 0.03f, 0.06f), Vector3(0.61f, 0.06f, 0.19f), blue);

	const Color scarf(0.80f, 0.48f, 0.24f);
	add_toon_box(this, shader, Vector3(0.16f, 0.03f, 0.55f), Vector3(-0.3f, 0.2f, 0.1f), scarf, Vector3(0, 0.2f, 0.3f));
	add_toon_box(this, shader, Vector3(0.16f, 0.18f, 0.03f), Vector3(-0.3f, 0.1f, 0.36f), scarf);
	add_toon_box(this, shader, Vector3(0.035f, 0.9f, 0.035f), Vector3(-0.55f, 0.45f, -0.1f), Color(0.56f, 0.42f, 0.26f), Vector3(0, 0, -0.25f));
	add_toon_box(this, shader, Vector3(0.30f, 0.36f, 0.03f), Vector3(-0.68f, 0.1f, -0.18f), Color(0.60f, 0.64f, 0.66f), Vector3(0, 0, -0.25f));
	for (int k = 0; k < 4; k++) {
		const float a = 1.5708f * static_cast<float>(k);
		add_toon_sphere(this, shader, Vector3(0.05f + 0.1f * std::cos(a), 0.07f, 0.45f + 0.1f * std::sin(a)), Color(0.93f, 0.96f, 1.0f), 0.075f);
	}
}

} // namespace godot
