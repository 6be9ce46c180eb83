#include "props/plant_stand.h"

#include "kit/editor.h"
#include "kit/lookup.h"
#include "kit/mesh.h"
#include "world/terrain_placement.h"

#include <godot_cpp/core/class_db.hpp>

#include <cmath>

namespace godot {

namespace {

constexpr int LEAF_COUNT = 25;
constexpr int FLOWER_COUNT = 3;

// A unit-sized mesh posed as one instance: its scale, Euler angles and centre.
struct Pose {
	Vector3 scale;
	Vector3 rotation;
	Vector3 origin;
};

void set_pose(const Ref<MultiMesh> &p_multimesh, int p_index, const Pose &p_pose) {
	p_multimesh->set_instance_transform(p_index, posed_transform(p_pose.rotation, p_pose.scale, p_pose.origin));
}

Vector3 uniform(float p_scale) {
	return Vector3(p_scale, p_scale, p_scale);
}

Ref<SphereMesh> make_blob(const Ref<Shader> &p_toon, const Color &p_color, float p_rim) {
	const Ref<SphereMesh> blob = make_sphere_mesh(1.0f, 2.0f, 6, 3);
	blob->set_material(make_toon_material(p_toon, p_color, p_rim));
	return blob;
}

} // namespace

void PlantStand::advance(float p_delta) {
	anim_time += p_delta;
	sway = 0.1f * std::sin(1.2f * anim_time) + 0.03f * std::sin(2.7f * anim_time);
	if (vine) {
		vine->set_rotation(Vector3(0.5f * sway, 0, sway));
	}
}

void PlantStand::_build() {
	const Ref<Shader> toon = load_toon_shader();
	snap_to_ground(this, Lookup::FROM_ROOT);

	// Posts, boards and flower stems share one plain box with the engine's default material.
	const Ref<BoxMesh> unit_box = make_box_mesh(Vector3(1, 1, 1));

	const Ref<MultiMesh> posts = make_transform_multimesh(unit_box, 2);
	set_pose(posts, 0, { Vector3(0.08f, 1.2f, 0.08f), Vector3(), Vector3(-0.48f, 0.6f, 0) });
	set_pose(posts, 1, { Vector3(0.08f, 1.2f, 0.08f), Vector3(), Vector3(0.48f, 0.6f, 0) });
	add_multimesh_node(this, "StandPosts", posts);

	const Ref<MultiMesh> boards = make_transform_multimesh(unit_box, 3);
	for (int i = 0; i < 3; i++) {
		set_pose(boards, i, { Vector3(1.08f, 0.04f, 0.34f), Vector3(), Vector3(0, 0.3f + 0.36f * static_cast<float>(i), 0) });
	}
	add_multimesh_node(this, "StandBoards", boards);

	const Ref<CylinderMesh> pot = make_cylinder_mesh(1.0f, 0.78f, 1.5f, 9, 1);
	pot->set_material(make_toon_material(toon, Color(0.68f, 0.42f, 0.28f), 0.2f));
	// Each pot stands on its board: its centre is three quarters of its scale above the board's top.
	const Pose pots[] = {
		{ uniform(0.085f), Vector3(), Vector3(-0.32f, 0.38375f, 0) },
		{ uniform(0.09f), Vector3(), Vector3(0.30f, 0.3875f, 0) },
		{ uniform(0.08f), Vector3(), Vector3(-0.25f, 0.74f, 0) },
		{ uniform(0.045f), Vector3(), Vector3(0.14f, 0.71375f, 0) },
		{ uniform(0.045f), Vector3(), Vector3(0.27f, 0.71375f, 0) },
		{ uniform(0.045f), Vector3(), Vector3(0.40f, 0.71375f, 0) },
		{ uniform(0.1f), Vector3(), Vector3(0, 1.115f, 0) },
	};
	const Ref<MultiMesh> pot_mm = make_transform_multimesh(pot, 7);
	for (int i = 0; i < 7; i++) {
		set_pose(pot_mm, i, pots[i]);
	}
	add_multimesh_node(this, "Pots", pot_mm);

	const Ref<MultiMesh> leaves = make_transform_multimesh(make_blob(toon, Color(0.30f, 0.50f, 0.22f), 0.2f), LEAF_COUNT);
	int leaf = 0;
	for (int i = 0; i < 6; i++) {
		const float a = 1.047f * static_cast<float>(i);
		set_pose(leaves, leaf++, { Vector3(0.042f, 0.112f, 0.0245f), Vector3(0.5f, a, 0.3f), Vector3(-0.32f + 0.08f * std::cos(a), 0.48f + 0.03f * static_cast<float>(i % 2), 0.08f * std::sin(a)) });
	}
	for (int j = 0; j < 3; j++) {
		for (int i = 0; i < 5; i++) {
			const float a = 1.2566f * static_cast<float>(i);
			set_pose(leaves, leaf++, { Vector3(0.0192f, 0.0384f, 0.016f), Vector3(0.7f, a, 0), Vector3(0.14f + 0.13f * static_cast<float>(j) + 0.028f * std::cos(a), 0.77f, 0.028f * std::sin(a)) });
		}
	}
	for (int i = 0; i < 4; i++) {
		const float a = 1.5708f * static_cast<float>(i) + 0.3f;
		set_pose(leaves, leaf++, { Vector3(0.07f, 0.15f, 0.025f), Vector3(0.4f, a, 0.4f), Vector3(0.08f * std::cos(a), 1.3f, 0.08f * std::sin(a)) });
	}
	add_multimesh_node(this, "Leaves", leaves);

	vine = add_pivot(this, "TrailingVine", Vector3(0.3f, 0.52f, 0));
	for (int i = 0; i < 5; i++) {
		const float step = static_cast<float>(i);
		const Vector3 at(0.02f * step, -0.08f * step, 0.04f * step);
		add_toon_mesh(vine, make_box_mesh(Vector3(0.012f, 0.16f, 0.012f)), toon, Color(0.30f, 0.52f, 0.24f), at, Vector3(0, 0, 0.12f * step));
		add_toon_mesh(vine, make_sphere_mesh(0.03f, 0.06f, 16, 8), toon, Color(0.32f, 0.54f, 0.26f), at - Vector3(0.03f, 0, 0));
	}

	const Ref<MultiMesh> stems = make_transform_multimesh(unit_box, FLOWER_COUNT);
	const Ref<MultiMesh> heads = make_transform_multimesh(make_blob(toon, Color(0.86f, 0.40f, 0.44f), 0.25f), FLOWER_COUNT);
	for (int k = 0; k < FLOWER_COUNT; k++) {
		const float c = std::cos(2.1f * static_cast<float>(k));
		const float s = std::sin(2.1f * static_cast<float>(k));
		set_pose(stems, k, { Vector3(0.02f, 0.2f, 0.02f), Vector3(0, 0, 0.2f * c), Vector3(-0.25f + 0.03f * c, 0.88f, 0.03f * s) });
		set_pose(heads, k, { uniform(0.045f), Vector3(), Vector3(-0.25f + 0.05f * c, 0.99f, 0.05f * s) });
	}
	add_multimesh_node(this, "FlowerStems", stems);
	add_multimesh_node(this, "Flowers", heads);
}

void PlantStand::_bind_methods() {
	ClassDB::bind_method(D_METHOD("get_item_types"), &PlantStand::get_item_types);
	ClassDB::bind_method(D_METHOD("get_sway"), &PlantStand::get_sway);
}

void PlantStand::_notification(int p_what) {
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
