/*
 * Builds a small oven from toon-shaded shapes when the node becomes ready, then runs a bake as one
 * flag and one countdown. interact() sets both, process_frame() counts down and calls
 * finish_bake() at zero, and the fire light and smoke follow the flag on each frame. interact()
 * does not touch light or smoke itself, so the flag is what decides whether the oven looks lit.
 * The bread node is shown at the first finish and is not hidden again here.
 */
#include "props/bread_oven.h"

#include "kit/editor.h"
#include "kit/lookup.h"
#include "kit/mesh.h"
#include "world/sky_cycle.h"
#include "world/terrain_placement.h"

#include <godot_cpp/classes/cpu_particles3d.hpp>
#include <godot_cpp/classes/mesh_instance3d.hpp>
#include <godot_cpp/classes/omni_light3d.hpp>
#include <godot_cpp/core/class_db.hpp>

#include <cmath>

namespace godot {

namespace {

const Color JAMB_CLAY(0.56f, 0.53f, 0.48f);

// With the hemisphere flag on, p_height runs from the flat base to the top, so a true half ball
// needs height equal to radius, as with 0.44 and 0.44 for the dome; 0.45 and 0.2 gives a flattened
// one.
Ref<SphereMesh> make_hemisphere(float p_radius, float p_height, int p_radial_segments, int p_rings) {
	Ref<SphereMesh> mesh = make_sphere_mesh(p_radius, p_height, p_radial_segments, p_rings);
	mesh->set_is_hemisphere(true);
	return mesh;
}

} // namespace

void BreadOven::_bind_methods() {
	bind_interactable_operations<BreadOven>();
	ClassDB::bind_method(D_METHOD("is_baking"), &BreadOven::is_baking);
	ClassDB::bind_method(D_METHOD("get_bakes"), &BreadOven::get_bakes);
	ClassDB::bind_method(D_METHOD("has_bread"), &BreadOven::has_bread);
}

void BreadOven::_notification(int p_what) {
	switch (p_what) {
		case NOTIFICATION_READY: {
			if (in_editor()) {
				return;
			}
			add_to_group("interactables");
			build();
			// Godot sends NOTIFICATION_PROCESS only while processing is on; without this call a
			// lit oven would never finish its bake.
			set_process(true);
		} break;
		case NOTIFICATION_PROCESS: {
			process_frame(static_cast<float>(get_process_delta_time()));
		} break;
		default:
			break;
	}
}

String BreadOven::get_prompt() const {
	return String::utf8(baking ? "炉火正旺 · 再等等" : "按 E 生火烤面包");
}

Vector3 BreadOven::get_interact_pos() const {
	return get_global_position() + Vector3(0, 0.75f, 0);
}

void BreadOven::interact(const Vector3 &p_player_pos) {
	(void)p_player_pos;
	// A press during a bake only shows a hint. bake_timer is not rewound, so repeated presses
	// cannot delay the loaf.
	if (baking) {
		flash_hint(this, String::utf8("炉膛里的柴噼啪响 · 面包还在里头"), 2.4f, Lookup::FROM_ROOT);
		return;
	}
	baking = true;
	bake_timer = BAKE_SECONDS;
	flash_hint(this, String::utf8("添了把柴 · 炉膛慢慢亮起来"), 2.6f, Lookup::FROM_ROOT);
}

bool BreadOven::is_baking() const {
	return baking;
}

int BreadOven::get_bakes() const {
	return bakes;
}

// Reads the node's own visible flag, so it stays true through later bakes, and is false before
// build() has made the node.
bool BreadOven::has_bread() const {
	return bread_node && bread_node->is_visible();
}

void BreadOven::build() {
	const Ref<Shader> shader = load_toon_shader();
	snap_to_ground(this, Lookup::FROM_ROOT);
	set_rotation(Vector3(0, YAW, 0));

	add_toon_box(this, shader, Vector3(1.0f, 0.16f, 0.9f), Vector3(0, 0.08f, 0), Color(0.52f, 0.50f, 0.46f));
	add_toon_mesh(this, make_cylinder_mesh(0.40f, 0.46f, 0.55f, 12, 1), shader, Color(0.58f, 0.55f, 0.50f), Vector3(0, 0.43f, 0));
	add_toon_mesh(this, make_hemisphere(0.44f, 0.44f, 12, 6), shader, Color(0.62f, 0.59f, 0.53f), Vector3(0, 0.70f, 0));
	// The mouth is 0.34 wide and reaches x = ±0.17. Each jamb is 0.10 wide around ±0.22, so it
	// spans 0.17 to 0.27, and the 0.54 lintel ends flush with their outer sides. Changing one
	// width means moving the others.
	add_toon_box(this, shader, Vector3(0.34f, 0.28f, 0.06f), Vector3(0, 0.30f, 0.42f), Color(0.16f, 0.13f, 0.11f));
	add_toon_box(this, shader, Vector3(0.10f, 0.34f, 0.12f), Vector3(-0.22f, 0.32f, 0.45f), JAMB_CLAY);
	add_toon_box(this, shader, Vector3(0.10f, 0.34f, 0.12f), Vector3(0.22f, 0.32f, 0.45f), JAMB_CLAY);
	add_toon_box(this, shader, Vector3(0.54f, 0.10f, 0.12f), Vector3(0, 0.48f, 0.45f), JAMB_CLAY);
	add_toon_box(this, shader, Vector3(0.46f, 0.04f, 0.18f), Vector3(0, 0.18f, 0.52f), Color(0.50f, 0.47f, 0.42f));
	add_toon_mesh(this, make_cylinder_mesh(0.09f, 0.11f, 0.55f, 8, 1), shader, Color(0.46f, 0.43f, 0.40f), Vector3(0.22f, 1.10f, -0.10f), Vector3(), Vector3(1, 1, 1), 0.4f);

	fire_light = memnew(OmniLight3D);
	fire_light->set_name("FireLight");
	fire_light->set_color(Color(1.0f, 0.55f, 0.22f));
	fire_light->set_param(Light3D::PARAM_ENERGY, 0.7f);
	fire_light->set_param(Light3D::PARAM_RANGE, 2.6f);
	fire_light->set_shadow(false);
	fire_light->set_visible(false);
	fire_light->set_position(Vector3(0, 0.30f, 0.62f));
	add_child(fire_light);

	add_toon_box(this, shader, Vector3(0.46f, 0.04f, 0.28f), Vector3(0, 0.205f, 0.66f), Color(0.60f, 0.44f, 0.27f));
	// Loaf and crust cuts hang under one node, so a single visibility flag and a single scale
	// serve them all.
	bread_node = memnew(Node3D);
	bread_node->set_name("Bread");
	bread_node->set_position(Vector3(0, 0.255f, 0.66f));
	bread_node->set_visible(false);
	add_child(bread_node);
	add_toon_mesh(bread_node, make_sphere_mesh(0.13f, 0.16f, 10, 5), shader, Color(0.76f, 0.52f, 0.26f), Vector3(), Vector3(), Vector3(1.2f, 0.55f, 0.8f), 0.3f);
	for (int i = 0; i < 3; i++) {
		add_toon_box(bread_node, shader, Vector3(0.012f, 0.008f, 0.14f), Vector3(-0.05f + 0.05f * static_cast<float>(i), 0.05f, 0), Color(0.55f, 0.36f, 0.18f), Vector3(0, 0, 0.5f));
	}

	add_toon_box(this, shader, Vector3(0.035f, 1.1f, 0.035f), Vector3(0.52f, 0.62f, 0.28f), Color(0.62f, 0.46f, 0.28f), Vector3(0, 0, 0.22f));
	add_toon_box(this, shader, Vector3(0.24f, 0.03f, 0.30f), Vector3(0.40f, 0.10f, 0.34f), Color(0.64f, 0.48f, 0.30f), Vector3(0, 0, 0.22f));

	snow_cap = add_toon_mesh(this, make_hemisphere(0.45f, 0.2f, 12, 4), shader, Color(0.94f, 0.96f, 0.98f), Vector3(0, 0.74f, 0), Vector3(), Vector3(1, 1, 1), 0.4f);
	snow_cap->set_name("SnowCap");
	snow_cap->set_visible(false);

	// A soft round puff; the emitter's colour tints it.
	Ref<StandardMaterial3D> puff_material = make_fade_material(Color(1, 1, 1, 1));
	// Without this flag the material ignores the particle colour, and the set_color() below would
	// have no effect.
	puff_material->set_flag(BaseMaterial3D::FLAG_ALBEDO_FROM_VERTEX_COLOR, true);
	const Ref<SphereMesh> puff = make_sphere_mesh(0.5f, 1.0f, 8, 4);
	puff->set_material(puff_material);
	// Sits just above the chimney, whose top is at 1.10 + 0.55 / 2 = 1.375; move the two together.
	smoke = add_particles(this, "Smoke", puff, 12, 3.2, Vector3(0.22f, 1.42f, -0.10f), false);
	smoke->set_use_local_coordinates(false);
	smoke->set_direction(Vector3(0, 1, 0));
	smoke->set_spread(18.0f);
	smoke->set_param_min(CPUParticles3D::PARAM_INITIAL_LINEAR_VELOCITY, 0.12f);
	smoke->set_param_max(CPUParticles3D::PARAM_INITIAL_LINEAR_VELOCITY, 0.26f);
	smoke->set_param_min(CPUParticles3D::PARAM_SCALE, 0.1f);
	smoke->set_param_max(CPUParticles3D::PARAM_SCALE, 0.22f);
	smoke->set_color(Color(0.78f, 0.76f, 0.72f, 0.55f));
	// Replaces the default downward pull of 9.8, which would drag the puffs to the ground, with a
	// faint rise and sideways drift.
	smoke->set_gravity(Vector3(0.05f, 0.02f, 0));
	smoke->set_cast_shadows_setting(GeometryInstance3D::SHADOW_CASTING_SETTING_OFF);
}

void BreadOven::process_frame(float p_delta) {
	time += p_delta;
	const SkyCycle *cycle = keep_neighbour(sky, this, "SkyCycle", Lookup::FROM_ROOT);
	// The countdown comes before the light and smoke, so when finish_bake() clears the flag both
	// go out in the same frame the loaf appears.
	if (baking) {
		bake_timer -= p_delta;
		if (bake_timer <= 0.0f) {
			finish_bake();
		}
	}
	if (fire_light) {
		fire_light->set_visible(baking);
		// Two sines of unrelated speed keep the flicker from looking regular; the energy stays
		// between 0.34 and 0.86.
		fire_light->set_param(Light3D::PARAM_ENERGY, 0.6f + 0.18f * std::sin(9.0f * time) + 0.08f * std::sin(23.0f * time));
	}
	if (smoke && smoke->is_emitting() != baking) {
		smoke->set_emitting(baking);
	}
	if (bread_node && bread_node->is_visible()) {
		bread_node->set_scale(Vector3(1, 1.0f + 0.01f * std::sin(2.0f * time), 1));
	}
	if (snow_cap) {
		snow_cap->set_visible(cycle && cycle->snow_amount > 0.35f);
	}
}

void BreadOven::finish_bake() {
	// Clearing the flag keeps process_frame() from finishing again on the next frame, since
	// bake_timer stays at or below zero until the next interact().
	baking = false;
	bakes++;
	if (bread_node) {
		bread_node->set_visible(true);
	}
	flash_hint(this, String::utf8("面包出炉 · 外壳脆，掰开还冒热气"), 3.0f, Lookup::FROM_ROOT);
}

} // namespace godot
