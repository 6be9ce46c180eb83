#include "props/path_trinkets.h"

#include "kit/editor.h"
#include "kit/lookup.h"
#include "kit/mesh.h"
#include "world/terrain_placement.h"

#include <godot_cpp/classes/plane_mesh.hpp>
#include <godot_cpp/core/class_db.hpp>

#include <cmath>

namespace godot {

namespace {

constexpr float HALF_PI = 1.57079632679f;
const Color PAPER_WHITE(0.94f, 0.92f, 0.86f);

// A thin sheet seen from both sides: the feather's vane, the boat's sail.
MeshInstance3D *add_sheet(Node *p_parent, float p_width, float p_height, const Vector3 &p_position, const Vector3 &p_rotation) {
	Ref<PlaneMesh> plane;
	plane.instantiate();
	plane->set_size(Vector2(p_width, p_height));
	Ref<StandardMaterial3D> material;
	material.instantiate();
	material->set_albedo(PAPER_WHITE);
	material->set_cull_mode(BaseMaterial3D::CULL_DISABLED);
	return add_material_mesh(p_parent, plane, material, p_position, p_rotation);
}

} // namespace

void PathTrinkets::advance(float p_delta) {
	time += p_delta;
	sway = 0.12f * std::sin(1.3f * time) + 0.03f * std::sin(2.9f * time);
	if (bell) {
		bell->set_rotation(Vector3(0.7f * sway, 0, sway));
	}
	if (feather) {
		feather->set_rotation(Vector3(0.3f + 0.3f * sway, 0.6f, 0.5f * sway));
	}
}

void PathTrinkets::_build() {
	const Ref<Shader> toon = load_toon_shader();
	snap_to_ground(this, Lookup::FROM_ROOT);

	add_toon_box(this, toon, Vector3(0.8f, 0.05f, 0.55f), Vector3(0, 0.025f, 0), Color(0.58f, 0.56f, 0.52f), Vector3(0, 0.15f, 0));
	const Color pebbles[] = { Color(0.62f, 0.34f, 0.28f), Color(0.34f, 0.44f, 0.56f), Color(0.7f, 0.6f, 0.3f) };
	for (int i = 0; i < 3; i++) {
		const float x = 0.1f * static_cast<float>(i) - 0.24f;
		const float z = 0.05f * static_cast<float>(i) - 0.1f;
		add_toon_sphere(this, toon, Vector3(x, 0.075f, z), pebbles[i], 0.065f)->set_scale(Vector3(1.2f, 0.55f, 1.0f));
		add_toon_sphere(this, toon, Vector3(x + 0.02f, 0.095f, z + 0.01f), Color(0.95f, 0.93f, 0.86f), 0.012f);
	}
	add_toon_mesh(this, make_cylinder_mesh(0.075f, 0.015f, 0.1f, 9, 2), toon, Color(0.9f, 0.8f, 0.66f), Vector3(0.16f, 0.08f, -0.1f), Vector3(HALF_PI, 0.3f, 0), Vector3(1, 1, 1), 0.3f);

	feather = add_pivot(this, "Feather", Vector3(-0.02f, 0.1f, 0.12f));
	add_sheet(feather, 0.07f, 0.24f, Vector3(0, 0.1f, 0), Vector3(-HALF_PI, 0, 0));
	add_toon_box(feather, toon, Vector3(0.008f, 0.26f, 0.008f), Vector3(0, 0.1f, 0), Color(0.7f, 0.66f, 0.58f));

	add_toon_box(this, toon, Vector3(0.018f, 0.55f, 0.018f), Vector3(0.3f, 0.28f, 0.1f), Color(0.46f, 0.34f, 0.22f), Vector3(0, 0, 0.12f));
	bell = add_pivot(this, "Bell", Vector3(0.34f, 0.55f, 0.1f));
	add_toon_mesh(bell, make_cylinder_mesh(0.012f, 0.045f, 0.08f, 8, 1), toon, Color(0.78f, 0.62f, 0.28f), Vector3(0, -0.04f, 0), Vector3(), Vector3(1, 1, 1), 0.2f);
	add_toon_sphere(bell, toon, Vector3(0, -0.09f, 0), Color(0.62f, 0.48f, 0.2f), 0.018f);

	Node3D *boat = add_pivot(this, "ToyBoat", Vector3(0.05f, 0.08f, 0.2f));
	boat->set_rotation(Vector3(0, 0.4f, 0));
	add_toon_box(boat, toon, Vector3(0.22f, 0.05f, 0.09f), Vector3(), Color(0.52f, 0.34f, 0.2f));
	add_toon_box(boat, toon, Vector3(0.012f, 0.22f, 0.012f), Vector3(0, 0.13f, 0), Color(0.62f, 0.48f, 0.28f));
	add_sheet(boat, 0.12f, 0.16f, Vector3(0.06f, 0.14f, 0), Vector3());
}

void PathTrinkets::_bind_methods() {
	ClassDB::bind_method(D_METHOD("get_item_types"), &PathTrinkets::get_item_types);
	ClassDB::bind_method(D_METHOD("get_sway"), &PathTrinkets::get_sway);
}

void PathTrinkets::_notification(int p_what) {
	switch (p_what) {
		case NOTIFICATION_READY: {
			if (in_editor()) {
				return;
			}
			_build();
			set_process(true);
		} break;
		case NOTIFICATION_PROCESS: {
			advance(static_cast<float>(get_process_delta_time()));
		} break;
		default:
			break;
	}
}

} // namespace godot
