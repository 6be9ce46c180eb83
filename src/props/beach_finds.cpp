#include "props/beach_finds.h"

#include "kit/editor.h"
#include "kit/lookup.h"
#include "kit/mesh.h"
#include "world/terrain_builder.h"
#include "world/terrain_placement.h"

#include <godot_cpp/classes/plane_mesh.hpp>
#include <godot_cpp/classes/standard_material3d.hpp>
#include <godot_cpp/core/class_db.hpp>

#include <cmath>

namespace godot {

namespace {

// A lit StandardMaterial3D in p_color; see-through when its alpha is below 1.
Ref<StandardMaterial3D> plain_material(const Color &p_color, float p_roughness) {
	Ref<StandardMaterial3D> material;
	material.instantiate();
	material->set_albedo(p_color);
	if (p_color.a < 1.0f) {
		material->set_transparency(BaseMaterial3D::TRANSPARENCY_ALPHA);
	}
	if (p_roughness >= 0.0f) {
		material->set_roughness(p_roughness);
	}
	return material;
}

} // namespace

void BeachFinds::_build() {
	const Ref<Shader> toon = load_toon_shader();
	snap_to_terrain(this, find_from_root<TerrainBuilder>(this, "Terrain"), 0.0f);

	add_toon_box(this, toon, Vector3(0.5f, 0.08f, 0.09f), Vector3(-0.05f, 0.05f, 0), Color(0.72f, 0.64f, 0.52f), Vector3(0, 0.2f, 0.05f));
	add_toon_box(this, toon, Vector3(0.12f, 0.06f, 0.07f), Vector3(0.24f, 0.06f, 0.03f), Color(0.66f, 0.58f, 0.46f), Vector3(0, 0.6f, 0.1f));

	add_material_mesh(this, make_cylinder_mesh(0.06f, 0.055f, 0.14f, 9, 1), plain_material(Color(0.70f, 0.86f, 0.90f, 0.40f), 0.15f), Vector3(0.28f, 0.08f, -0.10f));
	const Color sea_glass[] = { Color(0.40f, 0.66f, 0.62f), Color(0.56f, 0.50f, 0.74f), Color(0.74f, 0.82f, 0.56f) };
	for (int k = 0; k < 3; k++) {
		add_toon_mesh(this, make_sphere_mesh(0.022f, 0.044f, 16, 8), toon, sea_glass[k], Vector3(0.28f + 0.03f * static_cast<float>(k - 1), 0.04f, -0.10f + 0.02f * static_cast<float>(k)));
	}

	add_material_mesh(this, make_cylinder_mesh(0.032f, 0.045f, 0.18f, 8, 1), plain_material(Color(0.42f, 0.58f, 0.46f, 0.70f), 0.2f), Vector3(-0.30f, 0.10f, -0.16f), Vector3(0, 0, 1.5708f));
	add_toon_box(this, toon, Vector3(0.12f, 0.03f, 0.03f), Vector3(-0.30f, 0.10f, -0.16f), Color(0.92f, 0.88f, 0.76f), Vector3(0, 0.4f, 0));

	Node3D *starfish = memnew(Node3D);
	starfish->set_name("Starfish");
	starfish->set_position(Vector3(0.08f, 0.03f, 0.18f));
	add_child(starfish);
	// Each arm lies along its own radius, 72° from the next.
	for (int k = 0; k < STARFISH_ARMS; k++) {
		const float angle = 1.2566f * static_cast<float>(k);
		add_toon_box(starfish, toon, Vector3(0.13f, 0.025f, 0.045f), Vector3(0.055f * std::cos(angle), 0, 0.055f * std::sin(angle)), Color(0.84f, 0.48f, 0.34f), Vector3(0, -angle, 0));
	}

	Ref<PlaneMesh> vane;
	vane.instantiate();
	vane->set_size(Vector2(0.06f, 0.18f));
	Ref<StandardMaterial3D> feather = plain_material(Color(0.94f, 0.92f, 0.86f), -1.0f);
	feather->set_cull_mode(BaseMaterial3D::CULL_DISABLED);
	add_material_mesh(this, vane, feather, Vector3(-0.12f, 0.04f, 0.24f), Vector3(-1.5708f, 0.5f, 0));
	add_toon_box(this, toon, Vector3(0.006f, 0.006f, 0.2f), Vector3(-0.12f, 0.045f, 0.24f), Color(0.72f, 0.68f, 0.60f), Vector3(0, 0.5f, 0));
}

int BeachFinds::get_item_types() const {
	return ITEM_TYPES;
}

void BeachFinds::_bind_methods() {
	ClassDB::bind_method(D_METHOD("get_item_types"), &BeachFinds::get_item_types);
}

void BeachFinds::_notification(int p_what) {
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
