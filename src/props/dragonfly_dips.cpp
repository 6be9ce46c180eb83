/*
 * Flies dragonflies in circles over the water while the hour and weather allow it. Each frame
 * derives their positions from one running clock plus a phase per insect, and a dip resets that
 * insect's ripple timer. spread_ripple() then grows the ring from the timer and hides it at the
 * end, even after the dragonflies have gone.
 */
#include "props/dragonfly_dips.h"

#include "kit/editor.h"
#include "kit/lookup.h"
#include "kit/mesh.h"
#include "world/sky_cycle.h"
#include "world/terrain_builder.h"
#include "world/terrain_placement.h"

#include <godot_cpp/classes/mesh_instance3d.hpp>
#include <godot_cpp/core/class_db.hpp>

#include <algorithm>
#include <cmath>

namespace godot {

namespace {

const Color DRAGONFLY_DIPS_WING(0.82f, 0.9f, 0.94f);

} // namespace

int DragonflyDips::get_visible_count() const {
	return visible_count;
}

int DragonflyDips::get_dips() const {
	return dips;
}

void DragonflyDips::_bind_methods() {
	ClassDB::bind_method(D_METHOD("get_visible_count"), &DragonflyDips::get_visible_count);
	ClassDB::bind_method(D_METHOD("get_dips"), &DragonflyDips::get_dips);
}

void DragonflyDips::_notification(int p_what) {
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

void DragonflyDips::build() {
	const Ref<Shader> toon = load_toon_shader();
	terrain.set(find_terrain(this, Lookup::FROM_ROOT));

	Ref<PrimitiveMesh> ring = make_torus_mesh(0.2f, 0.23f, 16, 3);
	// The three ripples share this mesh and material, so a ring can grow only through its node's
	// scale; a change to the material would show on all of them.
	ring->set_material(make_fade_material(Color(0.8f, 0.92f, 1.0f, 0.45f)));

	for (int i = 0; i < DRAGONFLY_COUNT; i++) {
		Node3D *fly = memnew(Node3D);
		fly->set_name(String("Dragonfly") + String::num_int64(i));
		add_child(fly);
		dragonflies[i] = fly;
		add_toon_box(fly, toon, Vector3(0.02f, 0.02f, 0.16f), Vector3(), Color(0.24f, 0.46f, 0.62f));
		add_toon_sphere(fly, toon, Vector3(0, 0, -0.1f), Color(0.3f, 0.52f, 0.66f), 0.028f);
		wings[i][0] = add_toon_box(fly, toon, Vector3(0.16f, 0.008f, 0.045f), Vector3(0.08f, 0.01f, 0), DRAGONFLY_DIPS_WING);
		wings[i][1] = add_toon_box(fly, toon, Vector3(0.16f, 0.008f, 0.045f), Vector3(-0.08f, 0.01f, 0), DRAGONFLY_DIPS_WING);

		MeshInstance3D *ripple = memnew(MeshInstance3D);
		ripple->set_mesh(ring);
		ripple->set_visible(false);
		add_child(ripple);
		ripples[i] = ripple;
	}
}

void DragonflyDips::process_frame(float p_delta) {
	time += p_delta;
	if (!is_inside_tree() || !get_tree()->get_root()) {
		return;
	}
	const SkyCycle *cycle = keep_neighbour(sky, this, "SkyCycle", Lookup::FROM_ROOT);
	const TerrainBuilder *ground = keep_terrain(terrain, this, Lookup::FROM_ROOT);
	const float water = ground ? ground->water_level : 0.0f;

	// Without a sky the dragonflies are out all the time. Otherwise the hour must lie strictly
	// between 0.29 and 0.7, with both rain and snow below 0.3.
	const bool out = !cycle || (cycle->time_of_day > 0.29f && cycle->time_of_day < 0.7f && cycle->rain_amount < 0.3f && cycle->snow_amount < 0.3f);
	visible_count = out ? DRAGONFLY_COUNT : 0;

	for (int i = 0; i < DRAGONFLY_COUNT; i++) {
		Node3D *fly = dragonflies[i];
		if (!fly) {
			continue;
		}
		fly->set_visible(out);
		if (!out) {
			// A ring already on the water spreads out and fades where it is rather than hang there.
			spread_ripple(i, p_delta);
			continue;
		}
		const float fi = static_cast<float>(i);
		const float phi = phase[i];
		// Angular speeds are 0.9, 1.05 and 1.2 rad/s on radii of 1.6, 2.0 and 2.4, so no two share
		// a circle.
		const float theta = (0.9f + 0.15f * fi) * time + phi;
		const float rho = 1.6f + 0.4f * fi;
		// Doubled, the phases shift the cycles by 0, 0.2 and 0.4 s after wrapping at 4. The third
		// insect therefore dips at 3.6 s, the second at 3.8 s and the first at 4 s.
		const float cycle_time = std::fmod(2.0f * phi + time, 4.0f);
		const bool dip = cycle_time < 0.25f;
		float height = water + 0.55f + 0.12f * std::sin(3.0f * time + phi);
		if (dip) {
			height = water + 0.02f;
			// Reset on each frame of the dip, so the ring stays near its smallest size for that
			// quarter second and spreads afterwards.
			ripple_t[i] = 0.0f;
			if (!dipping[i]) {
				dips++;
			}
		}
		dipping[i] = dip;
		const float x = rho * std::cos(theta);
		const float z = rho * std::sin(theta);
		fly->set_position(Vector3(x, height, z));
		fly->set_rotation(Vector3(0, 1.5708f - theta, 0));

		// The angle swings between -0.2 and 0.8 rad, and the opposite signs below keep the two
		// wings mirrored.
		const float flap = 0.5f * std::sin(26.0f * time + fi) + 0.3f;
		if (wings[i][0]) {
			wings[i][0]->set_rotation(Vector3(0, 0, flap));
		}
		if (wings[i][1]) {
			wings[i][1]->set_rotation(Vector3(0, 0, -flap));
		}

		if (ripples[i] && spread_ripple(i, p_delta)) {
			ripples[i]->set_position(Vector3(x, water + 0.015f, z));
		}
	}
}

bool DragonflyDips::spread_ripple(int p_index, float p_delta) {
	MeshInstance3D *ripple = ripples[p_index];
	if (!ripple) {
		return false;
	}
	// Tested before the timer advances, so the frame that reaches 1 still shows the full ring and
	// the next one hides it.
	if (ripple_t[p_index] >= 1.0f) {
		ripple->set_visible(false);
		return false;
	}
	ripple_t[p_index] += 1.4f * p_delta;
	// The scale grows from 0.35 to 1.45 in about 0.71 s. The cap keeps a last step past 1 from
	// overshooting that size.
	const float s = 1.1f * std::min(ripple_t[p_index], 1.0f) + 0.35f;
	ripple->set_visible(true);
	ripple->set_scale(Vector3(s, 1, s));
	return true;
}

} // namespace godot
