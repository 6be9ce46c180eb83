#include "props/window_sill.h"

#include "kit/editor.h"
#include "kit/mesh.h"

#include <godot_cpp/classes/mesh_instance3d.hpp>
#include <godot_cpp/core/class_db.hpp>

#include <cmath>

namespace godot {

void WindowSill::_bind_methods() {
	ClassDB::bind_method(D_METHOD("get_item_types"), &WindowSill::get_item_types);
	ClassDB::bind_method(D_METHOD("get_flame_on"), &WindowSill::get_flame_on);
}

void WindowSill::_notification(int p_what) {
	switch (p_what) {
		case NOTIFICATION_READY: {
			if (in_editor()) {
				return;
			}
			build();
			set_process(true);
		} break;
		case NOTIFICATION_PROCESS: {
			flame_on = true;
			clock += static_cast<float>(get_process_delta_time());
			if (flame) {
				flame->set_scale(flame_scale(clock));
			}
		} break;
		default:
			break;
	}
}

Vector3 WindowSill::flame_scale(float p_clock) {
	return candle_flicker(p_clock, 6.7f, 12.3f);
}

void WindowSill::build() {
	const Ref<Shader> shader = load_toon_shader();
	set_rotation(Vector3(0, 3.14159f, 0));

	add_toon_box(this, shader, Vector3(1.15f, 0.05f, 0.28f), Vector3(), Color(0.60f, 0.44f, 0.26f));
	add_toon_box(this, shader, Vector3(1.15f, 0.04f, 0.03f), Vector3(0, -0.04f, 0.12f), Color(0.48f, 0.33f, 0.19f));
	for (int i = 0; i < 3; i++) {
		const float k = static_cast<float>(i);
		const float x = -0.32f + 0.24f * k;
		add_toon_mesh(this, make_cylinder_mesh(0.06f, 0.045f, 0.085f, 9, 1), shader, Color(0.72f, 0.40f, 0.24f), Vector3(x, 0.07f, 0), Vector3(), Vector3(1, 1, 1), 0.2f);
		add_toon_mesh(this, make_cylinder_mesh(0.05f, 0.05f, 0.012f, 9, 1), shader, Color(0.30f, 0.22f, 0.14f), Vector3(x, 0.112f, 0), Vector3(), Vector3(1, 1, 1), 0.2f);
		for (int j = 0; j < 4; j++) {
			const float a = 1.57f * static_cast<float>(j) + k;
			MeshInstance3D *leaf = add_toon_sphere(this, shader, Vector3(x + 0.03f * std::cos(a), 0.15f + 0.02f * static_cast<float>(j % 2), 0.03f * std::sin(a)), Color(0.32f + 0.04f * k, 0.50f, 0.24f), 0.035f);
			leaf->set_scale(Vector3(1, 1.6f, 0.45f));
			leaf->set_rotation(Vector3(0, a, 0.35f));
		}
		if (i == 1) {
			add_toon_sphere(this, shader, Vector3(-0.08f, 0.20f, 0), Color(0.96f, 0.94f, 0.88f), 0.018f);
		}
	}

	Ref<StandardMaterial3D> glass;
	glass.instantiate();
	glass->set_albedo(Color(0.70f, 0.86f, 0.90f, 0.45f));
	glass->set_transparency(BaseMaterial3D::TRANSPARENCY_ALPHA);
	glass->set_roughness(0.15f);
	add_material_mesh(this, make_cylinder_mesh(0.05f, 0.045f, 0.13f, 10, 1), glass, Vector3(0.38f, 0.09f, 0));
	const Color balls[3] = { Color(0.35f, 0.62f, 0.60f), Color(0.50f, 0.44f, 0.70f), Color(0.76f, 0.80f, 0.52f) };
	for (int k = 0; k < 3; k++) {
		const float a = 2.1f * static_cast<float>(k);
		add_toon_sphere(this, shader, Vector3(0.38f + 0.018f * std::cos(a), 0.045f, 0.018f * std::sin(a)), balls[k], 0.02f);
	}
	add_toon_mesh(this, make_cylinder_mesh(0.02f, 0.023f, 0.11f, 8, 1), shader, Color(0.94f, 0.90f, 0.78f), Vector3(-0.48f, 0.08f, 0), Vector3(), Vector3(1, 1, 1), 0.2f);
	flame = add_candle_flame(this, 0.013f, 0.04f, Vector3(-0.48f, 0.16f, 0));
}

} // namespace godot
