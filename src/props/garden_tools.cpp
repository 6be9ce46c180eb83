#include "props/garden_tools.h"

#include "kit/editor.h"
#include "kit/lookup.h"
#include "kit/mesh.h"
#include "world/terrain_placement.h"

#include <godot_cpp/core/class_db.hpp>

namespace godot {

namespace {

constexpr float HALF_PI = 1.57079632679f;

// One instance of a unit box: its size, its Euler angles and its centre.
struct BoxPose {
	Vector3 size;
	Vector3 rotation;
	Vector3 origin;
};

void fill_boxes(const Ref<MultiMesh> &p_multimesh, const BoxPose *p_poses, int p_count) {
	for (int i = 0; i < p_count; i++) {
		p_multimesh->set_instance_transform(i, posed_transform(p_poses[i].rotation, p_poses[i].size, p_poses[i].origin));
	}
}

} // namespace

void GardenTools::_build() {
	const Ref<Shader> toon = load_toon_shader();
	snap_to_ground(this, Lookup::FROM_ROOT);

	add_toon_box(this, toon, Vector3(0.5f, 0.06f, 0.34f), Vector3(0, 0.42f, 0), Color(0.54f, 0.38f, 0.24f));
	add_toon_box(this, toon, Vector3(0.46f, 0.22f, 0.3f), Vector3(0, 0.55f, 0), Color(0.58f, 0.42f, 0.28f));
	add_toon_mesh(this, make_cylinder_mesh(0.16f, 0.16f, 0.06f, 10, 1), toon, Color(0.26f, 0.24f, 0.22f), Vector3(0, 0.17f, 0.22f), Vector3(0, 0, HALF_PI), Vector3(1, 1, 1), 0.2f);

	const Ref<BoxMesh> handle_box = make_box_mesh(Vector3(1, 1, 1));
	handle_box->set_material(make_toon_material(toon, Color(0.56f, 0.4f, 0.24f), 0.2f));
	const BoxPose handles[] = {
		{ Vector3(0.03f, 0.03f, 0.5f), Vector3(0.35f, 0, 0), Vector3(0, 0.42f, -0.36f) },
		{ Vector3(0.03f, 0.03f, 0.5f), Vector3(0.35f, 0, 0), Vector3(0, 0.42f, -0.46f) },
		{ Vector3(0.025f, 0.85f, 0.025f), Vector3(0, 0, 0.18f), Vector3(-0.55f, 0.42f, 0.1f) },
		{ Vector3(0.025f, 0.85f, 0.025f), Vector3(0, 0, -0.14f), Vector3(-0.3f, 0.42f, 0.18f) },
		{ Vector3(0.025f, 0.8f, 0.025f), Vector3(0, 0, 0.1f), Vector3(-0.05f, 0.4f, 0.24f) },
	};
	const Ref<MultiMesh> handle_mm = make_transform_multimesh(handle_box, 5);
	fill_boxes(handle_mm, handles, 5);
	add_multimesh_node(this, "Handles", handle_mm);

	const Ref<BoxMesh> metal_box = make_box_mesh(Vector3(1, 1, 1));
	metal_box->set_material(make_toon_material(toon, Color(0.52f, 0.54f, 0.56f), 0.2f));
	BoxPose heads[8];
	heads[0] = { Vector3(0.26f, 0.03f, 0.03f), Vector3(), Vector3(-0.63f, 0.84f, 0.1f) };
	// The fork's five tines hang from its crossbar.
	for (int k = 0; k < 5; k++) {
		heads[k + 1] = { Vector3(0.012f, 0.008f, 0.1f), Vector3(), Vector3(-0.75f + 0.06f * static_cast<float>(k), 0.84f, 0.1f) };
	}
	heads[6] = { Vector3(0.14f, 0.2f, 0.02f), Vector3(0, 0, -0.14f), Vector3(-0.24f, 0.06f, 0.18f) };
	heads[7] = { Vector3(0.18f, 0.03f, 0.05f), Vector3(0, 0, 0.1f), Vector3(0.02f, 0.05f, 0.24f) };
	const Ref<MultiMesh> head_mm = make_transform_multimesh(metal_box, 8);
	fill_boxes(head_mm, heads, 8);
	add_multimesh_node(this, "MetalHeads", head_mm);

	const Ref<BoxMesh> packet = make_box_mesh(Vector3(0.1f, 0.14f, 0.03f));
	packet->set_material(make_toon_material(toon, Color(0.88f, 0.76f, 0.52f), 0.2f));
	const Ref<MultiMesh> packet_mm = make_transform_multimesh(packet, 4);
	for (int k = 0; k < 4; k++) {
		const float step = static_cast<float>(k);
		packet_mm->set_instance_transform(k, posed_transform(Vector3(0, 0.2f * step, 0), Vector3(1, 1, 1), Vector3(0.42f, 0.07f, 0.18f + 0.1f * step)));
	}
	add_multimesh_node(this, "SeedPackets", packet_mm);
}

void GardenTools::_bind_methods() {
	ClassDB::bind_method(D_METHOD("get_item_types"), &GardenTools::get_item_types);
}

void GardenTools::_notification(int p_what) {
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
