#include "props/pan_rack.h"

#include "kit/editor.h"
#include "kit/mesh.h"

#include <godot_cpp/core/class_db.hpp>

namespace godot {

namespace {

// The rack belongs to one kitchen wall; the rounded quarter turn is the one it was laid out with.
constexpr float RACK_YAW = -1.5708f;
const Color RAIL_WOOD(0.46f, 0.40f, 0.32f);
const Color LADLE_WOOD(0.50f, 0.38f, 0.24f);

} // namespace

void PanRack::_build() {
	const Ref<Shader> toon = load_toon_shader();
	set_rotation(Vector3(0, RACK_YAW, 0));

	add_toon_box(this, toon, Vector3(0.9f, 0.05f, 0.05f), Vector3(0, 0.40f, 0), RAIL_WOOD);
	add_toon_box(this, toon, Vector3(0.05f, 0.10f, 0.16f), Vector3(-0.40f, 0.36f, -0.06f), RAIL_WOOD);
	add_toon_box(this, toon, Vector3(0.05f, 0.10f, 0.16f), Vector3(0.40f, 0.36f, -0.06f), RAIL_WOOD);

	const float xs[] = { -0.28f, 0.02f, 0.30f };
	const Color pot_colors[] = { Color(0.34f, 0.32f, 0.30f), Color(0.52f, 0.40f, 0.28f), Color(0.40f, 0.42f, 0.44f) };
	for (int i = 0; i < 3; i++) {
		// Each pot is a size larger than the one to its left.
		const float grow = 0.02f * static_cast<float>(i);
		add_toon_box(this, toon, Vector3(0.02f, 0.10f, 0.02f), Vector3(xs[i], 0.35f, 0), Color(0.30f, 0.28f, 0.26f));
		add_toon_mesh(this, make_cylinder_mesh(0.11f + grow, 0.09f + grow, 0.16f, 12, 1), toon, pot_colors[i], Vector3(xs[i], 0.18f, 0.02f), Vector3(), Vector3(1, 1, 1), 0.2f);
		add_toon_box(this, toon, Vector3(0.04f, 0.02f, 0.20f), Vector3(xs[i], 0.26f, 0.16f), pot_colors[i]);
	}

	add_toon_box(this, toon, Vector3(0.02f, 0.28f, 0.02f), Vector3(0.16f, 0.15f, 0.10f), LADLE_WOOD);
	add_toon_sphere(this, toon, Vector3(0.16f, 0.01f, 0.10f), LADLE_WOOD, 0.05f);
	add_toon_box(this, toon, Vector3(0.16f, 0.02f, 0.16f), Vector3(-0.25f, 0.01f, 0.15f), Color(0.62f, 0.42f, 0.34f), Vector3(0, 0.4f, 0));
}

void PanRack::_bind_methods() {
	ClassDB::bind_method(D_METHOD("get_item_types"), &PanRack::get_item_types);
}

void PanRack::_notification(int p_what) {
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
