/*
 * Builds a barrel holding two umbrellas, then lets rain and snow act on it frame by frame. The
 * sky's amounts are eased into wet_level and snow_level, and those smoothed levels, not the raw
 * weather, switch the drips and the snow cap. Drips and snow therefore trail the sky, coming after
 * the weather starts and lingering once it ends. The sway of the umbrellas runs on elapsed time
 * alone and goes on without a sky.
 */
#include "props/umbrella_stand.h"

#include "kit/easing.h"
#include "kit/editor.h"
#include "kit/lookup.h"
#include "kit/mesh.h"
#include "world/sky_cycle.h"

#include <godot_cpp/classes/cpu_particles3d.hpp>
#include <godot_cpp/classes/geometry_instance3d.hpp>
#include <godot_cpp/core/class_db.hpp>
#include <godot_cpp/core/math.hpp>

#include <cmath>

namespace godot {

void UmbrellaStand::_bind_methods() {
	ClassDB::bind_method(D_METHOD("get_umbrella_count"), &UmbrellaStand::get_umbrella_count);
	ClassDB::bind_method(D_METHOD("get_drips_on"), &UmbrellaStand::get_drips_on);
	ClassDB::bind_method(D_METHOD("get_wet_level"), &UmbrellaStand::get_wet_level);
	ClassDB::bind_method(D_METHOD("get_snow_level"), &UmbrellaStand::get_snow_level);
}

void UmbrellaStand::_notification(int p_what) {
	switch (p_what) {
		case NOTIFICATION_READY: {
			if (in_editor()) {
				return;
			}
			build();
			set_process(true);
		} break;
		case NOTIFICATION_PROCESS: {
			process_frame(static_cast<float>(get_process_delta_time()));
		} break;
		default:
			break;
	}
}

void UmbrellaStand::build() {
	const Ref<Shader> shader = load_toon_shader();
	const Vector3 straight;
	const Vector3 unit(1, 1, 1);
	add_toon_mesh(this, make_cylinder_mesh(0.16f, 0.13f, 0.42f, 12, 1), shader, Color(0.48f, 0.32f, 0.18f), Vector3(0, 0.21f, 0), straight, unit, 0.2f);
	// Two hoops, at heights 0.12 and 0.30. The barrel tapers downward and is about 0.139 and 0.151
	// in radius there, so hoops of 0.158 stand proud of it.
	for (int i = 0; i < 2; i++) {
		add_toon_mesh(this, make_cylinder_mesh(0.158f, 0.158f, 0.025f, 12, 1), shader, Color(0.36f, 0.32f, 0.28f), Vector3(0, 0.12f + 0.18f * static_cast<float>(i), 0), straight, unit, 0.15f);
	}
	umbrella_a = add_umbrella(shader, 0, Vector3(-0.05f, 0.22f, 0.02f), Vector3(0.12f, 0, 0.06f), Color(0.72f, 0.24f, 0.2f));
	umbrella_b = add_umbrella(shader, 1, Vector3(0.06f, 0.22f, -0.03f), Vector3(-0.1f, 0, -0.08f), Color(0.24f, 0.36f, 0.54f));

	const Ref<SphereMesh> drop = make_sphere_mesh(0.01f, 0.02f, 4, 2);
	drop->set_material(make_fade_material(Color(0.72f, 0.86f, 0.95f, 0.7f)));
	drips = add_particles(this, "UmbrellaDrips", drop, 28, 1.0, Vector3(0, 0.35f, 0), false);
	drips->set_emission_shape(CPUParticles3D::EMISSION_SHAPE_BOX);
	drips->set_emission_box_extents(Vector3(0.12f, 0.1f, 0.08f));
	drips->set_direction(Vector3(0, -1, 0));
	drips->set_spread(6.0f);
	drips->set_param_min(CPUParticles3D::PARAM_INITIAL_LINEAR_VELOCITY, 0.0f);
	drips->set_param_max(CPUParticles3D::PARAM_INITIAL_LINEAR_VELOCITY, 0.1f);
	drips->set_gravity(Vector3(0, -3, 0));
	drips->set_cast_shadows_setting(GeometryInstance3D::SHADOW_CASTING_SETTING_OFF);

	// The barrel's top is at 0.42, so this disc spans 0.415 to 0.435 and is slightly wider than
	// the rim, covering it without sharing a surface.
	snow_cap = add_toon_mesh(this, make_cylinder_mesh(0.165f, 0.165f, 0.02f, 12, 1), shader, Color(0.92f, 0.96f, 1.0f), Vector3(0, 0.425f, 0), straight, unit, 0.2f);
	snow_cap->set_visible(false);
}

// The pivot is the umbrella's lower end, inside the barrel: the 0.92 shaft is centred at 0.46 and
// so starts at the pivot. Rotating the returned node tilts the umbrella about its foot, which the
// sway in process_frame relies on.
Node3D *UmbrellaStand::add_umbrella(const Ref<Shader> &p_shader, int p_index, const Vector3 &p_position, const Vector3 &p_rotation, const Color &p_canopy) {
	Node3D *umbrella = add_pivot(this, "Umbrella" + String::num_int64(p_index), p_position);
	umbrella->set_rotation(p_rotation);
	const Vector3 straight;
	const Vector3 unit(1, 1, 1);
	const Color grip(0.34f, 0.24f, 0.16f);
	add_toon_mesh(umbrella, make_cylinder_mesh(0.01f, 0.01f, 0.92f, 5, 1), p_shader, Color(0.28f, 0.24f, 0.2f), Vector3(0, 0.46f, 0), straight, unit, 0.2f);
	add_toon_mesh(umbrella, make_cylinder_mesh(0.018f, 0.075f, 0.55f, 7, 1), p_shader, p_canopy, Vector3(0, 0.52f, 0), straight, unit, 0.2f);
	add_toon_box(umbrella, p_shader, Vector3(0.1f, 0.03f, 0.03f), Vector3(0.05f, 0.95f, 0), grip);
	add_toon_box(umbrella, p_shader, Vector3(0.03f, 0.08f, 0.03f), Vector3(0.1f, 0.91f, 0), grip);
	return umbrella;
}

void UmbrellaStand::process_frame(float p_delta) {
	elapsed += p_delta;
	const float t = elapsed;
	// If the sky is missing, both levels keep their last values and the rest of the frame still
	// runs.
	if (const SkyCycle *cycle = keep_neighbour(sky, this, "SkyCycle", Lookup::FROM_ROOT)) {
		wet_level = ease_toward(wet_level, Math::clamp(cycle->rain_amount, 0.0f, 1.0f), 0.5f, p_delta);
		snow_level = ease_toward(snow_level, Math::clamp(cycle->snow_amount, 0.0f, 1.0f), 0.3f, p_delta);
	}
	drips_on = wet_level > 0.25f;
	if (drips) {
		if (drips->is_emitting() != drips_on) {
			drips->set_emitting(drips_on);
		}
		// A new amount restarts the emitter and drops the falling drips, so it is written only on a change.
		const int amount = drips_on ? static_cast<int>(10.0f + 18.0f * wet_level) : DRY_DRIP_AMOUNT;
		// The count is cut to a whole number, so small changes in wetness often leave it alone: a
		// level of 0.5 gives 19 and 1.0 gives 28, the count the emitter was built with.
		if (drips->get_amount() != amount) {
			drips->set_amount(amount);
		}
	}
	if (snow_cap) {
		snow_cap->set_visible(snow_level > 0.45f);
	}
	if (umbrella_a) {
		// The sway is centred on the tilt given in build, so the two sets of numbers must be
		// changed together. The second umbrella runs one radian ahead, which keeps the pair from
		// moving in unison.
		umbrella_a->set_rotation(Vector3(0.12f + 0.015f * std::sin(1.1f * t), 0, 0.06f + 0.02f * std::sin(0.9f * t)));
	}
	if (umbrella_b) {
		umbrella_b->set_rotation(Vector3(-0.1f + 0.015f * std::sin(1.1f * t + 1.0f), 0, -0.08f + 0.02f * std::sin(0.9f * t + 1.0f)));
	}
}

} // namespace godot
