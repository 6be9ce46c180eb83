/*
 * Builds the lanterns once at ready, then moves and lights them every frame. The ready step looks
 * up the terrain and sky among the siblings, copies the water level and runs _build, which fills
 * the lanterns vector. The level has to be copied first, because _build stores it in each
 * lantern's base. From then on advance works from that vector, one shared clock and the sky, and
 * the getters read the nodes back, so they report what the last frame wrote.
 */
#include "props/floating_lanterns.h"

#include "kit/editor.h"
#include "kit/lookup.h"
#include "kit/mesh.h"
#include "kit/random.h"
#include "world/sky_cycle.h"
#include "world/terrain_builder.h"
#include "world/terrain_placement.h"

#include <godot_cpp/classes/sphere_mesh.hpp>
#include <godot_cpp/core/class_db.hpp>
#include <godot_cpp/core/math.hpp>

#include <cmath>

namespace godot {

// A night factor up to 0.25 gives 0 and one from 0.65 gives 1, with a straight ramp between. Full
// rain leaves 45 percent: night 0.45 in rain 1 gives 0.5 * 0.45 = 0.225.
float FloatingLanterns::glow_of(const SkyCycle *p_sky) {
	if (!p_sky) {
		return 0.0f;
	}
	return Math::clamp((p_sky->get_night_factor() - 0.25f) / 0.4f, 0.0f, 1.0f) * (1.0f - 0.55f * p_sky->rain_amount);
}

void FloatingLanterns::_build() {
	const Ref<Shader> toon = load_toon_shader();
	const TerrainBuilder *ground = terrain.get();
	const Color rim_colour(0.38f, 0.24f, 0.12f);
	for (int i = 0; i < LANTERN_COUNT; i++) {
		const float x = ANCHORS[i][0];
		float z = ANCHORS[i][1];
		// Depth is the water level minus the ground height. With the level at -0.55 and the bed at
		// -0.9 it is 0.35, under MIN_DEPTH, so an anchor at z -6 moves to -4.5. Without a terrain
		// the anchor stays.
		if (ground && ground->water_level - ground->height_at(x, z) < MIN_DEPTH) {
			z += 1.5f;
		}
		Lantern lantern;
		lantern.base = Vector3(x, water_level, z);
		// The four draws share one seeded generator, so adding, removing or reordering one changes
		// this lantern and those built after it.
		lantern.angle = static_cast<float>(rand_mod(rng, 628)) * 0.01f;
		lantern.radius = static_cast<float>(rand_mod(rng, 100)) * 0.003f + 0.35f;
		lantern.speed = static_cast<float>(rand_mod(rng, 100)) * 0.0008f + 0.1f;
		lantern.phase = static_cast<float>(rand_mod(rng, 628)) * 0.01f;

		Node3D *root = memnew(Node3D);
		root->set_name(String("FloatingLantern") + String::num_int64(i));
		add_child(root);
		// A global position needs the node inside the tree, so this comes after add_child.
		root->set_global_position(lantern.base);
		lantern.root = root;

		lantern.paper_material.instantiate();
		lantern.paper_material->set_albedo(Color(0.98f, 0.88f, 0.66f));
		lantern.paper_material->set_feature(BaseMaterial3D::FEATURE_EMISSION, true);
		lantern.paper_material->set_emission(Color(1.0f, 0.72f, 0.35f));
		// The same 0.18 that advance adds as its floor, so the paper does not jump on the first
		// daytime frame.
		lantern.paper_material->set_emission_energy_multiplier(0.18f);
		lantern.paper = add_material_mesh(root, make_box_mesh(Vector3(0.24f, 0.26f, 0.24f)), lantern.paper_material, Vector3(0, 0.16f, 0));
		lantern.paper->set_name("Paper");

		add_toon_box(root, toon, Vector3(0.27f, 0.03f, 0.27f), Vector3(0, 0.3f, 0), rim_colour);
		add_toon_box(root, toon, Vector3(0.27f, 0.03f, 0.27f), Vector3(0, 0.03f, 0), rim_colour);

		Ref<StandardMaterial3D> flame;
		flame.instantiate();
		flame->set_shading_mode(BaseMaterial3D::SHADING_MODE_UNSHADED);
		flame->set_albedo(Color(1.0f, 0.85f, 0.45f));
		add_material_mesh(root, make_sphere_mesh(0.035f, 0.07f, 6, 4), flame, Vector3(0, 0.14f, 0));

		OmniLight3D *light = memnew(OmniLight3D);
		light->set_name("LanternLight");
		light->set_position(Vector3(0, 0.18f, 0));
		light->set_color(Color(1.0f, 0.7f, 0.36f));
		light->set_param(Light3D::PARAM_RANGE, 3.2f);
		light->set_param(Light3D::PARAM_ENERGY, 0.0f);
		light->set_visible(false);
		root->add_child(light);
		lantern.light = light;

		// The vector holds a copy, but its pointers lead to the same nodes, which belong to the
		// scene tree.
		lanterns.push_back(lantern);
	}
}

void FloatingLanterns::advance(float p_dt) {
	time += p_dt;
	const float g = glow_of(sky.get());
	for (Lantern &lantern : lanterns) {
		if (!lantern.root) {
			continue;
		}
		// The angle is left to grow: the path and the yaw use 0.8 and 0.6 of it, so wrapping it at
		// one turn would make the lantern jump.
		lantern.angle += p_dt * lantern.speed;
		const float bob = 0.025f * std::sin(lantern.phase + 1.4f * time);
		// The z swing runs at 0.8 of the x swing, so the path closes only after five turns of the
		// angle. Height stays 0.01 to 0.06 above the water level, as bob is at most 0.025 either
		// way.
		lantern.root->set_global_position(Vector3(lantern.base.x + lantern.radius * std::cos(lantern.angle), water_level + 0.035f + bob, lantern.base.z + 0.7f * lantern.radius * std::sin(0.8f * lantern.angle)));
		lantern.root->set_rotation(Vector3(0.04f * std::sin(0.9f * time + lantern.phase), 0.6f * lantern.angle, 0.035f * std::sin(1.1f * time + lantern.phase)));
		if (lantern.light) {
			// Ranges from 0.76 to 1, so the light's energy peaks at 0.3 in full glow. The phase
			// keeps lanterns from flickering in step.
			const float flicker = 0.88f + 0.08f * std::sin(6.0f * time + lantern.phase) + 0.04f * std::sin(15.0f * time + lantern.phase);
			lantern.light->set_param(Light3D::PARAM_ENERGY, g * 0.3f * flicker);
			lantern.light->set_visible(g > 0.03f);
		}
		if (lantern.paper_material.is_valid()) {
			lantern.paper_material->set_emission_energy_multiplier(g * 1.7f + 0.18f);
		}
	}
}

int FloatingLanterns::get_lantern_count() const {
	return static_cast<int>(lanterns.size());
}

int FloatingLanterns::get_lit_count() const {
	int lit = 0;
	for (const Lantern &lantern : lanterns) {
		// Tests the light's own visible flag, which hiding a parent node does not change.
		lit += lantern.light && lantern.light->is_visible() ? 1 : 0;
	}
	return lit;
}

float FloatingLanterns::get_light_energy() const {
	for (const Lantern &lantern : lanterns) {
		if (lantern.light) {
			// The first lantern with a light stands for the rest, so the value carries that one's
			// flicker.
			return lantern.light->get_param(Light3D::PARAM_ENERGY);
		}
	}
	return 0.0f;
}

Vector3 FloatingLanterns::get_lantern_pos(int p_index) const {
	// The range tests come first so that the vector is not read with a bad index; a bad index or a
	// missing root gives the zero vector.
	if (p_index < 0 || p_index >= get_lantern_count() || !lanterns[p_index].root) {
		return Vector3();
	}
	return lanterns[p_index].root->get_global_position();
}

void FloatingLanterns::_bind_methods() {
	ClassDB::bind_method(D_METHOD("get_lantern_count"), &FloatingLanterns::get_lantern_count);
	ClassDB::bind_method(D_METHOD("get_lit_count"), &FloatingLanterns::get_lit_count);
	ClassDB::bind_method(D_METHOD("get_light_energy"), &FloatingLanterns::get_light_energy);
	ClassDB::bind_method(D_METHOD("get_lantern_pos", "index"), &FloatingLanterns::get_lantern_pos);
}

void FloatingLanterns::_notification(int p_what) {
	switch (p_what) {
		case NOTIFICATION_READY: {
			if (in_editor()) {
				return;
			}
			terrain.set(find_terrain(this, Lookup::SIBLING));
			sky.set(find_neighbour<SkyCycle>(this, "SkyCycle", Lookup::SIBLING));
			if (const TerrainBuilder *ground = terrain.get()) {
				// Without a terrain the member's default level stays in use.
				water_level = ground->water_level;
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
