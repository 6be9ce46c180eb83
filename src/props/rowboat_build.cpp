/*
 * Builds the boat, its dock and their rain effects from simple meshes, then animates them whenever
 * the visual stages run. The builders keep the moving nodes in members; the stages read those
 * members together with the shared speed, occupied and clock values and set rotation, visibility,
 * emission or light energy. The dock hangs beside the boat when there is a parent, while the hull
 * hangs under the boat and moves with it. build_rain_props() has to come last, since it attaches
 * to both.
 */
#include "props/rowboat.h"

#include "kit/clips.h"
#include "kit/collision.h"
#include "kit/font.h"
#include "kit/mesh.h"
#include "world/sky_cycle_parts.h"

#include <godot_cpp/classes/box_mesh.hpp>
#include <godot_cpp/classes/collision_shape3d.hpp>
#include <godot_cpp/classes/cylinder_mesh.hpp>
#include <godot_cpp/classes/label3d.hpp>
#include <godot_cpp/classes/mesh_instance3d.hpp>
#include <godot_cpp/classes/sphere_mesh.hpp>
#include <godot_cpp/classes/standard_material3d.hpp>
#include <godot_cpp/classes/static_body3d.hpp>
#include <godot_cpp/classes/torus_mesh.hpp>
#include <godot_cpp/core/math.hpp>

#include <algorithm>
#include <cmath>

namespace godot {

namespace {

const Color BOAT_DARK(0.30f, 0.19f, 0.10f);
const Color DOCK_DARK(0.26f, 0.17f, 0.09f);
const Color HULL_WOOD(0.47f, 0.32f, 0.18f);
const Color ROWBOAT_BUILD_LIGHT_WOOD(0.62f, 0.46f, 0.27f);
const Color DECK(0.43f, 0.30f, 0.18f);
const Color PLANK(0.55f, 0.40f, 0.24f);
const Color ROWBOAT_BUILD_SNOW(0.92f, 0.95f, 1.0f);
const Color FLOE_ICE(0.90f, 0.96f, 1.0f);

// Rest positions in the dock's space, used as the centres the bobbing is added to. With a larger
// FLOE_COUNT the remaining rows would be zero and those floes would lie at the dock's origin.
const Vector3 FLOE_REST[Rowboat::FLOE_COUNT] = {
	{ -7.0f, -0.52f, -9.9f },
	{ -4.9f, -0.52f, -10.4f },
	{ -7.3f, -0.52f, -7.8f },
	{ -4.4f, -0.52f, -9.2f },
	{ -6.0f, -0.52f, -6.4f },
};

Ref<SphereMesh> droplet_mesh(float p_radius, const Color &p_albedo) {
	Ref<SphereMesh> mesh = make_sphere_mesh(p_radius, 2.0f * p_radius, 5, 3);
	mesh->set_material(make_unshaded_material(p_albedo));
	return mesh;
}

Ref<StandardMaterial3D> lantern_glass(const Color &p_albedo, float p_energy) {
	Ref<StandardMaterial3D> glass;
	glass.instantiate();
	glass->set_albedo(p_albedo);
	glass->set_feature(BaseMaterial3D::FEATURE_EMISSION, true);
	glass->set_emission(Color(1.0f, 0.78f, 0.44f));
	glass->set_emission_energy_multiplier(p_energy);
	return glass;
}

// Returns the instance so callers can name or scale it; p_parent owns it. The mesh is shared, not
// copied, so changing the piling or icicle mesh changes each piece that uses it.
MeshInstance3D *rowboat_build_add_mesh(Node *p_parent, const Ref<Mesh> &p_mesh, const Vector3 &p_position, const Vector3 &p_rotation = Vector3()) {
	MeshInstance3D *instance = memnew(MeshInstance3D);
	instance->set_mesh(p_mesh);
	instance->set_position(p_position);
	instance->set_rotation(p_rotation);
	p_parent->add_child(instance);
	return instance;
}

Ref<TorusMesh> torus_mesh(float p_inner, float p_outer, int p_rings, int p_segments, const Ref<Material> &p_material) {
	Ref<TorusMesh> mesh;
	mesh.instantiate();
	mesh->set_inner_radius(p_inner);
	mesh->set_outer_radius(p_outer);
	mesh->set_rings(p_rings);
	mesh->set_ring_segments(p_segments);
	mesh->set_material(p_material);
	return mesh;
}

// p_energy is just the starting value: _visual_stage_flicker() rewrites it from its own 1.3 and
// 1.7, so a new brightness has to be set in both places.
OmniLight3D *add_lantern_light(Node *p_parent, const char *p_name, const Vector3 &p_position, const Color &p_color, float p_energy, float p_range) {
	OmniLight3D *light = memnew(OmniLight3D);
	light->set_name(p_name);
	light->set_position(p_position);
	light->set_color(p_color);
	light->set_param(Light3D::PARAM_ENERGY, p_energy);
	light->set_param(Light3D::PARAM_RANGE, p_range);
	light->set_shadow(false);
	p_parent->add_child(light);
	return light;
}

CPUParticles3D *make_droplets(const char *p_name, int p_amount, double p_lifetime, const Ref<Mesh> &p_mesh, const Vector3 &p_direction, float p_spread, const Vector3 &p_gravity, float p_speed_min, float p_speed_max) {
	CPUParticles3D *particles = memnew(CPUParticles3D);
	particles->set_name(p_name);
	particles->set_amount(p_amount);
	particles->set_lifetime(p_lifetime);
	particles->set_mesh(p_mesh);
	particles->set_direction(p_direction);
	particles->set_spread(p_spread);
	particles->set_gravity(p_gravity);
	particles->set_param_min(CPUParticles3D::PARAM_INITIAL_LINEAR_VELOCITY, p_speed_min);
	particles->set_param_max(CPUParticles3D::PARAM_INITIAL_LINEAR_VELOCITY, p_speed_max);
	// CPUParticles3D emits by default, so it is held off here until a visual stage finds the boat
	// moving or rain falling.
	particles->set_emitting(false);
	return particles;
}

} // namespace

// Positions are in the parent's space, so the dock stays put while the boat moves. A second call
// would build another dock and append its floes to the same lists.
void Rowboat::build_dock() {
	const Ref<Shader> toon = load_toon_shader();
	StaticBody3D *dock = memnew(StaticBody3D);
	dock->set_name("Dock");
	// Godot refuses add_child() on a parent still setting up its own children, as during a child's
	// ready call, so attaching is deferred. Until then the dock is outside the tree, though it can
	// already take children.
	if (Node *parent = get_parent()) {
		parent->call_deferred("add_child", dock);
	} else {
		add_child(dock);
	}

	CollisionShape3D *collision = memnew(CollisionShape3D);
	// One box spans the deck. Its top, -0.31 + 0.07 = -0.24, lies just above the plank tops at
	// -0.266, so bodies cross the gaps on a flat surface.
	collision->set_shape(box_shape(Vector3(1.9f, 0.14f, 5.6f)));
	collision->set_position(Vector3(-6.0f, -0.31f, -9.1f));
	dock->add_child(collision);

	add_toon_box(dock, toon, Vector3(1.9f, 0.1f, 5.6f), Vector3(-6.0f, -0.34f, -9.1f), DECK);
	// A pitch of 0.62 with planks 0.48 deep leaves gaps of 0.14. Centres run from -11.6 to -6.64,
	// inside the deck's -11.9 to -6.3.
	for (int i = 0; i < 9; i++) {
		add_toon_box(dock, toon, Vector3(1.72f, 0.028f, 0.48f), Vector3(-6.0f, -0.28f, -11.6f + 0.62f * float(i)), i % 2 == 0 ? PLANK : DECK);
	}
	const Ref<CylinderMesh> piling = make_cylinder_mesh(0.075f, 0.085f, 3.0f, 8, 4);
	piling->set_material(make_toon_material(toon, DOCK_DARK, TOON_MESH_RIM));
	for (const float x : { -6.85f, -5.15f }) {
		for (const float z : { -11.6f, -6.65f }) {
			rowboat_build_add_mesh(dock, piling, Vector3(x, -1.75f, z));
		}
	}
	add_toon_box(dock, toon, Vector3(0.14f, 0.42f, 0.14f), Vector3(-5.1f, -0.05f, -7.2f), DOCK_DARK);

	// The lantern parts are placed around x -6.68 and z -6.95, so moving the lantern means moving
	// each box, the lamp, the light and the snow cap.
	add_toon_box(dock, toon, Vector3(0.13f, 2.25f, 0.13f), Vector3(-6.68f, 0.82f, -6.95f), DOCK_DARK);
	add_toon_box(dock, toon, Vector3(0.3f, 0.06f, 0.3f), Vector3(-6.68f, 1.98f, -6.95f), DOCK_DARK);
	add_toon_box(dock, toon, Vector3(0.1f, 0.1f, 0.1f), Vector3(-6.68f, 2.06f, -6.95f), ROWBOAT_BUILD_LIGHT_WOOD);
	add_toon_box(dock, toon, Vector3(0.28f, 0.3f, 0.04f), Vector3(-6.68f, 1.76f, -7.08f), DOCK_DARK);
	add_toon_box(dock, toon, Vector3(0.28f, 0.3f, 0.04f), Vector3(-6.68f, 1.76f, -6.82f), DOCK_DARK);
	add_toon_box(dock, toon, Vector3(0.04f, 0.3f, 0.28f), Vector3(-6.81f, 1.76f, -6.95f), DOCK_DARK);
	add_toon_box(dock, toon, Vector3(0.04f, 0.3f, 0.28f), Vector3(-6.55f, 1.76f, -6.95f), DOCK_DARK);

	Ref<BoxMesh> lamp;
	lamp.instantiate();
	lamp->set_size(Vector3(0.22f, 0.24f, 0.22f));
	lamp->set_material(lantern_glass(Color(1.0f, 0.86f, 0.58f, 0.9f), 1.6f));
	rowboat_build_add_mesh(dock, lamp, Vector3(-6.68f, 1.76f, -6.95f));
	dock_lantern = add_lantern_light(dock, "DockLantern", Vector3(-6.68f, 1.76f, -6.95f), Color(1.0f, 0.78f, 0.48f), 1.7f, 9.0f);

	add_toon_box(dock, toon, Vector3(0.05f, 1.55f, 0.05f), Vector3(-6.22f, -1.05f, -6.58f), DOCK_DARK);
	add_toon_box(dock, toon, Vector3(0.05f, 1.55f, 0.05f), Vector3(-5.78f, -1.05f, -6.58f), DOCK_DARK);
	for (int k = 0; k < 5; k++) {
		add_toon_box(dock, toon, Vector3(0.46f, 0.04f, 0.05f), Vector3(-6.0f, -0.42f - 0.28f * float(k), -6.58f), PLANK);
	}

	add_toon_box(dock, toon, Vector3(0.1f, 1.25f, 0.1f), Vector3(-6.75f, 0.3f, -11.55f), DOCK_DARK);
	add_toon_box(dock, toon, Vector3(0.1f, 1.25f, 0.1f), Vector3(-5.25f, 0.3f, -11.55f), DOCK_DARK);
	add_toon_box(dock, toon, Vector3(1.42f, 0.46f, 0.07f), Vector3(-6.0f, 0.82f, -11.55f), PLANK);
	Label3D *sign = memnew(Label3D);
	sign->set_name("DockSign");
	sign->set_text(String::utf8("小船码头"));
	Ref<Font> font = load_game_font();
	if (font.is_valid()) {
		sign->set_font(font);
	}
	sign->set_font_size(44);
	sign->set_outline_size(0);
	sign->set_modulate(Color(0.23f, 0.15f, 0.08f, 1.0f));
	// The board's face is at -11.55 + 0.035 = -11.515, so the text sits 0.015 in front and does
	// not flicker against it.
	sign->set_position(Vector3(-6.0f, 0.82f, -11.5f));
	dock->add_child(sign);

	rowboat_build_add_mesh(dock, torus_mesh(0.12f, 0.18f, 8, 20, make_toon_material(toon, Color(0.62f, 0.53f, 0.36f), TOON_MESH_RIM)), Vector3(-6.2f, -0.24f, -7.3f), Vector3(float(Math_PI) / 2.0f, 0.0f, 0.3f));

	dock_snow = memnew(Node3D);
	dock_snow->set_name("DockSnow");
	dock->add_child(dock_snow);
	for (const float x : { -6.85f, -5.15f }) {
		for (const float z : { -11.6f, -6.65f }) {
			add_toon_box(dock_snow, toon, Vector3(0.19f, 0.04f, 0.19f), Vector3(x, -0.23f, z), ROWBOAT_BUILD_SNOW);
		}
	}
	add_toon_box(dock_snow, toon, Vector3(0.34f, 0.035f, 0.34f), Vector3(-6.68f, 2.31f, -6.95f), ROWBOAT_BUILD_SNOW);

	floes = memnew(Node3D);
	floes->set_name("Floes");
	dock->add_child(floes);
	for (int i = 0; i < FLOE_COUNT; i++) {
		// The two remainders run out of step: floe 0 is 0.28 by 0.23, floe 1 is 0.32 by 0.26, floe
		// 2 is 0.36 by 0.20. Sizes repeat from floe 3, but the turn keeps growing by 0.7 radians.
		const Vector3 size(0.28f + 0.04f * float(i % 3), 0.035f, 0.2f + 0.03f * float((i + 1) % 3));
		MeshInstance3D *floe = add_toon_box(floes, toon, size, FLOE_REST[i], FLOE_ICE, Vector3(0.0f, 0.7f * float(i), 0.0f));
		floe->set_name(vformat("Floe%d", i));
		// Pushed as a pair, because the weather stage matches node and rest position by index.
		floe_nodes.push_back(floe);
		floe_bases.push_back(FLOE_REST[i]);
	}
	floes->set_visible(false);
}

// The bow points to +z. Run this before build_rain_props() and build_hull_lap(): without a hull
// the first skips the boat's rain and the second attaches its voice to the boat node.
void Rowboat::build_boat() {
	const Ref<Shader> toon = load_toon_shader();
	hull = memnew(Node3D);
	hull->set_name("Hull");
	add_child(hull);

	add_toon_box(hull, toon, Vector3(0.92f, 0.08f, 2.15f), Vector3(0.0f, 0.02f, 0.0f), BOAT_DARK);
	add_toon_box(hull, toon, Vector3(0.08f, 0.4f, 2.15f), Vector3(0.46f, 0.24f, 0.0f), HULL_WOOD);
	add_toon_box(hull, toon, Vector3(0.08f, 0.4f, 2.15f), Vector3(-0.46f, 0.24f, 0.0f), HULL_WOOD);
	add_toon_box(hull, toon, Vector3(0.92f, 0.4f, 0.08f), Vector3(0.0f, 0.24f, -1.04f), HULL_WOOD);
	add_toon_box(hull, toon, Vector3(0.08f, 0.4f, 0.72f), Vector3(0.29f, 0.24f, 1.1f), HULL_WOOD, Vector3(0.0f, 0.55f, 0.0f));
	add_toon_box(hull, toon, Vector3(0.08f, 0.4f, 0.72f), Vector3(-0.29f, 0.24f, 1.1f), HULL_WOOD, Vector3(0.0f, -0.55f, 0.0f));
	add_toon_box(hull, toon, Vector3(0.2f, 0.1f, 0.2f), Vector3(0.0f, 0.38f, 1.42f), ROWBOAT_BUILD_LIGHT_WOOD);
	add_toon_box(hull, toon, Vector3(0.64f, 0.08f, 0.62f), Vector3(0.0f, 0.02f, 1.3f), BOAT_DARK);
	add_toon_box(hull, toon, Vector3(0.8f, 0.06f, 1.68f), Vector3(0.0f, 0.12f, -0.06f), ROWBOAT_BUILD_LIGHT_WOOD);
	add_toon_box(hull, toon, Vector3(0.54f, 0.06f, 0.78f), Vector3(0.0f, 0.12f, 1.08f), ROWBOAT_BUILD_LIGHT_WOOD);
	add_toon_box(hull, toon, Vector3(0.84f, 0.06f, 0.26f), Vector3(0.0f, 0.36f, 0.42f), ROWBOAT_BUILD_LIGHT_WOOD);
	add_toon_box(hull, toon, Vector3(0.84f, 0.06f, 0.26f), Vector3(0.0f, 0.36f, -0.36f), ROWBOAT_BUILD_LIGHT_WOOD);
	add_toon_box(hull, toon, Vector3(0.7f, 0.07f, 0.24f), Vector3(0.0f, 0.42f, 0.42f), Color(0.82f, 0.72f, 0.55f))->set_name("Cushion");
	add_toon_box(hull, toon, Vector3(0.7f, 0.26f, 0.06f), Vector3(0.0f, 0.55f, 0.55f), Color(0.74f, 0.63f, 0.46f), Vector3(-0.22f, 0.0f, 0.0f))->set_name("Backrest");
	add_toon_box(hull, toon, Vector3(0.7f, 0.07f, 0.24f), Vector3(0.0f, 0.42f, -0.36f), Color(0.82f, 0.72f, 0.55f))->set_name("CushionB");
	add_toon_box(hull, toon, Vector3(0.05f, 0.16f, 0.05f), Vector3(0.42f, 0.48f, -0.18f), BOAT_DARK, Vector3(0.0f, 0.0f, -0.18f))->set_name("RodHolder1");
	add_toon_box(hull, toon, Vector3(0.05f, 0.16f, 0.05f), Vector3(0.42f, 0.48f, -0.48f), BOAT_DARK, Vector3(0.0f, 0.0f, -0.18f))->set_name("RodHolder2");
	add_toon_box(hull, toon, Vector3(0.28f, 0.2f, 0.24f), Vector3(0.0f, 0.25f, 1.02f), Color(0.66f, 0.51f, 0.30f))->set_name("Basket");
	add_toon_box(hull, toon, Vector3(0.3f, 0.03f, 0.26f), Vector3(0.0f, 0.36f, 1.02f), Color(0.52f, 0.38f, 0.20f));
	rowboat_build_add_mesh(hull, torus_mesh(0.1f, 0.15f, 8, 18, make_toon_material(toon, Color(0.72f, 0.63f, 0.45f), TOON_MESH_RIM)), Vector3(-0.22f, 0.16f, -0.88f), Vector3(float(Math_PI) / 2.0f, 0.0f, 0.25f))->set_name("RopeCoil");

	Label3D *plate = memnew(Label3D);
	plate->set_name("NamePlate");
	plate->set_text("Tovry");
	plate->set_font_size(42);
	plate->set_pixel_size(0.004f);
	plate->set_modulate(Color(0.7f, 0.52f, 0.3f, 1.0f));
	plate->set_position(Vector3(0.0f, 0.53f, 1.43f));
	hull->add_child(plate);

	const Ref<CylinderMesh> shaft = make_cylinder_mesh(0.022f, 0.028f, 1.65f, 6, 4);
	shaft->set_material(make_toon_material(toon, ROWBOAT_BUILD_LIGHT_WOOD, TOON_MESH_RIM));
	// s mirrors the oar: +1 goes on the +x side and into oar_right, -1 on the other and into
	// oar_left. Only the pivot is rotated later, so shaft and blade swing together about the
	// gunwale.
	for (const float s : { 1.0f, -1.0f }) {
		Node3D *pivot = memnew(Node3D);
		pivot->set_name(s > 0.0f ? "OarR" : "OarL");
		pivot->set_position(Vector3(0.4f * s, 0.4f, 0.05f));
		hull->add_child(pivot);
		// Cylinders stand along y, so a quarter turn about z lays the shaft along x. Its inner end
		// is at 0.8 - 0.825 = -0.025, practically on the pivot.
		rowboat_build_add_mesh(pivot, shaft, Vector3(0.8f * s, 0.0f, 0.0f), Vector3(0.0f, 0.0f, float(Math_PI) / 2.0f));
		add_toon_box(pivot, toon, Vector3(0.36f, 0.03f, 0.16f), Vector3(1.52f * s, 0.0f, 0.0f), ROWBOAT_BUILD_LIGHT_WOOD);
		(s > 0.0f ? oar_right : oar_left) = pivot;
	}

	add_toon_box(hull, toon, Vector3(0.06f, 0.55f, 0.06f), Vector3(0.0f, 0.68f, 1.22f), BOAT_DARK);
	add_toon_box(hull, toon, Vector3(0.2f, 0.05f, 0.2f), Vector3(0.0f, 0.98f, 1.22f), BOAT_DARK);
	// Glass and light hang 0.12 below this pivot, so rotating it swings both like a pendulum.
	bow_lantern_pivot = memnew(Node3D);
	bow_lantern_pivot->set_name("BowLanternPivot");
	bow_lantern_pivot->set_position(Vector3(0.0f, 0.98f, 1.22f));
	hull->add_child(bow_lantern_pivot);
	Ref<BoxMesh> glass;
	glass.instantiate();
	glass->set_size(Vector3(0.14f, 0.16f, 0.14f));
	glass->set_material(lantern_glass(Color(1.0f, 0.86f, 0.58f, 0.92f), 1.5f));
	rowboat_build_add_mesh(bow_lantern_pivot, glass, Vector3(0.0f, -0.12f, 0.0f))->set_name("BowGlass");
	bow_lantern = add_lantern_light(bow_lantern_pivot, "BowLantern", Vector3(0.0f, -0.12f, 0.0f), Color(1.0f, 0.8f, 0.5f), 1.3f, 6.5f);

	const Ref<SphereMesh> droplet = droplet_mesh(0.028f, Color(0.94f, 0.98f, 1.0f, 0.55f));
	wake = make_droplets("Wake", 26, 1.1, droplet, Vector3(0.0f, 0.3f, 1.0f), 70.0f, Vector3(0.0f, -0.25f, 0.0f), 0.25f, 0.65f);
	wake->set_position(Vector3(0.0f, 0.06f, -1.12f));
	// Released droplets stay in world space, so the moving boat leaves them behind as a trail.
	wake->set_use_local_coordinates(false);
	wake->set_param_min(CPUParticles3D::PARAM_SCALE, 0.5f);
	wake->set_param_max(CPUParticles3D::PARAM_SCALE, 1.4f);
	wake->set_emission_shape(CPUParticles3D::EMISSION_SHAPE_SPHERE);
	wake->set_emission_sphere_radius(0.18f);
	hull->add_child(wake);

	oar_drip = make_droplets("OarDrip", 16, 0.7, droplet, Vector3(0.0f, -1.0f, 0.0f), 45.0f, Vector3(0.0f, -3.4f, 0.0f), 0.1f, 0.4f);
	oar_drip->set_position(Vector3(0.0f, 0.3f, 0.0f));
	oar_drip->set_emission_shape(CPUParticles3D::EMISSION_SHAPE_BOX);
	oar_drip->set_emission_box_extents(Vector3(0.65f, 0.04f, 0.5f));
	hull->add_child(oar_drip);

	winter_snow = memnew(Node3D);
	winter_snow->set_name("WinterSnow");
	hull->add_child(winter_snow);
	// Each slab rests on the board it covers: the floor's top is 0.12 + 0.03 = 0.15, so snow 0.03
	// thick is centred at 0.165. Moving a board means moving its snow.
	add_toon_box(winter_snow, toon, Vector3(0.78f, 0.03f, 1.6f), Vector3(0.0f, 0.165f, -0.06f), ROWBOAT_BUILD_SNOW);
	add_toon_box(winter_snow, toon, Vector3(0.52f, 0.03f, 0.72f), Vector3(0.0f, 0.165f, 1.08f), ROWBOAT_BUILD_SNOW);
	add_toon_box(winter_snow, toon, Vector3(0.82f, 0.03f, 0.24f), Vector3(0.0f, 0.405f, 0.42f), ROWBOAT_BUILD_SNOW);
	add_toon_box(winter_snow, toon, Vector3(0.82f, 0.03f, 0.24f), Vector3(0.0f, 0.405f, -0.36f), ROWBOAT_BUILD_SNOW);
	add_toon_box(winter_snow, toon, Vector3(0.62f, 0.03f, 0.6f), Vector3(0.0f, 0.075f, 1.3f), ROWBOAT_BUILD_SNOW);
	Ref<StandardMaterial3D> ice;
	ice.instantiate();
	ice->set_albedo(Color(0.8f, 0.92f, 1.0f, 0.78f));
	ice->set_transparency(BaseMaterial3D::TRANSPARENCY_ALPHA);
	ice->set_roughness(0.15f);
	Ref<CylinderMesh> icicle = make_cylinder_mesh(0.024f, 0.0f, 0.16f, 5, 1);
	icicle->set_material(ice);
	for (int i = 0; i < 6; i++) {
		const float s = i % 2 == 0 ? 1.0f : -1.0f;
		// The remainder scatters the lengths: i from 0 to 5 gives 0.10, 0.22, 0.34, 0.16, 0.28 and
		// 0.10.
		const float length = 0.1f + 0.06f * float((7 * i) % 5);
		// Subtracting half the length keeps the top end at 0.4. Integer division puts the icicles
		// in pairs, one per side, at z -0.45, 0.10 and 0.65.
		MeshInstance3D *piece = rowboat_build_add_mesh(winter_snow, icicle, Vector3(0.44f * s, 0.4f - 0.5f * length, -0.45f + 0.55f * float(i / 2)));
		// The shared mesh is 0.16 tall, so a length of 0.34 needs a scale of 2.125.
		piece->set_scale(Vector3(1.0f, length / 0.16f, 1.0f));
	}
	winter_snow->set_visible(false);
}

// p_dock must not be null and must already be in the tree, because Godot will not start an
// AudioStreamPlayer3D outside it. build_dock() may attach the dock deferred, so this has to wait
// until that has happened.
void Rowboat::build_rain_props(Node *p_dock) {
	const Ref<SphereMesh> drop = droplet_mesh(0.01f, Color(0.92f, 0.97f, 1.0f, 0.5f));
	rain_patter_stream = make_rain_patter_stream();

	dock_rain_splash = make_droplets("DockRainSplash", 36, 0.38, drop, Vector3(0.0f, 1.0f, 0.0f), 38.0f, Vector3(0.0f, -7.5f, 0.0f), 0.25f, 0.75f);
	dock_rain_splash->set_emission_shape(CPUParticles3D::EMISSION_SHAPE_BOX);
	// Extents are half sizes: 1.7 by 5.2, slightly inside the 1.9 by 5.6 deck, so no splash starts
	// beyond its edge.
	dock_rain_splash->set_emission_box_extents(Vector3(0.85f, 0.04f, 2.6f));
	dock_rain_splash->set_position(Vector3(-6.0f, -0.25f, -9.1f));
	p_dock->add_child(dock_rain_splash);

	auto patter = [this](Node *p_parent, const char *p_name, const Vector3 &p_position, float p_max_distance) {
		// Plays from the outset at -60 dB, practically silent; _audio_stage_patter() raises the
		// volume with the rain instead of starting the loop.
		AudioStreamPlayer3D *voice = add_voice(p_parent, p_name, rain_patter_stream, -60.0f, p_max_distance);
		voice->set_position(p_position);
		voice->play();
		return voice;
	};
	dock_rain_patter = patter(p_dock, "DockRainPatter", Vector3(-6.0f, -0.1f, -9.1f), 18.0f);

	if (!hull) {
		return;
	}
	boat_rain_splash = make_droplets("BoatRainSplash", 20, 0.38, drop, Vector3(0.0f, 1.0f, 0.0f), 38.0f, Vector3(0.0f, -7.5f, 0.0f), 0.25f, 0.75f);
	boat_rain_splash->set_emission_shape(CPUParticles3D::EMISSION_SHAPE_BOX);
	boat_rain_splash->set_emission_box_extents(Vector3(0.42f, 0.03f, 0.9f));
	boat_rain_splash->set_position(Vector3(0.0f, 0.16f, 0.0f));
	hull->add_child(boat_rain_splash);
	boat_rain_patter = patter(hull, "BoatRainPatter", Vector3(0.0f, 0.3f, 0.0f), 14.0f);
}

// Hull pitch repeats about every 5.7 s and roll every 7.4 s, so they rarely line up.
// set_rotation() replaces the whole rotation, so a heading stored on hull would be lost here.
void Rowboat::_visual_stage_rock_and_swing() {
	if (hull) {
		hull->set_rotation(Vector3(0.012f * std::sin(1.1f * clock), 0.0f, 0.022f * std::sin(0.85f * clock)));
	}
	if (bow_lantern_pivot) {
		bow_lantern_pivot->set_rotation(Vector3(0.1f * std::sin(1.7f * clock + 0.4f), 0.0f, 0.12f * std::sin(1.25f * clock)));
	}
}

void Rowboat::_visual_stage_drip() {
	if (oar_drip) {
		oar_drip->set_emitting(occupied && std::fabs(speed) > 0.35f);
	}
}

void Rowboat::_visual_stage_wake() {
	if (wake) {
		// Starts at 0.2, below the 0.35 the drips need, so a slow boat leaves a wake without
		// dripping. The absolute value makes rowing backwards count too.
		wake->set_emitting(occupied && std::fabs(speed) > 0.2f);
		// A speed of 2 gives 0.7 + 0.7 = 1.4; the cap holds the scale at 1.9 from about 3.43
		// upwards.
		wake->set_speed_scale(0.7f + std::min(1.2f, 0.35f * std::fabs(speed)));
	}
}

// Snow cover shows above 0.45 and floes above 0.78, so at 0.6 the boat and dock are white but no
// ice floats. The floe clock runs on while they are hidden.
void Rowboat::_visual_stage_weather(float p_dt, float p_snow) {
	if (winter_snow) {
		winter_snow->set_visible(p_snow > 0.45f);
	}
	if (dock_snow) {
		dock_snow->set_visible(p_snow > 0.45f);
	}
	if (floes) {
		floes->set_visible(p_snow > 0.78f);
		floe_clock += p_dt;
		for (size_t i = 0; i < floe_nodes.size() && i < floe_bases.size(); i++) {
			// Offsets the stored rest position, not the current one, so the bobbing cannot drift.
			// Each floe is 1.3 radians ahead of the one before.
			floe_nodes[i]->set_position(floe_bases[i] + Vector3(0.0f, 0.012f * std::sin(1.4f * floe_clock + 1.3f * float(i)), 0.0f));
		}
	}
}

void Rowboat::_visual_stage_rain(float p_rain) {
	for (CPUParticles3D *splash : { dock_rain_splash, boat_rain_splash }) {
		if (splash) {
			splash->set_emitting(p_rain > 0.25f);
		}
	}
}

// The sine only takes light away from the full value: the bow lantern moves between 1.144 and 1.3,
// the dock lantern between 1.462 and 1.7. Different rates keep them from pulsing together.
void Rowboat::_visual_stage_flicker() {
	if (bow_lantern) {
		bow_lantern->set_param(Light3D::PARAM_ENERGY, 1.3f * (0.94f + 0.06f * std::sin(9.3f * clock)));
	}
	if (dock_lantern) {
		dock_lantern->set_param(Light3D::PARAM_ENERGY, 1.7f * (0.93f + 0.07f * std::sin(7.7f * clock + 1.3f)));
	}
}

// Turns one running phase into a mirrored stroke. At rest the phase still advances by 2.2 radians
// per second, but amp is zero and the oars lie level.
void Rowboat::_visual_stage_oars(float p_dt) {
	oar_phase += (0.9f * std::fabs(speed) + 2.2f) * p_dt;
	// Strokes are full from a speed of 1.2 and half as wide at 0.6, so the oars settle gradually
	// as the boat slows.
	const float amp = std::min(1.0f, std::fabs(speed) / 1.2f);
	const float a = 0.42f * std::sin(oar_phase) * amp;
	// Dip angle, from -0.08 lifted to 0.28 deepest at full amp. Pairing cosine with the sine in a
	// puts the deepest point where the blades sweep fastest towards the stern, and the lift on the
	// way back.
	const float b = (0.18f * std::cos(oar_phase) + 0.1f) * amp;
	if (oar_right) {
		// The opposite signs for the two oars mirror the stroke: a positive b lowers both blades
		// and a positive a sends both towards -z.
		oar_right->set_rotation(Vector3(0.0f, a, -b));
	}
	if (oar_left) {
		oar_left->set_rotation(Vector3(0.0f, -a, b));
	}
}

} // namespace godot
