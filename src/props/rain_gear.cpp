/*
 * Sets out a downpipe, a rain barrel, a watering can and boots as decor and lets the barrel answer
 * the rain. At ready, outside the editor, the pieces are built, then the splash particles, and
 * then processing starts. The address of water_surface goes into the piece list so that
 * process_frame can move the water with barrel_level, which carries over from frame to frame.
 */
#include "props/rain_gear.h"

#include "kit/editor.h"
#include "kit/lookup.h"
#include "kit/mesh.h"
#include "world/sky_cycle.h"

#include <godot_cpp/classes/cpu_particles3d.hpp>
#include <godot_cpp/classes/geometry_instance3d.hpp>
#include <godot_cpp/core/class_db.hpp>
#include <godot_cpp/core/math.hpp>

#include <algorithm>

namespace godot {

namespace {

// The barrel stands at x 0.42, and add_splash and process_frame repeat that number, so moving the
// barrel means changing it there too.
std::vector<DecorPiece> rain_gear_pieces(MeshInstance3D **r_water_surface) {
	const Vector3 straight;
	const Vector3 unit(1, 1, 1);
	const Color pipe(0.52f, 0.54f, 0.56f);
	// The short second pipe leans 0.9 radians: its upper end meets the downpipe near x -0.04 and
	// its lower end reaches the barrel near x 0.24.
	std::vector<DecorPiece> pieces = {
		decor_cylinder(0.045f, 0.045f, 1.55f, 8, pipe, 0.25f, Vector3(-0.05f, 1.65f, 0), straight, unit),
		decor_cylinder(0.045f, 0.045f, 0.35f, 8, pipe, 0.25f, Vector3(0.1f, 0.9f, 0), Vector3(0, 0, 0.9f), unit),
		decor_cylinder(0.3f, 0.26f, 0.85f, 14, Color(0.5f, 0.35f, 0.21f), 0.2f, Vector3(0.42f, 0.425f, 0), straight, unit),
	};
	for (int h = 0; h < 3; h++) {
		// The hoops sit at 0.15, 0.43 and 0.71, slightly wider than the barrel's largest radius of
		// 0.3 so that they stand out from it.
		pieces.push_back(decor_cylinder(0.302f, 0.302f, 0.025f, 14, Color(0.36f, 0.34f, 0.3f), 0.2f, Vector3(0.42f, 0.15f + 0.28f * static_cast<float>(h), 0), straight, unit));
	}
	pieces.push_back(decor_jar(0.27f, 0.27f, 0.01f, 14, Color(0.2f, 0.38f, 0.46f, 0.85f), Vector3(0.42f, 0.42f, 0), 0.12f).kept_in(r_water_surface));
	pieces.push_back(decor_cylinder(0.025f, 0.025f, 0.12f, 6, Color(0.58f, 0.5f, 0.28f), 0.2f, Vector3(0.7f, 0.18f, 0), Vector3(0, 0, static_cast<float>(Math_PI) / 2.0f), unit));
	const Color can(0.48f, 0.56f, 0.52f);
	pieces.push_back(decor_cylinder(0.11f, 0.13f, 0.22f, 10, can, 0.2f, Vector3(-0.38f, 0.11f, 0.38f), straight, unit));
	pieces.push_back(decor_cylinder(0.018f, 0.035f, 0.3f, 6, can, 0.2f, Vector3(-0.3f, 0.22f, 0.52f), Vector3(0.9f, 0, 0), unit));
	pieces.push_back(decor_torus(0.07f, 0.085f, 12, 3, Color(0.42f, 0.5f, 0.46f), 0.2f, Vector3(-0.38f, 0.23f, 0.32f), Vector3(static_cast<float>(Math_PI) / 2.0f, 0, 0), unit));
	const Color boots[2] = { Color(0.84f, 0.68f, 0.2f), Color(0.3f, 0.48f, 0.4f) };
	const float boot_x[2] = { -0.02f, 0.16f };
	for (int b = 0; b < 2; b++) {
		pieces.push_back(decor_cylinder(0.065f, 0.06f, 0.34f, 8, boots[b], 0.2f, Vector3(boot_x[b], 0.17f, 0.62f), straight, unit));
		pieces.push_back(decor_box(Vector3(0.14f, 0.1f, 0.24f), boots[b], Vector3(boot_x[b], 0.05f, 0.7f)));
	}
	return pieces;
}

} // namespace

void RainGear::_bind_methods() {
	ClassDB::bind_method(D_METHOD("get_item_types"), &RainGear::get_item_types);
	ClassDB::bind_method(D_METHOD("get_water_level"), &RainGear::get_water_level);
	ClassDB::bind_method(D_METHOD("get_splashing"), &RainGear::get_splashing);
}

void RainGear::_notification(int p_what) {
	switch (p_what) {
		case NOTIFICATION_READY: {
			if (in_editor()) {
				return;
			}
			build_decor_set(this, rain_gear_pieces(&water_surface), DecorStand::ON_GROUND);
			add_splash();
			set_process(true);
		} break;
		case NOTIFICATION_PROCESS: {
			process_frame(static_cast<float>(get_process_delta_time()));
		} break;
		default:
			break;
	}
}

void RainGear::add_splash() {
	const Ref<SphereMesh> drop = make_sphere_mesh(0.012f, 0.024f, 4, 2);
	drop->set_material(make_fade_material(Color(0.74f, 0.88f, 0.96f, 0.7f)));
	// The barrel is 0.85 tall, so the drops start just above its rim.
	splash = add_particles(this, "BarrelSplash", drop, 24, 0.7, Vector3(0.42f, 0.86f, 0), false);
	splash->set_emission_shape(CPUParticles3D::EMISSION_SHAPE_SPHERE);
	splash->set_emission_sphere_radius(0.08f);
	splash->set_direction(Vector3(0, 0.6f, 0));
	splash->set_spread(55.0f);
	splash->set_param_min(CPUParticles3D::PARAM_INITIAL_LINEAR_VELOCITY, 0.1f);
	splash->set_param_max(CPUParticles3D::PARAM_INITIAL_LINEAR_VELOCITY, 0.35f);
	splash->set_gravity(Vector3(0, -2.6f, 0));
	splash->set_cast_shadows_setting(GeometryInstance3D::SHADOW_CASTING_SETTING_OFF);
}

void RainGear::process_frame(float p_delta) {
	const SkyCycle *cycle = keep_neighbour(sky, this, "SkyCycle", Lookup::FROM_ROOT);
	// No sky counts as no rain, so the barrel then slowly drains.
	const float rain = cycle ? cycle->rain_amount : 0.0f;
	// Between 0.15 and 0.2 the barrel fills without a splash.
	if (rain > 0.15f) {
		// At rain 1, filling from 0.05 to 1 takes 9.5 seconds; draining back at 0.004 a second
		// takes about four minutes.
		barrel_level = std::min(1.0f, barrel_level + 0.1f * rain * p_delta);
		splashing = rain > 0.2f;
	} else {
		barrel_level = std::max(0.05f, barrel_level - 0.004f * p_delta);
		splashing = false;
	}
	if (water_surface) {
		// Level 0.05 puts the surface at 0.2275 and level 1 at 0.75, still below the rim.
		water_surface->set_position(Vector3(0.42f, 0.55f * barrel_level + 0.2f, 0));
	}
	// Touches the emitter just when the state changes, not on each frame.
	if (splash && splash->is_emitting() != splashing) {
		splash->set_emitting(splashing);
	}
}

} // namespace godot
