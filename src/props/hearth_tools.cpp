#include "props/hearth_tools.h"

#include "kit/editor.h"
#include "kit/mesh.h"

#include <godot_cpp/core/class_db.hpp>

namespace godot {

namespace {

constexpr float HALF_PI = 1.57079632679f;
const Color IRON(0.34f, 0.32f, 0.3f);
const Color WOOD(0.48f, 0.33f, 0.2f);

} // namespace

void HearthTools::_build() {
	const Ref<Shader> toon = load_toon_shader();
	const struct {
		Vector3 size;
		Vector3 position;
		Color color;
		Vector3 rotation;
	} stand_and_bellows[] = {
		{ Vector3(0.34f, 0.04f, 0.2f), Vector3(0, 0.02f, 0), IRON, Vector3() },
		{ Vector3(0.04f, 0.7f, 0.04f), Vector3(-0.14f, 0.37f, 0), IRON, Vector3() },
		{ Vector3(0.3f, 0.03f, 0.03f), Vector3(0, 0.62f, 0), IRON, Vector3() },
		{ Vector3(0.025f, 0.55f, 0.025f), Vector3(-0.04f, 0.35f, 0.05f), IRON, Vector3() },
		{ Vector3(0.1f, 0.03f, 0.03f), Vector3(0.01f, 0.08f, 0.05f), IRON, Vector3(0, 0, 0.4f) },
		{ Vector3(0.1f, 0.03f, 0.03f), Vector3(-0.02f, 0.08f, 0.05f), IRON, Vector3(0, 0, -0.4f) },
		{ Vector3(0.025f, 0.5f, 0.025f), Vector3(0.08f, 0.33f, 0.05f), WOOD, Vector3() },
		{ Vector3(0.12f, 0.14f, 0.02f), Vector3(0.08f, 0.06f, 0.05f), IRON, Vector3() },
		{ Vector3(0.22f, 0.05f, 0.1f), Vector3(0.26f, 0.12f, 0.1f), WOOD, Vector3(0, 0.4f, 0.15f) },
		{ Vector3(0.2f, 0.05f, 0.09f), Vector3(0.27f, 0.17f, 0.1f), WOOD, Vector3(0, 0.4f, -0.15f) },
		{ Vector3(0.025f, 0.025f, 0.16f), Vector3(0.37f, 0.14f, 0.12f), IRON, Vector3(0, 0.5f, 0) },
	};
	for (const auto &piece : stand_and_bellows) {
		add_toon_box(this, toon, piece.size, piece.position, piece.color, piece.rotation);
	}

	add_toon_mesh(this, make_cylinder_mesh(0.16f, 0.12f, 0.2f, 10, 1), toon, Color(0.58f, 0.44f, 0.28f), Vector3(-0.38f, 0.1f, 0.15f), Vector3(), Vector3(1, 1, 1), 0.2f);
	for (int k = 0; k < 3; k++) {
		const float step = static_cast<float>(k);
		add_toon_mesh(this, make_cylinder_mesh(0.035f, 0.035f, 0.26f, 6, 1), toon, Color(0.44f, 0.3f, 0.18f), Vector3(-0.38f + 0.04f * step, 0.22f + 0.05f * step, 0.15f), Vector3(0.4f, 0.3f * step, HALF_PI), Vector3(1, 1, 1), 0.2f);
	}

	add_toon_box(this, toon, Vector3(0.12f, 0.04f, 0.08f), Vector3(-0.05f, 0.03f, 0.24f), Color(0.82f, 0.7f, 0.48f));
	add_toon_box(this, toon, Vector3(0.1f, 0.01f, 0.06f), Vector3(-0.05f, 0.055f, 0.24f), Color(0.56f, 0.24f, 0.2f));
}

void HearthTools::_bind_methods() {
	ClassDB::bind_method(D_METHOD("get_item_types"), &HearthTools::get_item_types);
}

void HearthTools::_notification(int p_what) {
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
