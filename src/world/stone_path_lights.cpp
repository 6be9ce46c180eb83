/*
 * Puts up the lanterns beside the path, then their moths and light pools, and animates all of
 * these from the night, snow and wetness levels. The lanterns have to come first: moths and pools
 * take their places from the pivots stored in lamp_pivots, and a lantern without a pivot gets
 * neither. The build steps leave handles in arrays indexed by lantern, which the update steps then
 * drive with the shared clock. Lights, pools and moths start hidden, so they show only once an
 * update finds it dark enough.
 */
#include "world/stone_path.h"

#include "kit/mesh.h"
#include "world/terrain_builder.h"

#include <godot_cpp/classes/box_mesh.hpp>
#include <godot_cpp/classes/cylinder_mesh.hpp>
#include <godot_cpp/classes/sphere_mesh.hpp>
#include <godot_cpp/classes/torus_mesh.hpp>
#include <godot_cpp/variant/vector2.hpp>

#include <algorithm>
#include <cmath>

namespace godot {

namespace {

// Where the search for each lantern's place begins; build_lamps may move a lantern to a larger u
// but never back.
const float LAMP_PATH_U[StonePath::LAMP_COUNT] = { 0.2f, 0.5f, 0.78f };
const Color LAMP_WOOD(0.33f, 0.22f, 0.12f, 1.0f);
// The light pool, the widest piece of a lantern, lies this far about the point under its head.
const float POOL_RADIUS = 1.25f;
// Used both for the clearance test and for placing the head, so the ground tested is the ground
// the pool will cover.
const float HEAD_REACH = 0.34f;
// A moved lantern keeps its post out from under the sign's crossbar.
const float SIGN_CLEARANCE = 1.26f;

} // namespace

// Takes the path direction from two nearby samples, then compares the terrain 0.85 to either side.
// Without terrain the base stays on the first side at height 0.
void StonePath::_lamp_base(float p_u, Vector3 &r_base, Vector3 &r_along) const {
	const Vector3 p = path_point(p_u);
	const Vector3 q = path_point(std::min(p_u + 0.02f, 0.999f));
	const Vector3 t = flat_direction(q - p);

	// The lantern stands on the higher side of the path, so its post never sinks into a bank.
	const Vector3 side(-t.z, 0.0f, t.x);
	// side is the direction turned a quarter turn on the ground: for t = (1, 0, 0) it is (0, 0,
	// 1), so a and b lie across the path from each other.
	const Vector3 a = p + side * 0.85f;
	Vector3 base(a.x, 0.0f, a.z);
	if (terrain != nullptr) {
		const Vector3 b = p - side * 0.85f;
		const float height_a = terrain->height_at(a.x, a.z);
		const float height_b = terrain->height_at(b.x, b.z);
		// Equal heights keep the first side. The height comes from the terrain at the chosen
		// point, not from the curve.
		base = height_a >= height_b ? Vector3(a.x, height_a, a.z) : Vector3(b.x, height_b, b.z);
	}
	r_base = base;
	r_along = t;
}

// Finds a clear place for each lantern, then hangs the moving parts under one pivot. The frost
// rings are made only if winter_snow already exists when this runs.
void StonePath::build_lamps() {
	Ref<Shader> shader = load_toon_shader();
	// Taken from the path parameter rather than the sign's node, so the sign need not have been
	// built yet.
	const Vector3 sign = path_point(_sign_u());
	for (int i = 0; i < LAMP_COUNT; i++) {
		// A lantern whose pool would reach the cabin's ground moves on along the path to the first place
		// where it is clear, and clear of the sign.
		Vector3 base;
		Vector3 t;
		// The first try, k = 0, is the lantern's own place, so a clear lantern does not move. The
		// search ends at u = 0.999 at the latest, and the lantern then stands there even if that
		// spot is not clear.
		for (int k = 0;; k++) {
			const float u = std::min(LAMP_PATH_U[i] + CLEAR_STEP * static_cast<float>(k), 0.999f);
			_lamp_base(u, base, t);
			const Vector3 under_head = base + t * HEAD_REACH;
			const bool clear = _clear_of_cabin(under_head.x, under_head.z, POOL_RADIUS) && Vector2(base.x - sign.x, base.z - sign.z).length() >= SIGN_CLEARANCE;
			if (clear || u >= 0.999f) {
				break;
			}
		}

		add_toon_box(this, shader, Vector3(0.1f, 2.05f, 0.1f), base + Vector3(0.0f, 1.02f, 0.0f), LAMP_WOOD);
		add_toon_box(this, shader, Vector3(0.42f, 0.06f, 0.06f), base + t * 0.18f + Vector3(0.0f, 1.98f, 0.0f), LAMP_WOOD);

		// Lamp parts added to this node sway together when update_lamps rotates it, and their
		// positions are relative to it. The post and arm belong to the path node and stay still.
		Node3D *head = memnew(Node3D);
		head->set_name(String("LampPivot") + String::num_int64(i));
		head->set_position(base + t * HEAD_REACH + Vector3(0.0f, 1.97f, 0.0f));
		add_child(head);
		lamp_pivots[i] = head;

		add_toon_box(head, shader, Vector3(0.22f, 0.05f, 0.22f), Vector3(), LAMP_WOOD);
		add_toon_box(head, shader, Vector3(0.22f, 0.04f, 0.22f), Vector3(0.0f, -0.31f, 0.0f), LAMP_WOOD);

		Ref<StandardMaterial3D> glass_material;
		glass_material.instantiate();
		glass_material->set_albedo(Color(1.0f, 0.8f, 0.48f, 1.0f));
		glass_material->set("emission_enabled", true);
		glass_material->set("emission", Color(1.0f, 0.68f, 0.32f, 1.0f));
		// The same glow update_lamps gives at p_night = 0, so the first update by day makes no
		// jump.
		glass_material->set("emission_energy_multiplier", 0.3f);
		glass_materials[i] = glass_material;
		Ref<BoxMesh> glass_mesh;
		glass_mesh.instantiate();
		glass_mesh->set_size(Vector3(0.17f, 0.24f, 0.17f));
		glass_mesh->set_material(glass_material);
		MeshInstance3D *glass = memnew(MeshInstance3D);
		glass->set_name(String("LampGlass") + String::num_int64(i));
		glass->set_mesh(glass_mesh);
		glass->set_position(Vector3(0.0f, -0.16f, 0.0f));
		head->add_child(glass);

		MeshInstance3D *snow_cap = add_toon_box(head, shader, Vector3(0.24f, 0.035f, 0.24f), Vector3(0.0f, 0.04f, 0.0f), Color(0.92f, 0.95f, 1.0f, 1.0f));
		snow_cap->set_name(String("LampSnow") + String::num_int64(i));
		lamp_snow_caps.push_back(snow_cap);

		// The torus's inner radius of 0.11 clears the post, whose corners reach about 0.071 from
		// its centre. The ring's position is in this node's frame, so winter_snow must have no
		// offset from it.
		if (winter_snow != nullptr) {
			Ref<TorusMesh> ring_mesh;
			ring_mesh.instantiate();
			ring_mesh->set_inner_radius(0.11f);
			ring_mesh->set_outer_radius(0.17f);
			ring_mesh->set_rings(18);
			ring_mesh->set_ring_segments(5);
			ring_mesh->set_material(make_toon_material(shader, Color(0.88f, 0.93f, 1.0f, 1.0f), 0.2f));
			MeshInstance3D *frost = memnew(MeshInstance3D);
			frost->set_name(String("FrostRing") + String::num_int64(i));
			frost->set_mesh(ring_mesh);
			frost->set_position(Vector3(base.x, base.y + 0.02f, base.z));
			frost->set_scale(Vector3(1.0f, 0.6f, 1.0f));
			winter_snow->add_child(frost);
		}

		OmniLight3D *light = memnew(OmniLight3D);
		light->set_name(String("LampLight") + String::num_int64(i));
		light->set_position(Vector3(0.0f, -0.14f, 0.0f));
		light->set_color(Color(1.0f, 0.7f, 0.36f, 1.0f));
		light->set_param(Light3D::PARAM_RANGE, 7.5f);
		light->set_param(Light3D::PARAM_ENERGY, 0.0f);
		light->set_visible(false);
		head->add_child(light);
		lamp_lights[i] = light;
	}
}

// Gives each lantern three moths whose orbits come from their indices, not from rng, so they are
// the same on every build. The pivots' global positions are read here, so the node must already be
// in the scene tree.
void StonePath::build_moths() {
	Ref<Shader> shader = load_toon_shader();
	for (int i = 0; i < LAMP_COUNT; i++) {
		if (lamp_pivots[i] == nullptr) {
			continue;
		}
		const Vector3 g = lamp_pivots[i]->get_global_position();
		for (int k = 0; k < 3; k++) {
			// Runs from 0 to 8 across the lanterns, giving each moth its own name and starting
			// angle.
			const int d = 3 * i + k;
			MothEntry entry;
			entry.x = g.x;
			entry.y = g.y - 0.1f;
			entry.z = g.z;
			entry.angle = static_cast<float>(37 * d) * 0.01f;
			// Each lantern gets one moth at each of the radii 0.30, 0.36 and 0.42, in a different
			// order.
			entry.radius = 0.3f + 0.06f * static_cast<float>((k + i) % 3);
			entry.speed = 0.75f + 0.12f * static_cast<float>((2 * i + k) % 4);
			entry.bob = 0.05f + 0.06f * static_cast<float>(k % 2);

			Node3D *moth = memnew(Node3D);
			moth->set_name(String("LampMoth") + String::num_int64(d));
			add_child(moth);
			moth->set_visible(false);
			entry.node = moth;

			Ref<SphereMesh> body_mesh;
			body_mesh.instantiate();
			body_mesh->set_radius(0.014f);
			body_mesh->set_height(0.028f);
			body_mesh->set_radial_segments(16);
			body_mesh->set_rings(8);
			body_mesh->set_material(make_toon_material(shader, Color(0.32f, 0.24f, 0.16f, 1.0f), 0.35f));
			MeshInstance3D *body = memnew(MeshInstance3D);
			body->set_mesh(body_mesh);
			moth->add_child(body);

			Ref<BoxMesh> wing_mesh;
			wing_mesh.instantiate();
			wing_mesh->set_size(Vector3(0.065f, 0.002f, 0.045f));
			wing_mesh->set_material(make_toon_material(shader, Color(0.78f, 0.72f, 0.52f, 1.0f), 0.3f));
			entry.left_wing = memnew(MeshInstance3D);
			entry.left_wing->set_mesh(wing_mesh);
			entry.left_wing->set_position(Vector3(-0.034f, 0.005f, 0.0f));
			moth->add_child(entry.left_wing);
			entry.right_wing = memnew(MeshInstance3D);
			entry.right_wing->set_mesh(wing_mesh);
			entry.right_wing->set_position(Vector3(0.034f, 0.005f, 0.0f));
			moth->add_child(entry.right_wing);

			moths.push_back(entry);
		}
	}
}

void StonePath::build_light_pools() {
	for (int i = 0; i < LAMP_COUNT; i++) {
		if (lamp_pivots[i] == nullptr) {
			continue;
		}
		const Vector3 g = lamp_pivots[i]->get_global_position();
		// Without terrain the pool lies 1.9 below the head, which is 0.07 above the lantern's
		// base.
		const float y = terrain != nullptr ? terrain->height_at(g.x, g.z) + 0.015f : g.y - 1.9f;

		Ref<CylinderMesh> mesh;
		mesh.instantiate();
		mesh->set_top_radius(1.0f);
		mesh->set_bottom_radius(1.0f);
		mesh->set_height(0.006f);
		mesh->set_radial_segments(24);
		mesh->set_rings(1);

		Ref<StandardMaterial3D> material;
		material.instantiate();
		material->set_shading_mode(BaseMaterial3D::SHADING_MODE_UNSHADED);
		material->set_transparency(BaseMaterial3D::TRANSPARENCY_ALPHA);
		// Additive blending can only brighten the ground, and at alpha 0 it adds nothing.
		material->set_blend_mode(BaseMaterial3D::BLEND_MODE_ADD);
		material->set_cull_mode(BaseMaterial3D::CULL_DISABLED);
		material->set_flag(BaseMaterial3D::FLAG_DISABLE_FOG, true);
		material->set_albedo(Color(1.0f, 0.72f, 0.38f, 0.0f));
		material->set_texture(BaseMaterial3D::TEXTURE_ALBEDO, make_soft_disc_texture());
		mesh->set_material(material);
		pool_materials[i] = material;

		MeshInstance3D *pool = memnew(MeshInstance3D);
		pool->set_name(String("LightPool") + String::num_int64(i));
		pool->set_mesh(mesh);
		pool->set_position(Vector3(g.x, y, g.z));
		// Widens the unit disc to the radius that build_lamps tested; change this and POOL_RADIUS
		// together.
		pool->set_scale(Vector3(1.25f, 1.0f, 1.25f));
		pool->set_visible(false);
		// A child of the path node, not of the lamp head, so the pool lies still while the head
		// sways.
		add_child(pool);
		light_pools[i] = pool;
	}
}

void StonePath::update_lamps(float p_snow, float p_night) {
	for (int i = 0; i < LAMP_COUNT; i++) {
		const float fi = static_cast<float>(i);
		if (lamp_lights[i] != nullptr) {
			// Stays between 0.84 and 1.0; the offsets by lantern keep the three from flickering in
			// step.
			const float flicker = 0.92f + 0.05f * std::sin(7.7f * clock + 2.1f * fi) + 0.03f * std::sin(17.3f * clock + fi);
			lamp_lights[i]->set_param(Light3D::PARAM_ENERGY, (1.0f + 0.25f * p_snow) * flicker * 1.1f * p_night);
			lamp_lights[i]->set_visible(p_night > 0.02f);
		}
		if (glass_materials[i].is_valid()) {
			glass_materials[i]->set_emission_energy_multiplier(2.2f * p_night + 0.3f);
		}
		if (lamp_pivots[i] != nullptr) {
			lamp_pivots[i]->set_rotation(Vector3(0.014f * std::sin(0.9f * clock + fi), 0.0f, 0.035f * std::sin(1.25f * clock + 1.7f * fi)));
		}
		if (light_pools[i] != nullptr) {
			light_pools[i]->set_visible(p_night > 0.03f);
		}
		if (pool_materials[i].is_valid()) {
			Color albedo = pool_materials[i]->get_albedo();
			// At full night, a wetness of 1 without snow gives 1.4 * 0.11 = 0.154, against 0.11
			// when dry.
			albedo.a = (1.0f + 0.4f * wetness + 0.5f * p_snow) * 0.11f * p_night;
			pool_materials[i]->set_albedo(albedo);
		}
	}
}

// Moths fly only when it is dark and fairly dry. Their angles stand still while hidden, so they
// resume the orbit where they left it.
void StonePath::update_moths(float p_delta, float p_night) {
	if (p_night > 0.25f && wetness < 0.25f) {
		for (MothEntry &moth : moths) {
			if (moth.node == nullptr) {
				continue;
			}
			if (!moth.node->is_visible()) {
				moth.node->set_visible(true);
			}
			moth.angle += p_delta * moth.speed;
			moth.node->set_global_position(Vector3(moth.x + std::cos(moth.angle) * moth.radius,
					moth.y + moth.bob + 0.045f * std::sin(2.1f * clock + moth.angle),
					moth.z + std::sin(moth.angle) * moth.radius));
			// Swings up to 0.85 radians, about 49 degrees; the opposite signs below make the wings
			// mirror each other.
			const float flap = 0.85f * std::sin(26.0f * clock + 3.0f * moth.angle);
			if (moth.left_wing != nullptr) {
				moth.left_wing->set_rotation(Vector3(0.0f, 0.0f, flap));
			}
			if (moth.right_wing != nullptr) {
				moth.right_wing->set_rotation(Vector3(0.0f, 0.0f, -flap));
			}
		}
		return;
	}
	for (MothEntry &moth : moths) {
		if (moth.node != nullptr && moth.node->is_visible()) {
			moth.node->set_visible(false);
		}
	}
}

} // namespace godot
