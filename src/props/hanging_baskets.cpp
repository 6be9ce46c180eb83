#include "props/hanging_baskets.h"

#include "kit/editor.h"
#include "kit/mesh.h"

#include <godot_cpp/core/class_db.hpp>

#include <cmath>

namespace godot {

namespace {

constexpr int LEAVES_PER_BASKET = 6;
constexpr int FLOWERS_PER_BASKET = 3;

} // namespace

void HangingBaskets::advance(float p_delta) {
	anim_time += p_delta;
	sway = 0.07f * std::sin(1.1f * anim_time) + 0.02f * std::sin(2.3f * anim_time);
	for (Node3D *vine : vines) {
		if (vine) {
			vine->set_rotation(Vector3(0.5f * sway, 0, sway));
		}
	}
}

void HangingBaskets::_build() {
	const Ref<Shader> toon = load_toon_shader();
	add_toon_box(this, toon, Vector3(1.5f, 0.06f, 0.06f), Vector3(), Color(0.42f, 0.38f, 0.32f));

	// Leaves and flowers share one green ball; only their size and height tell them apart.
	const Ref<SphereMesh> foliage = make_sphere_mesh(1.0f, 2.0f, 6, 3);
	foliage->set_material(make_toon_material(toon, Color(0.30f, 0.50f, 0.22f), 0.2f));
	const Ref<MultiMesh> leaves = make_transform_multimesh(foliage, BASKET_COUNT * LEAVES_PER_BASKET);
	const Ref<MultiMesh> flowers = make_transform_multimesh(foliage, BASKET_COUNT * FLOWERS_PER_BASKET);

	for (int b = 0; b < BASKET_COUNT; b++) {
		const float x = 0.5f * static_cast<float>(b) - 0.5f;
		add_toon_box(this, toon, Vector3(0.02f, 0.28f, 0.02f), Vector3(x, -0.15f, 0), Color(0.36f, 0.34f, 0.30f));
		add_toon_mesh(this, make_cylinder_mesh(0.16f, 0.1f, 0.16f, 10, 1), toon, Color(0.62f, 0.46f, 0.28f), Vector3(x, -0.38f, 0), Vector3(), Vector3(1, 1, 1), 0.2f);
		for (int j = 0; j < LEAVES_PER_BASKET; j++) {
			const float a = 1.047f * static_cast<float>(j);
			leaves->set_instance_transform(LEAVES_PER_BASKET * b + j, Transform3D(Basis::from_scale(Vector3(0.04f, 0.04f, 0.04f)), Vector3(x + 0.1f * std::cos(a), -0.28f, 0.1f * std::sin(a))));
		}
		for (int j = 0; j < FLOWERS_PER_BASKET; j++) {
			const float a = 2.094f * static_cast<float>(j);
			flowers->set_instance_transform(FLOWERS_PER_BASKET * b + j, Transform3D(Basis::from_scale(Vector3(0.035f, 0.035f, 0.035f)), Vector3(x + 0.07f * std::cos(a), -0.25f, 0.07f * std::sin(a))));
		}

		Node3D *vine = add_pivot(this, "Vine" + String::num_int64(b), Vector3(x, -0.45f, 0));
		vines[b] = vine;
		for (int k = 0; k < 4; k++) {
			const Vector3 at(0.02f * static_cast<float>(k % 2), -0.08f * static_cast<float>(k), 0.02f * static_cast<float>(k % 3));
			add_toon_box(vine, toon, Vector3(0.012f, 0.16f, 0.012f), at, Color(0.30f, 0.48f, 0.22f), Vector3(0, 0, 0.1f * static_cast<float>(k)));
			add_toon_mesh(vine, make_sphere_mesh(0.028f, 0.056f, 16, 8), toon, Color(0.34f, 0.52f, 0.26f), at - Vector3(0.02f, 0, 0));
		}
	}

	add_multimesh_node(this, "BasketLeaves", leaves);
	add_multimesh_node(this, "BasketFlowers", flowers);
}

void HangingBaskets::_bind_methods() {
	ClassDB::bind_method(D_METHOD("get_item_types"), &HangingBaskets::get_item_types);
	ClassDB::bind_method(D_METHOD("get_sway"), &HangingBaskets::get_sway);
}

void HangingBaskets::_notification(int p_what) {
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
