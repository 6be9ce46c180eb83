#include "props/barn_tools.h"

#include "kit/editor.h"
#include "kit/lookup.h"
#include "kit/mesh.h"
#include "world/terrain_builder.h"
#include "world/terrain_placement.h"

#include <godot_cpp/core/class_db.hpp>

namespace godot {

namespace {

const Color HOOP_GREY(0.36f, 0.34f, 0.30f);
const Color STOOL_LEG(0.48f, 0.34f, 0.20f);
const Color CAN_LID(0.56f, 0.58f, 0.60f);

} // namespace

void BarnTools::_build() {
	const Ref<Shader> toon = load_toon_shader();
	snap_to_terrain(this, find_from_root<TerrainBuilder>(this, "Terrain"), 0.0f);

	add_toon_mesh(this, make_cylinder_mesh(0.16f, 0.13f, 0.28f, 12, 1), toon, Color(0.56f, 0.40f, 0.24f), Vector3(-0.45f, 0.14f, 0.05f), Vector3(), Vector3(1, 1, 1), 0.2f);
	add_toon_mesh(this, make_cylinder_mesh(0.158f, 0.158f, 0.02f, 12, 1), toon, HOOP_GREY, Vector3(-0.45f, 0.08f, 0.05f), Vector3(), Vector3(1, 1, 1), 0.15f);
	add_toon_mesh(this, make_cylinder_mesh(0.158f, 0.158f, 0.02f, 12, 1), toon, HOOP_GREY, Vector3(-0.45f, 0.22f, 0.05f), Vector3(), Vector3(1, 1, 1), 0.15f);
	add_toon_box(this, toon, Vector3(0.3f, 0.02f, 0.02f), Vector3(-0.45f, 0.30f, 0.05f), Color(0.44f, 0.32f, 0.20f));

	add_toon_box(this, toon, Vector3(0.4f, 0.05f, 0.34f), Vector3(-0.02f, 0.42f, -0.30f), Color(0.58f, 0.44f, 0.28f));
	const Vector3 legs[] = { Vector3(-0.15f, 0.21f, -0.44f), Vector3(0.11f, 0.21f, -0.44f), Vector3(-0.15f, 0.21f, -0.18f), Vector3(0.11f, 0.21f, -0.18f) };
	for (const Vector3 &leg : legs) {
		add_toon_box(this, toon, Vector3(0.04f, 0.42f, 0.04f), leg, STOOL_LEG);
	}

	add_toon_mesh(this, make_cylinder_mesh(0.11f, 0.13f, 0.4f, 12, 1), toon, Color(0.66f, 0.68f, 0.70f), Vector3(0.38f, 0.20f, 0.06f), Vector3(), Vector3(1, 1, 1), 0.25f);
	add_toon_mesh(this, make_cylinder_mesh(0.07f, 0.10f, 0.1f, 10, 1), toon, Color(0.62f, 0.64f, 0.66f), Vector3(0.38f, 0.45f, 0.06f), Vector3(), Vector3(1, 1, 1), 0.25f);
	add_toon_box(this, toon, Vector3(0.13f, 0.02f, 0.13f), Vector3(0.38f, 0.505f, 0.06f), CAN_LID);
	add_toon_box(this, toon, Vector3(0.02f, 0.14f, 0.03f), Vector3(0.25f, 0.34f, 0.06f), CAN_LID);
	add_toon_box(this, toon, Vector3(0.02f, 0.14f, 0.03f), Vector3(0.51f, 0.34f, 0.06f), CAN_LID);

	add_toon_mesh(this, make_box_mesh(Vector3(0.3f, 0.36f, 0.22f)), toon, Color(0.74f, 0.64f, 0.46f), Vector3(0.02f, 0.18f, 0.34f), Vector3(0, 0.3f, 0.06f), Vector3(1, 1, 1), 0.2f);
	add_toon_box(this, toon, Vector3(0.22f, 0.02f, 0.02f), Vector3(0.02f, 0.31f, 0.34f), Color(0.52f, 0.42f, 0.28f), Vector3(0, 0.3f, 0));

	add_toon_mesh(this, make_torus_mesh(0.09f, 0.12f, 14, 4), toon, Color(0.42f, 0.42f, 0.44f), Vector3(-0.42f, 0.045f, 0.40f), Vector3(1.5708f, 0.2f, 0), Vector3(1, 1, 1), 0.2f);
}

int BarnTools::get_item_types() const {
	return ITEM_TYPES;
}

void BarnTools::_bind_methods() {
	ClassDB::bind_method(D_METHOD("get_item_types"), &BarnTools::get_item_types);
}

void BarnTools::_notification(int p_what) {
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
