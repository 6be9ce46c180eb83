#include "props/reading_corner.h"

#include "kit/editor.h"
#include "kit/lookup.h"
#include "kit/mesh.h"
#include "world/sky_cycle.h"

#include <godot_cpp/classes/cpu_particles3d.hpp>
#include <godot_cpp/classes/geometry_instance3d.hpp>
#include <godot_cpp/core/class_db.hpp>

#include <cmath>

namespace godot {

void ReadingCorner::_bind_methods() {
	ClassDB::bind_method(D_METHOD("get_item_types"), &ReadingCorner::get_item_types);
	ClassDB::bind_method(D_METHOD("get_lamp_on"), &ReadingCorner::get_lamp_on);
	ClassDB::bind_method(D_METHOD("get_steam_on"), &ReadingCorner::get_steam_on);
}

void ReadingCorner::_notification(int p_what) {
	switch (p_what) {
		case NOTIFICATION_READY: {
			if (in_editor()) {
				return;
			}
			build_corner();
			set_process(true);
		} break;
		case NOTIFICATION_PROCESS: {
			process_frame(static_cast<float>(get_process_delta_time()));
		} break;
		default:
			break;
	}
}

void ReadingCorner::build_corner() {
	const Ref<Shader> shader = load_toon_shader();
	// The corner always faces this way, whatever the scene turned it to.
	set_rotation(Vector3(0, -1.5708f, 0));

	const Color fabric(0.52f, 0.42f, 0.36f);
	const Color wood(0.48f, 0.33f, 0.19f);
	const Color throw_red(0.55f, 0.3f, 0.28f);
	add_toon_box(this, shader, Vector3(0.58f, 0.18f, 0.58f), Vector3(0, 0.32f, 0), fabric);
	add_toon_box(this, shader, Vector3(0.58f, 0.62f, 0.14f), Vector3(0, 0.64f, -0.24f), Color(0.48f, 0.38f, 0.32f));
	add_toon_box(this, shader, Vector3(0.1f, 0.28f, 0.55f), Vector3(-0.3f, 0.51f, 0), fabric);
	add_toon_box(this, shader, Vector3(0.1f, 0.28f, 0.55f), Vector3(0.3f, 0.51f, 0), fabric);
	const Vector3 chair_legs[4] = { Vector3(-0.24f, 0.12f, -0.22f), Vector3(0.24f, 0.12f, -0.22f), Vector3(-0.24f, 0.12f, 0.22f), Vector3(0.24f, 0.12f, 0.22f) };
	for (const Vector3 &leg : chair_legs) {
		add_toon_box(this, shader, Vector3(0.05f, 0.24f, 0.05f), leg, wood);
	}
	add_toon_box(this, shader, Vector3(0.46f, 0.08f, 0.46f), Vector3(0, 0.44f, 0.02f), Color(0.72f, 0.46f, 0.34f));
	add_toon_box(this, shader, Vector3(0.3f, 0.02f, 0.52f), Vector3(0.34f, 0.55f, 0.02f), throw_red, Vector3(0, 0, -0.12f));
	add_toon_box(this, shader, Vector3(0.3f, 0.24f, 0.02f), Vector3(0.34f, 0.44f, 0.26f), throw_red);
	add_toon_box(this, shader, Vector3(0.42f, 0.045f, 0.42f), Vector3(-0.62f, 0.46f, 0.1f), wood);
	for (int k = 0; k < 3; k++) {
		const float a = 2.094f * static_cast<float>(k);
		add_toon_box(this, shader, Vector3(0.035f, 0.44f, 0.035f), Vector3(-0.62f + 0.15f * std::cos(a), 0.22f, 0.1f + 0.15f * std::sin(a)), wood);
	}

	const Vector3 straight;
	const Vector3 unit(1, 1, 1);
	add_toon_mesh(this, make_cylinder_mesh(0.04f, 0.032f, 0.055f, 9, 1), shader, Color(0.92f, 0.9f, 0.84f), Vector3(-0.62f, 0.51f, 0.1f), straight, unit, 0.2f);

	const Ref<SphereMesh> puff = make_sphere_mesh(0.02f, 0.04f, 5, 3);
	puff->set_material(make_fade_material(Color(0.95f, 0.95f, 0.93f, 0.18f)));
	tea_steam = add_particles(this, "TeaSteam", puff, 8, 1.5, Vector3(-0.62f, 0.55f, 0.1f), false);
	tea_steam->set_direction(Vector3(0, 1, 0));
	tea_steam->set_spread(16.0f);
	tea_steam->set_gravity(Vector3(0.01f, 0.1f, 0));
	tea_steam->set_param_min(CPUParticles3D::PARAM_INITIAL_LINEAR_VELOCITY, 0.03f);
	tea_steam->set_param_max(CPUParticles3D::PARAM_INITIAL_LINEAR_VELOCITY, 0.1f);
	tea_steam->set_emission_shape(CPUParticles3D::EMISSION_SHAPE_POINT);
	tea_steam->set_cast_shadows_setting(GeometryInstance3D::SHADOW_CASTING_SETTING_OFF);

	add_toon_mesh(this, make_cylinder_mesh(0.015f, 0.022f, 1.3f, 6, 1), shader, Color(0.26f, 0.24f, 0.22f), Vector3(-0.95f, 0.66f, -0.1f), straight, unit, 0.2f);
	add_toon_mesh(this, make_cylinder_mesh(0.12f, 0.23f, 0.22f, 10, 1), shader, Color(0.9f, 0.82f, 0.62f), Vector3(-0.95f, 1.45f, -0.1f), straight, unit, 0.2f);
	const Ref<StandardMaterial3D> glow = make_fade_material(Color(1, 0.78f, 0.38f, 0.45f));
	glow->set_blend_mode(BaseMaterial3D::BLEND_MODE_ADD);
	lamp_glow = add_material_mesh(this, make_sphere_mesh(0.075f, 0.15f, 8, 4), glow, Vector3(-0.95f, 1.38f, -0.1f));
	lamp_glow->set_visible(false);
	lamp_glow->set_cast_shadows_setting(GeometryInstance3D::SHADOW_CASTING_SETTING_OFF);
}

void ReadingCorner::process_frame(float p_delta) {
	clock += p_delta;
	const SkyCycle *cycle = keep_neighbour(sky, this, "SkyCycle", Lookup::FROM_ROOT);
	const float t = cycle ? cycle->time_of_day : 0.45f;
	lamp_on = t < 0.26f || t > 0.74f;
	if (lamp_glow) {
		lamp_glow->set_visible(lamp_on);
		const float s = 0.92f + 0.08f * std::sin(2.1f * clock);
		lamp_glow->set_scale(Vector3(s, s, s));
	}
	steam_on = t > 0.2f && t < 0.46f;
	if (tea_steam && tea_steam->is_emitting() != steam_on) {
		tea_steam->set_emitting(steam_on);
	}
}

} // namespace godot
