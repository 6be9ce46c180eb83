#include "props/garden_windmill.h"

#include "kit/editor.h"
#include "kit/lookup.h"
#include "kit/mesh.h"
#include "world/sky_cycle.h"
#include "world/terrain_placement.h"

#include <godot_cpp/classes/geometry_instance3d.hpp>
#include <godot_cpp/core/class_db.hpp>
#include <godot_cpp/core/math.hpp>

#include <algorithm>
#include <cmath>

namespace godot {

void GardenWindmill::_build() {
	const Ref<Shader> toon = load_toon_shader();
	snap_to_ground(this, Lookup::FROM_ROOT);

	const Color wood(0.58f, 0.42f, 0.26f);
	add_toon_mesh(this, make_cylinder_mesh(0.42f, 0.58f, 2.0f, 10, 1), toon, wood, Vector3(0, 1.0f, 0), Vector3(), Vector3(1, 1, 1), 0.2f);
	add_toon_mesh(this, make_cylinder_mesh(0.02f, 0.48f, 0.55f, 10, 1), toon, Color(0.52f, 0.28f, 0.18f), Vector3(0, 2.27f, 0), Vector3(), Vector3(1, 1, 1), 0.2f);
	add_toon_box(this, toon, Vector3(0.22f, 0.36f, 0.03f), Vector3(0, 0.2f, 0.56f), Color(0.24f, 0.18f, 0.12f));

	blades = memnew(Node3D);
	blades->set_name("Blades");
	blades->set_position(Vector3(0, 2.05f, 0.55f));
	add_child(blades);
	add_toon_mesh(blades, make_sphere_mesh(0.06f, 0.12f, 16, 8), toon, Color(0.36f, 0.30f, 0.24f), Vector3());
	for (int i = 0; i < 4; i++) {
		const float a = static_cast<float>(i) * static_cast<float>(Math_PI) / 2.0f;
		const Vector3 turn(0, 0, a);
		add_toon_box(blades, toon, Vector3(0.7f, 0.1f, 0.03f), Vector3(0.36f * std::cos(a), 0.36f * std::sin(a), 0), Color(0.90f, 0.86f, 0.74f), turn);
		add_toon_box(blades, toon, Vector3(0.72f, 0.02f, 0.02f), Vector3(0.36f * std::cos(a), 0.36f * std::sin(a), 0.02f), wood, turn);
	}

	snow_cap = add_toon_mesh(this, make_sphere_mesh(0.42f, 0.16f, 10, 4), toon, Color(0.92f, 0.96f, 1.0f), Vector3(0, 2.5f, 0), Vector3(), Vector3(1, 1, 1), 0.2f);
	snow_cap->set_visible(false);
	snow_cap->set_cast_shadows_setting(GeometryInstance3D::SHADOW_CASTING_SETTING_OFF);
}

void GardenWindmill::advance(float p_dt) {
	const SkyCycle *weather = keep_neighbour(sky, this, "SkyCycle", Lookup::FROM_ROOT);
	snowed = false;
	float target = 1.2f;
	if (weather) {
		if (weather->snow_amount > SNOW_STOP) {
			snowed = true;
			target = 0.0f;
		} else {
			target = 1.2f + 4.0f * weather->rain_amount;
		}
	}
	spin += std::min(1.0f, 0.7f * p_dt) * (target - spin);
	if (blades) {
		blades->set_rotation(Vector3(0, 0, blades->get_rotation().z + spin * p_dt));
	}
	if (snow_cap) {
		snow_cap->set_visible(snowed);
	}
}

void GardenWindmill::_bind_methods() {
	ClassDB::bind_method(D_METHOD("get_item_types"), &GardenWindmill::get_item_types);
	ClassDB::bind_method(D_METHOD("get_spin"), &GardenWindmill::get_spin);
	ClassDB::bind_method(D_METHOD("get_snowed"), &GardenWindmill::get_snowed);
}

void GardenWindmill::_notification(int p_what) {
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
