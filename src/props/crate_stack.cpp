#include "props/crate_stack.h"

#include "kit/editor.h"
#include "kit/lookup.h"
#include "kit/mesh.h"
#include "props/decor_set.h"
#include "world/terrain_placement.h"

#include <godot_cpp/classes/multi_mesh.hpp>
#include <godot_cpp/classes/multi_mesh_instance3d.hpp>
#include <godot_cpp/core/class_db.hpp>

#include <vector>

namespace godot {

namespace {

// One instance: the piece scaled in its own axes, then turned, then moved.
struct CrateInstance {
	Vector3 scale;
	Vector3 rotation;
	Vector3 origin;
};

void add_multi_piece(Node3D *p_set, const char *p_name, const Ref<PrimitiveMesh> &p_mesh, const std::vector<CrateInstance> &p_instances) {
	Ref<MultiMesh> multi;
	multi.instantiate();
	multi->set_transform_format(MultiMesh::TRANSFORM_3D);
	multi->set_mesh(p_mesh);
	multi->set_instance_count(static_cast<int>(p_instances.size()));
	for (size_t i = 0; i < p_instances.size(); i++) {
		const CrateInstance &instance = p_instances[i];
		multi->set_instance_transform(static_cast<int>(i), Transform3D(Basis::from_euler(instance.rotation) * Basis::from_scale(instance.scale), instance.origin));
	}
	MultiMeshInstance3D *node = memnew(MultiMeshInstance3D);
	node->set_name(p_name);
	node->set_multimesh(multi);
	p_set->add_child(node);
}

Ref<PrimitiveMesh> with_toon(const Ref<PrimitiveMesh> &p_mesh, const Ref<Shader> &p_shader, const Color &p_color, float p_rim) {
	p_mesh->set_material(make_toon_material(p_shader, p_color, p_rim));
	return p_mesh;
}

const Vector3 UNIT(1, 1, 1);

} // namespace

void CrateStack::_bind_methods() {
	ClassDB::bind_method(D_METHOD("get_item_types"), &CrateStack::get_item_types);
}

void CrateStack::_notification(int p_what) {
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

void CrateStack::build() {
	Ref<Shader> shader = load_toon_shader();
	snap_to_ground(this, Lookup::FROM_ROOT);

	add_multi_piece(this, "Crates", with_toon(make_box_mesh(UNIT), shader, Color(0.54f, 0.38f, 0.23f), 0.2f),
			{
					{ Vector3(0.54f, 0.44f, 0.46f), Vector3(), Vector3(-0.1f, 0.22f, 0) },
					{ Vector3(0.46f, 0.38f, 0.4f), Vector3(0, 0.18f, 0), Vector3(-0.1f, 0.63f, 0.02f) },
					{ Vector3(0.4f, 0.34f, 0.36f), Vector3(0, -0.12f, 0), Vector3(-0.62f, 0.17f, 0.1f) },
			});

	std::vector<CrateInstance> slats;
	for (int i = 0; i < 3; i++) {
		slats.push_back({ UNIT, Vector3(), Vector3(-0.1f, 0.1f + 0.13f * static_cast<float>(i), 0.235f) });
	}
	add_multi_piece(this, "Slats", with_toon(make_box_mesh(Vector3(0.56f, 0.03f, 0.02f)), shader, Color(0.42f, 0.29f, 0.18f), 0.2f), slats);

	const Ref<PrimitiveMesh> barrel = with_toon(make_cylinder_mesh(1.0f, 0.85f, 1.0f, 12, 1), shader, Color(0.5f, 0.34f, 0.2f), 0.2f);
	const Ref<PrimitiveMesh> hoop = with_toon(make_cylinder_mesh(1.0f, 1.0f, 1.0f, 12, 1), shader, Color(0.36f, 0.34f, 0.3f), 0.15f);
	std::vector<CrateInstance> barrels;
	std::vector<CrateInstance> hoops;
	for (int b = 0; b < 2; b++) {
		const float x = 0.55f + 0.3f * static_cast<float>(b);
		const float z = 0.15f * static_cast<float>(b);
		barrels.push_back({ Vector3(0.2f, 0.46f, 0.2f), Vector3(), Vector3(x, 0.23f, z) });
		for (int h = 0; h < 2; h++) {
			hoops.push_back({ Vector3(0.205f, 0.02f, 0.205f), Vector3(), Vector3(x, 0.1f + 0.24f * static_cast<float>(h), z) });
		}
	}
	add_multi_piece(this, "Barrels", barrel, barrels);
	add_multi_piece(this, "Hoops", hoop, hoops);

	add_toon_box(this, shader, Vector3(0.32f, 0.38f, 0.24f), Vector3(0.22f, 0.19f, 0.48f), Color(0.72f, 0.62f, 0.44f), Vector3(0, 0.3f, 0.05f));
	add_toon_box(this, shader, Vector3(0.24f, 0.02f, 0.02f), Vector3(0.22f, 0.34f, 0.48f), Color(0.52f, 0.42f, 0.28f), Vector3(0, 0.3f, 0));
}

int CrateStack::get_item_types() const {
	return DECOR_ITEM_TYPES;
}

} // namespace godot
