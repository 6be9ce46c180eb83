/*
 * Builds an armchair, a side table with a steaming cup and a floor lamp once at READY, then lets
 * the time of day switch the lamp's glow and the steam. The piece list hands out pointers to those
 * two moving parts, and the per-frame step works on them through the node's members. Both flags
 * are recomputed from scratch each frame, so a jump in the clock needs no special handling.
 */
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

namespace {

// The tea's steam rises from the cup, hidden until the hour for tea.
CPUParticles3D *make_tea_steam() {
	const Ref<SphereMesh> puff = make_sphere_mesh(0.02f, 0.04f, 5, 3);
	puff->set_material(make_fade_material(Color(0.95f, 0.95f, 0.93f, 0.18f)));
	CPUParticles3D *steam = memnew(CPUParticles3D);
	steam->set_name("TeaSteam");
	steam->set_amount(8);
	steam->set_lifetime(1.5);
	steam->set_mesh(puff);
	// Just above the cup's rim: the cup is centred at height 0.51 and is 0.055 tall, so it ends
	// near 0.54.
	steam->set_position(Vector3(-0.62f, 0.55f, 0.1f));
	steam->set_emitting(false);
	steam->set_direction(Vector3(0, 1, 0));
	steam->set_spread(16.0f);
	steam->set_gravity(Vector3(0.01f, 0.1f, 0));
	steam->set_param_min(CPUParticles3D::PARAM_INITIAL_LINEAR_VELOCITY, 0.03f);
	steam->set_param_max(CPUParticles3D::PARAM_INITIAL_LINEAR_VELOCITY, 0.1f);
	steam->set_emission_shape(CPUParticles3D::EMISSION_SHAPE_POINT);
	steam->set_cast_shadows_setting(GeometryInstance3D::SHADOW_CASTING_SETTING_OFF);
	return steam;
}

// Both out-parameters receive nodes that process_frame drives later, so the caller passes the
// addresses of its members rather than of locals.
std::vector<DecorPiece> reading_corner_pieces(CPUParticles3D **r_steam, MeshInstance3D **r_lamp_glow) {
	const Color fabric(0.52f, 0.42f, 0.36f);
	const Color wood(0.48f, 0.33f, 0.19f);
	const Color throw_red(0.55f, 0.3f, 0.28f);
	std::vector<DecorPiece> pieces = {
		decor_box(Vector3(0.58f, 0.18f, 0.58f), fabric, Vector3(0, 0.32f, 0)),
		decor_box(Vector3(0.58f, 0.62f, 0.14f), Color(0.48f, 0.38f, 0.32f), Vector3(0, 0.64f, -0.24f)),
		decor_box(Vector3(0.1f, 0.28f, 0.55f), fabric, Vector3(-0.3f, 0.51f, 0)),
		decor_box(Vector3(0.1f, 0.28f, 0.55f), fabric, Vector3(0.3f, 0.51f, 0)),
	};
	const Vector3 chair_legs[4] = { Vector3(-0.24f, 0.12f, -0.22f), Vector3(0.24f, 0.12f, -0.22f), Vector3(-0.24f, 0.12f, 0.22f), Vector3(0.24f, 0.12f, 0.22f) };
	for (const Vector3 &leg : chair_legs) {
		pieces.push_back(decor_box(Vector3(0.05f, 0.24f, 0.05f), wood, leg));
	}
	pieces.push_back(decor_box(Vector3(0.46f, 0.08f, 0.46f), Color(0.72f, 0.46f, 0.34f), Vector3(0, 0.44f, 0.02f)));
	pieces.push_back(decor_box(Vector3(0.3f, 0.02f, 0.52f), throw_red, Vector3(0.34f, 0.55f, 0.02f), Vector3(0, 0, -0.12f)));
	pieces.push_back(decor_box(Vector3(0.3f, 0.24f, 0.02f), throw_red, Vector3(0.34f, 0.44f, 0.26f)));
	pieces.push_back(decor_box(Vector3(0.42f, 0.045f, 0.42f), wood, Vector3(-0.62f, 0.46f, 0.1f)));
	// Three table legs, 2.094 radians (120 degrees) apart on a circle of radius 0.15 around the
	// table's centre. For k = 1 the cosine is -0.5 and the sine 0.87, which puts the leg at x
	// -0.695, z 0.23.
	for (int k = 0; k < 3; k++) {
		const float a = 2.094f * static_cast<float>(k);
		pieces.push_back(decor_box(Vector3(0.035f, 0.44f, 0.035f), wood, Vector3(-0.62f + 0.15f * std::cos(a), 0.22f, 0.1f + 0.15f * std::sin(a))));
	}
	pieces.push_back(decor_cylinder(0.04f, 0.032f, 0.055f, 9, Color(0.92f, 0.9f, 0.84f), 0.2f, Vector3(-0.62f, 0.51f, 0.1f)));
	*r_steam = make_tea_steam();
	pieces.push_back(decor_node(*r_steam));
	pieces.push_back(decor_cylinder(0.015f, 0.022f, 1.3f, 6, Color(0.26f, 0.24f, 0.22f), 0.2f, Vector3(-0.95f, 0.66f, -0.1f)));
	pieces.push_back(decor_cylinder(0.12f, 0.23f, 0.22f, 10, Color(0.9f, 0.82f, 0.62f), 0.2f, Vector3(-0.95f, 1.45f, -0.1f)));
	// Starts hidden, since only process_frame knows whether it is lamp time. Its centre at 1.38
	// lies inside the shade, which spans 1.34 to 1.56.
	pieces.push_back(decor_glow(0.075f, 0.15f, 8, 4, Color(1, 0.78f, 0.38f, 0.45f), Vector3(-0.95f, 1.38f, -0.1f)).hide().kept_in(r_lamp_glow));
	return pieces;
}

} // namespace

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
			// The corner always faces this way, whatever the scene turned it to.
			build_turned_decor_set(this, reading_corner_pieces(&tea_steam, &lamp_glow), -1.5708f);
			// Godot sends NOTIFICATION_PROCESS only to nodes that ask for it; the early return
			// above leaves the editor's copy without pieces and without frames.
			set_process(true);
		} break;
		case NOTIFICATION_PROCESS: {
			process_frame(static_cast<float>(get_process_delta_time()));
		} break;
		default:
			break;
	}
}

void ReadingCorner::process_frame(float p_delta) {
	clock += p_delta;
	const SkyCycle *cycle = keep_neighbour(sky, this, "SkyCycle", Lookup::FROM_ROOT);
	// Without a sky the corner behaves as at 0.45: lamp off, steam on.
	const float t = cycle ? cycle->time_of_day : 0.45f;
	// Lamp time wraps around midnight, hence "or" where the steam below uses "and". At 0.25 both
	// are on; at 0.5 neither is.
	lamp_on = t < 0.26f || t > 0.74f;
	if (lamp_glow) {
		lamp_glow->set_visible(lamp_on);
		// The glow breathes between 0.84 and 1.0 of its size, about once every three seconds.
		const float s = 0.92f + 0.08f * std::sin(2.1f * clock);
		lamp_glow->set_scale(Vector3(s, s, s));
	}
	steam_on = t > 0.2f && t < 0.46f;
	// The emitter is touched only when the state flips, not every frame.
	if (tea_steam && tea_steam->is_emitting() != steam_on) {
		tea_steam->set_emitting(steam_on);
	}
}

} // namespace godot
