/*
 * Builds a stack of hay bales with snow caps, drifting straw and sparrows, then updates the caps
 * and the birds every frame. The build fills snow_caps, sparrows, wings and homes, and advance
 * works from those arrays, skipping empty node slots. The sky decides whether the caps and the
 * birds show, and the player's distance to each perch decides whether that bird flies or hops.
 * Poses come from anim_time rather than from the previous pose, so only the flight state and its
 * timers carry over between frames.
 */
#include "props/hay_bales.h"

#include "kit/editor.h"
#include "kit/lookup.h"
#include "kit/mesh.h"
#include "world/sky_cycle.h"
#include "world/terrain_placement.h"

#include <godot_cpp/classes/cpu_particles3d.hpp>
#include <godot_cpp/classes/geometry_instance3d.hpp>
#include <godot_cpp/classes/scene_tree.hpp>
#include <godot_cpp/classes/standard_material3d.hpp>
#include <godot_cpp/classes/window.hpp>
#include <godot_cpp/core/class_db.hpp>
#include <godot_cpp/core/math.hpp>

#include <algorithm>
#include <cmath>

namespace godot {

namespace {

// Bale centres. The lower two sit one radius, 0.55, above the ground, 0.9 apart along x for bales
// 0.82 long. The third is 1.0 higher, less than the 1.1 diameter, so it sinks a little into the
// two below.
const Vector3 BALES[HayBales::BALE_COUNT] = { Vector3(-0.55f, 0.55f, 0.0f), Vector3(0.35f, 0.55f, 0.05f), Vector3(-0.1f, 1.55f, 0.02f) };
constexpr float HAY_BALES_HALF_PI = static_cast<float>(Math_PI) / 2.0f;

} // namespace

// Index 0 gives (-0.2, 1.1) and index 1 gives (1.0, 1.4), both in front of the stack on its +Z
// side.
void HayBales::perch_of(int p_index, float &r_x, float &r_z) {
	const float m = static_cast<float>(p_index);
	r_x = 1.2f * m - 0.2f;
	r_z = 1.1f + 0.3f * m;
}

void HayBales::_build() {
	const Ref<Shader> toon = load_toon_shader();
	snap_to_ground(this, Lookup::FROM_ROOT);

	// One bale mesh and one band mesh for the whole stack.
	const Ref<CylinderMesh> bale = make_cylinder_mesh(0.55f, 0.55f, 0.82f, 16, 1);
	const Ref<ShaderMaterial> bale_material = make_toon_material(toon, Color(0.84f, 0.70f, 0.34f), 0.2f);
	const Ref<TorusMesh> band = make_torus_mesh(0.55f, 0.575f, 16, 3);
	const Ref<ShaderMaterial> band_material = make_toon_material(toon, Color(0.62f, 0.52f, 0.32f), 0.15f);
	for (int b = 0; b < BALE_COUNT; b++) {
		const Vector3 at = BALES[b];
		// A cylinder stands along Y, so the quarter turn about Z lays the bale on its round side
		// with its axis along x.
		add_material_mesh(this, bale, bale_material, at, Vector3(0, 0, HAY_BALES_HALF_PI));
		add_material_mesh(this, band, band_material, at - Vector3(0.2f, 0, 0), Vector3(0, HAY_BALES_HALF_PI, 0));
		add_material_mesh(this, band, band_material, at + Vector3(0.2f, 0, 0), Vector3(0, HAY_BALES_HALF_PI, 0));
		// Centred 0.52 up and 0.06 thick, the cap's top is at 0.55, level with the bale's crown,
		// and its edges show where the round side falls away. It starts hidden, and advance shows
		// it once snow lies.
		MeshInstance3D *cap = add_toon_mesh(this, make_box_mesh(Vector3(0.84f, 0.06f, 0.72f)), toon, Color(0.90f, 0.95f, 1.0f), at + Vector3(0, 0.52f, 0), Vector3(), Vector3(1, 1, 1), 0.2f);
		cap->set_visible(false);
		cap->set_cast_shadows_setting(GeometryInstance3D::SHADOW_CASTING_SETTING_OFF);
		snow_caps[b] = cap;
	}

	add_toon_mesh(this, make_cylinder_mesh(0.02f, 0.024f, 1.45f, 6, 1), toon, Color(0.46f, 0.31f, 0.18f), Vector3(1.35f, 0.68f, 0.12f), Vector3(0, 0, -0.32f), Vector3(1, 1, 1), 0.2f);
	for (int k = 0; k < 3; k++) {
		add_toon_box(this, toon, Vector3(0.018f, 0.3f, 0.018f), Vector3(1.1f + 0.1f * static_cast<float>(k), 1.34f, 0.12f), Color(0.58f, 0.58f, 0.56f), Vector3(0, 0, -0.32f));
	}

	Ref<StandardMaterial3D> straw;
	straw.instantiate();
	straw->set_shading_mode(BaseMaterial3D::SHADING_MODE_UNSHADED);
	straw->set_albedo(Color(0.88f, 0.74f, 0.38f));
	straw->set_flag(BaseMaterial3D::FLAG_DISABLE_FOG, true);
	const Ref<BoxMesh> mote = make_box_mesh(Vector3(0.02f, 0.005f, 0.045f));
	mote->set_material(straw);
	CPUParticles3D *motes = memnew(CPUParticles3D);
	motes->set_name("StrawMotes");
	motes->set_amount(14);
	motes->set_lifetime(4.0);
	motes->set_mesh(mote);
	motes->set_emission_shape(CPUParticles3D::EMISSION_SHAPE_BOX);
	motes->set_emission_box_extents(Vector3(1.2f, 0.4f, 0.8f));
	motes->set_direction(Vector3(0, 1, 0));
	motes->set_spread(70.0f);
	motes->set_param_min(CPUParticles3D::PARAM_INITIAL_LINEAR_VELOCITY, 0.01f);
	motes->set_param_max(CPUParticles3D::PARAM_INITIAL_LINEAR_VELOCITY, 0.06f);
	// Gravity here acts as a faint breeze. Over a 4 s life it carries a mote about 0.8 along x but
	// only 0.24 downwards.
	motes->set_gravity(Vector3(0.1f, -0.03f, 0.05f));
	motes->set_position(Vector3(0, 0.7f, 0));
	motes->set_cast_shadows_setting(GeometryInstance3D::SHADOW_CASTING_SETTING_OFF);
	add_child(motes);

	for (int k = 0; k < SPARROW_COUNT; k++) {
		_build_sparrow(k, toon);
	}
}

// Fills homes, sparrows and wings for one index. The perch must be worked out first because the
// bird is placed from it. All parts hang on the bird node, facing +Z, so advance can move the bird
// as a whole and turn the wings apart from it.
void HayBales::_build_sparrow(int p_index, const Ref<Shader> &p_toon) {
	perch_of(p_index, homes[p_index][0], homes[p_index][1]);
	Node3D *bird = memnew(Node3D);
	bird->set_name(String("Sparrow") + String::num_int64(p_index));
	bird->set_position(Vector3(homes[p_index][0], 0.05f, homes[p_index][1]));
	add_child(bird);
	sparrows[p_index] = bird;

	MeshInstance3D *body = add_toon_sphere(bird, p_toon, Vector3(0, 0.05f, 0), Color(0.55f, 0.40f, 0.26f), 0.055f);
	body->set_scale(Vector3(1.0f, 0.85f, 1.35f));
	add_toon_sphere(bird, p_toon, Vector3(0, 0.1f, 0.055f), Color(0.62f, 0.48f, 0.33f), 0.035f);
	add_toon_box(bird, p_toon, Vector3(0.018f, 0.012f, 0.028f), Vector3(0, 0.095f, 0.092f), Color(0.86f, 0.64f, 0.24f));
	add_toon_box(bird, p_toon, Vector3(0.1f, 0.008f, 0.05f), Vector3(0, 0.035f, -0.075f), Color(0.42f, 0.30f, 0.20f), Vector3(-0.3f, 0, 0));
	const Color feather(0.48f, 0.34f, 0.22f);
	wings[p_index][0] = add_toon_box(bird, p_toon, Vector3(0.11f, 0.008f, 0.055f), Vector3(-0.055f, 0.06f, 0), feather);
	wings[p_index][1] = add_toon_box(bird, p_toon, Vector3(0.11f, 0.008f, 0.055f), Vector3(0.055f, 0.06f, 0), feather);
}

void HayBales::advance(float p_dt) {
	anim_time += p_dt;
	// The lookups below start at the tree's root, so outside a tree only the clock moves on.
	if (!is_inside_tree() || !get_tree()->get_root()) {
		return;
	}
	const float t = anim_time;
	const Node3D *visitor = keep_neighbour(player, this, "Player", Lookup::FROM_ROOT);
	const SkyCycle *weather = keep_neighbour(sky, this, "SkyCycle", Lookup::FROM_ROOT);

	// Without a sky there is no snow and it counts as day. Without a player no new flight begins.
	snow_covered = weather && weather->snow_amount > 0.45f;
	for (MeshInstance3D *cap : snow_caps) {
		if (cap) {
			cap->set_visible(snow_covered);
		}
	}
	const bool daytime = !weather || (weather->time_of_day > 0.27f && weather->time_of_day < 0.73f);
	birds_visible = 0;

	const Vector3 origin = get_global_position();
	for (int k = 0; k < SPARROW_COUNT; k++) {
		Node3D *bird = sparrows[k];
		if (!bird) {
			continue;
		}
		const float m = static_cast<float>(k);
		const float hx = homes[k][0];
		const float hz = homes[k][1];
		// The perch, not the bird's current place, and without the node's turn.
		const bool near = visitor && visitor->get_global_position().distance_to(origin + Vector3(hx, 0.05f, hz)) < NEAR_DISTANCE;
		// The timer is set at the start of a flight and not topped up during it. If the player is
		// still near when it runs out, this test starts another flight on the next frame before
		// the perch pose is applied, so the bird stays in the air. If the player leaves after 1 s,
		// the bird flies on for the other 1.2 s.
		if (near && !fleeing[k]) {
			fleeing[k] = true;
			flee_timers[k] = FLIGHT_TIME;
		}
		if (fleeing[k]) {
			flee_timers[k] -= p_dt;
			// A circle in the node's space around (2.5, 1.2), with x from 0.3 to 4.7, z from -0.8
			// to 3.2 and height from 0.7 to 1.7. Adding m sets the birds one radian apart.
			bird->set_position(Vector3(2.5f + 2.2f * std::cos(1.6f * t + m), 1.2f + 0.5f * std::sin(2.0f * t + m), 1.2f + 2.0f * std::sin(1.6f * t + m)));
			bird->set_visible(daytime);
			// Stays between 0.2 and 1.0, and the wings take it with opposite signs so that they
			// mirror each other.
			const float flap = 0.6f + 0.4f * std::sin(20.0f * t);
			if (wings[k][0]) {
				wings[k][0]->set_rotation(Vector3(0, 0, flap));
			}
			if (wings[k][1]) {
				wings[k][1]->set_rotation(Vector3(0, 0, -flap));
			}
			if (flee_timers[k] <= 0.0f) {
				fleeing[k] = false;
				perch_of(k, homes[k][0], homes[k][1]);
			}
		} else {
			// The absolute value turns the sine into separate hops, from 0.045 up to 0.065, while
			// the bird wanders slowly about its perch.
			bird->set_position(Vector3(hx + 0.1f * std::sin(0.7f * t + m), 0.045f + 0.02f * std::fabs(std::sin(2.2f * t + m)), hz + 0.08f * std::cos(0.6f * t + m)));
			// Cutting off the negative half makes the bird dip forward and then hold level for as
			// long, instead of rocking back.
			bird->set_rotation(Vector3(0.035f * std::max(0.0f, std::sin(4.0f * t + m)), 0.6f * std::sin(0.7f * t + m), 0));
			bird->set_visible(daytime);
			for (MeshInstance3D *wing : wings[k]) {
				if (wing) {
					// Clears the last flap angle, which would otherwise stay on the wings after
					// landing.
					wing->set_rotation(Vector3());
				}
			}
		}
		// Counts flying and perched birds alike, since both are shown by day.
		if (daytime) {
			birds_visible++;
		}
	}
}

void HayBales::_bind_methods() {
	ClassDB::bind_method(D_METHOD("get_bale_count"), &HayBales::get_bale_count);
	ClassDB::bind_method(D_METHOD("get_birds_visible"), &HayBales::get_birds_visible);
	ClassDB::bind_method(D_METHOD("get_snow_covered"), &HayBales::get_snow_covered);
}

void HayBales::_notification(int p_what) {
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
