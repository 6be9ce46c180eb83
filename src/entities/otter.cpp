/*
 * Builds an otter from simple toon shapes when the node becomes ready, then moves it along an oval
 * each frame. This node carries the position and heading, while a child holds the rolling and
 * turning of the body, so the ripple ring, a sibling of that child, stays flat. A running clock
 * drives the path, the bobbing and the spells on the back, and a countdown starts each dive. Heavy
 * snow hides the otter and skips the rest of the step.
 */
#include "entities/otter.h"

#include "kit/editor.h"
#include "kit/lookup.h"
#include "kit/mesh.h"
#include "world/sky_cycle.h"
#include "world/terrain_builder.h"

#include <godot_cpp/classes/standard_material3d.hpp>
#include <godot_cpp/classes/torus_mesh.hpp>

#include <cmath>

namespace godot {

namespace {

// The middle of the otter's oval.
constexpr float HOME_X = -16.0f;
constexpr float HOME_Z = -10.6f;

} // namespace

void Otter::_bind_methods() {
	ClassDB::bind_method(D_METHOD("is_diving"), &Otter::is_diving);
	ClassDB::bind_method(D_METHOD("is_on_back"), &Otter::is_on_back);
	ClassDB::bind_method(D_METHOD("is_visible_creature"), &Otter::is_visible_creature);
}

void Otter::_notification(int p_what) {
	switch (p_what) {
		case NOTIFICATION_READY: {
			if (in_editor()) {
				return;
			}
			build();
			set_process(true);
		} break;
		case NOTIFICATION_PROCESS: {
			step(static_cast<float>(get_process_delta_time()));
		} break;
		default:
			break;
	}
}

void Otter::build() {
	const Ref<Shader> shader = load_toon_shader();
	// Without a terrain the default water_level stays. The level has to be settled before the
	// position below and is not read again later.
	if (const TerrainBuilder *terrain = find_from_root<TerrainBuilder>(this, "Terrain")) {
		water_level = terrain->water_level;
	}
	set_position(Vector3(HOME_X, water_level + 0.1f, HOME_Z));

	body = memnew(Node3D);
	body->set_name("Body");
	add_child(body);
	// The body is modelled facing +X, with the head at positive x and the tail at negative x; the
	// heading worked out in step depends on this.
	add_toon_sphere(body, shader, Vector3(), Color(0.46f, 0.32f, 0.20f), 0.22f)->set_scale(Vector3(1.75f, 0.62f, 0.78f));
	add_toon_sphere(body, shader, Vector3(0.02f, -0.055f, 0), Color(0.78f, 0.70f, 0.58f), 0.2f)->set_scale(Vector3(1.45f, 0.35f, 0.65f));
	add_toon_sphere(body, shader, Vector3(0.34f, 0.1f, 0), Color(0.48f, 0.34f, 0.22f), 0.14f);
	add_toon_sphere(body, shader, Vector3(0.46f, 0.06f, 0), Color(0.80f, 0.72f, 0.60f), 0.075f)->set_scale(Vector3(1.2f, 0.8f, 1.0f));
	for (float side : { -1.0f, 1.0f }) {
		add_toon_sphere(body, shader, Vector3(0.27f, 0.2f, 0.085f * side), Color(0.42f, 0.30f, 0.20f), 0.035f);
		MeshInstance3D *eye = add_toon_sphere(body, shader, Vector3(0.44f, 0.14f, 0.06375f * side), Color(0.10f, 0.09f, 0.08f), 0.018f);
		eye->set_cast_shadows_setting(GeometryInstance3D::SHADOW_CASTING_SETTING_OFF);
		add_toon_box(body, shader, Vector3(0.1f, 0.006f, 0.006f), Vector3(0.5f, 0.055f, 0.085f * side), Color(0.88f, 0.86f, 0.80f), Vector3(0, 0.15f * side, 0));
	}
	add_toon_box(body, shader, Vector3(0.42f, 0.06f, 0.1f), Vector3(-0.34f, -0.02f, 0), Color(0.44f, 0.30f, 0.19f), Vector3(0, 0, 0.1f));
	for (float side : { -1.0f, 1.0f }) {
		add_toon_sphere(body, shader, Vector3(0.2f, -0.1f, 0.13f * side), Color(0.40f, 0.28f, 0.18f), 0.045f);
	}

	const Ref<TorusMesh> torus = make_torus_mesh(0.22f, 0.27f, 16, 3);
	Ref<StandardMaterial3D> ripple = make_fade_material(Color(0.82f, 0.92f, 0.96f, 0.5f));
	ring = memnew(MeshInstance3D);
	ring->set_mesh(torus);
	ring->set_material_override(ripple);
	ring->set_cast_shadows_setting(GeometryInstance3D::SHADOW_CASTING_SETTING_OFF);
	ring->hide();
	add_child(ring);
}

void Otter::step(float p_delta) {
	time += p_delta;

	const SkyCycle *cycle = keep_neighbour(sky, this, "SkyCycle", Lookup::FROM_ROOT);
	// The clock has already advanced, so the otter reappears further along its oval, but the dive
	// timers stand still and a dive in progress resumes where it stopped.
	if (cycle && cycle->snow_amount > HIDING_SNOW) {
		hide();
		return;
	}
	show();

	const float a = 0.22f * time;
	const float x = HOME_X + 1.8f * std::cos(a);
	const float z = HOME_Z + 1.2f * std::sin(a);
	// The velocity is along (-1.8 sin a, 1.2 cos a), and a yaw turns +X to (cos yaw, -sin yaw) in
	// x and z, hence the negated z part. At a = 0 the yaw is a quarter turn negative and the head
	// points to +Z.
	const float yaw = std::atan2(-1.2f * std::cos(a), -1.8f * std::sin(a));

	dive_timer -= p_delta;
	const float w = water_level + 0.1f;
	float y = w;
	float body_yaw = 0.0f;
	float roll = 0.0f;
	if (!diving && dive_timer <= 0.0f) {
		diving = true;
		dive_time = DIVE_LENGTH;
		// The countdown also runs during the dive, so this is the gap from one start to the next:
		// 10 to 22 seconds, longer than DIVE_LENGTH.
		dive_timer = 16.0f + 6.0f * std::sin(0.7f * time);
	}
	bool back_test = true;
	if (diving) {
		dive_time -= p_delta;
		// The depth follows a half sine, deepest at 0.95 when 1.2 seconds remain. The cap matters
		// on the last frame, when dive_time can fall below 0 and the sine would otherwise turn
		// negative and lift the otter out of the water.
		const float s = std::sin(static_cast<float>(Math_PI) * std::fmin(1.0f, 1.0f - dive_time / DIVE_LENGTH));
		y = w - 0.95f * s;
		body_yaw = -0.5f * s;
		on_back = false;
		back_test = false;
		if (dive_time <= 0.0f) {
			diving = false;
			// The frame that ends a dive tests the back pose at once, as on_back was held false
			// throughout the dive.
			back_test = true;
		}
	} else {
		y = w + 0.02f * std::sin(2.2f * time);
		body_yaw = 0.05f * std::sin(1.3f * time);
	}
	if (back_test) {
		// This holds for about 11.6 seconds out of every 37.
		on_back = std::sin(0.17f * time) > 0.55f;
		if (on_back) {
			roll = static_cast<float>(Math_PI);
			y += 0.06f;
		}
	}

	set_position(Vector3(x, y, z));
	set_rotation(Vector3(0, yaw, 0));
	if (body) {
		body->set_rotation(Vector3(roll, body_yaw, 0));
	}

	if (!ring) {
		return;
	}
	ring->set_visible(diving || on_back);
	if (!ring->is_visible()) {
		return;
	}
	// Placed in world space after the otter has moved, so the ring stays at the surface while its
	// parent sinks. x and z are in the otter's parent's space, so they match only if that parent
	// has no transform of its own.
	ring->set_global_position(Vector3(x, water_level + 0.015f, z));
	// The ring grows from 0.6 to 2.4 times its size and snaps back, about every 1.1 seconds.
	const float v = 0.6f + 1.8f * std::fmod(0.9f * time, 1.0f);
	ring->set_scale(Vector3(v, 1, v));
}

} // namespace godot
