/*
 * Builds the player's skates, swim propeller and particle emitters from simple meshes, and
 * switches the emitters with the player's state and surroundings. The skates and propeller start
 * hidden and the emitters start off, so the build methods only prepare nodes. The update methods
 * then react to nearby mushrooms, swimming speed, and cold while the player is free to breathe.
 * Bubbles and breath do nothing until their emitters exist, whereas the glow trail hands its own
 * builder along as a callback. Bubbles leave from the propeller, which ties those two together.
 */
#include "entities/player/player.h"

#include "kit/lookup.h"
#include "kit/mesh.h"
#include "world/mushroom_glow.h"
#include "world/sky_cycle.h"
#include "world/terrain_builder.h"
#include "world/terrain_placement.h"

#include <godot_cpp/classes/cpu_particles3d.hpp>
#include <godot_cpp/classes/cylinder_mesh.hpp>
#include <godot_cpp/classes/gradient.hpp>
#include <godot_cpp/classes/mesh_instance3d.hpp>
#include <godot_cpp/classes/sphere_mesh.hpp>
#include <godot_cpp/classes/time.hpp>

#include <cmath>

namespace godot {

namespace {

Ref<StandardMaterial3D> metal_material(const Color &p_color, float p_roughness, float p_metallic) {
	Ref<StandardMaterial3D> material;
	material.instantiate();
	material->set_albedo(p_color);
	material->set_roughness(p_roughness);
	material->set_metallic(p_metallic);
	return material;
}

// Unshaded, so the motes keep their colour at night. The fog flag keeps distance haze from tinting
// them.
Ref<StandardMaterial3D> mote_material(const Color &p_color, bool p_no_fog) {
	Ref<StandardMaterial3D> material;
	material.instantiate();
	material->set_shading_mode(BaseMaterial3D::SHADING_MODE_UNSHADED);
	material->set_transparency(BaseMaterial3D::TRANSPARENCY_ALPHA);
	material->set_albedo(p_color);
	if (p_no_fog) {
		material->set_flag(BaseMaterial3D::FLAG_DISABLE_FOG, true);
	}
	return material;
}

// Particle meshes carry their material themselves, as an emitter draws the mesh directly. A null
// material leaves the mesh bare for an override on the part, as the propeller hub does.
Ref<SphereMesh> sphere_mesh(float p_radius, int p_segments, int p_rings, const Ref<Material> &p_material) {
	Ref<SphereMesh> mesh = make_sphere_mesh(p_radius, 2.0f * p_radius, p_segments, p_rings);
	if (p_material.is_valid()) {
		mesh->set_material(p_material);
	}
	return mesh;
}

MeshInstance3D *player_effects_add_part(Node *p_parent, const Ref<Mesh> &p_mesh, const Vector3 &p_position, const Vector3 &p_rotation, const Ref<Material> &p_material) {
	MeshInstance3D *part = memnew(MeshInstance3D);
	part->set_mesh(p_mesh);
	part->set_position(p_position);
	part->set_rotation(p_rotation);
	if (p_material.is_valid()) {
		part->set_material_override(p_material);
	}
	p_parent->add_child(part);
	return part;
}

Ref<CylinderMesh> disc_mesh(float p_radius, float p_height) {
	Ref<CylinderMesh> mesh;
	mesh.instantiate();
	mesh->set_top_radius(p_radius);
	mesh->set_bottom_radius(p_radius);
	mesh->set_height(p_height);
	return mesh;
}

// The emitter comes back switched off and without a parent; the caller adds it to the tree.
CPUParticles3D *make_motes(const char *p_name, const Ref<Mesh> &p_mesh, int p_amount, double p_lifetime) {
	CPUParticles3D *motes = memnew(CPUParticles3D);
	motes->set_name(p_name);
	motes->set_mesh(p_mesh);
	motes->set_amount(p_amount);
	motes->set_lifetime(p_lifetime);
	// Particles live in world space, so those already released stay behind when the player moves
	// on.
	motes->set_use_local_coordinates(false);
	motes->set_emitting(false);
	return motes;
}

void player_effects_set_range(CPUParticles3D *p_motes, CPUParticles3D::Parameter p_param, float p_min, float p_max) {
	p_motes->set_param_min(p_param, p_min);
	p_motes->set_param_max(p_param, p_max);
}

} // namespace

void Player::build_skate_shoes() {
	if (!model) {
		return;
	}
	if (Node *old = model->get_node_or_null(NodePath("SkateShoes"))) {
		// Taking the old node out first frees its name at once. With queue_free alone it would
		// remain a child until the end of the frame, and the new node would be renamed.
		model->remove_child(old);
		old->queue_free();
	}
	skate_shoes = memnew(Node3D);
	skate_shoes->set_name("SkateShoes");
	skate_shoes->set_visible(false);
	model->add_child(skate_shoes);

	const Ref<StandardMaterial3D> boot = metal_material(Color(0.14f, 0.15f, 0.18f), 0.4f, 0.05f);
	const Ref<StandardMaterial3D> sole = metal_material(Color(0.24f, 0.25f, 0.28f), 0.3f, 0.1f);
	const Ref<StandardMaterial3D> blade = metal_material(Color(0.92f, 0.94f, 0.98f), 0.12f, 0.92f);
	const Ref<StandardMaterial3D> fittings = metal_material(Color(0.95f, 0.78f, 0.25f), 0.25f, 0.85f);
	// A quarter turn about z lays the cylinder's axis sideways, so the disc stands on edge like a
	// wheel.
	const Vector3 disc_turn(0.0f, 0.0f, float(Math_PI) / 2.0f);
	// Both skates are built from the same numbers, mirrored only in x.
	for (float x : { -0.16f, 0.16f }) {
		player_effects_add_part(skate_shoes, make_box_mesh(Vector3(0.15f, 0.14f, 0.32f)), Vector3(x, 0.08f, 0.02f), Vector3(), boot);
		player_effects_add_part(skate_shoes, disc_mesh(0.075f, 0.13f), Vector3(x, 0.075f, 0.16f), Vector3(), boot);
		player_effects_add_part(skate_shoes, make_box_mesh(Vector3(0.16f, 0.035f, 0.35f)), Vector3(x, 0.032f, 0.02f), Vector3(), sole);
		player_effects_add_part(skate_shoes, make_box_mesh(Vector3(0.025f, 0.045f, 0.045f)), Vector3(x, 0.008f, 0.12f), Vector3(), fittings);
		player_effects_add_part(skate_shoes, make_box_mesh(Vector3(0.025f, 0.045f, 0.045f)), Vector3(x, 0.008f, -0.1f), Vector3(), fittings);
		// The blade is 0.42 long around z = 0.02, so it runs from -0.19 to 0.23. The two upright
		// discs below sit near those ends and round them off.
		player_effects_add_part(skate_shoes, make_box_mesh(Vector3(0.012f, 0.035f, 0.42f)), Vector3(x, -0.016f, 0.02f), Vector3(), blade);
		player_effects_add_part(skate_shoes, disc_mesh(0.025f, 0.012f), Vector3(x, -0.005f, 0.22f), disc_turn, blade);
		player_effects_add_part(skate_shoes, disc_mesh(0.022f, 0.012f), Vector3(x, -0.006f, -0.185f), disc_turn, blade);
	}
}

// Needs model to be set already, since the propeller is attached to it directly.
void Player::build_swim_propeller() {
	Ref<StandardMaterial3D> material;
	material.instantiate();
	material->set_shading_mode(BaseMaterial3D::SHADING_MODE_UNSHADED);
	material->set_albedo(Color(0.78f, 0.86f, 0.92f));
	material->set_feature(BaseMaterial3D::FEATURE_EMISSION, true);
	material->set_emission(Color(0.3f, 0.62f, 0.72f));
	material->set_emission_energy_multiplier(0.55f);

	swim_propeller = memnew(Node3D);
	swim_propeller->set_name("SwimPropeller");
	swim_propeller->set_position(Vector3(0.0f, -0.12f, 0.0f));
	swim_propeller->set_visible(false);
	model->add_child(swim_propeller);
	Ref<SphereMesh> hub = sphere_mesh(0.055f, 10, 5, Ref<Material>());
	player_effects_add_part(swim_propeller, hub, Vector3(), Vector3(), material);

	// The blades hang under one node of their own, so turning it about y turns all three while the
	// hub stays still.
	propeller_blades = memnew(Node3D);
	propeller_blades->set_name("Blades");
	swim_propeller->add_child(propeller_blades);
	for (int i = 0; i < 3; i++) {
		Node3D *pivot = memnew(Node3D);
		// A third of a full turn in radians, which sets the pivots at 0, 120 and 240 degrees.
		pivot->set_rotation(Vector3(0.0f, float(i) * 2.094395f, 0.0f));
		propeller_blades->add_child(pivot);
		// A length of 0.3 centred at 0.17 runs from 0.02 to 0.32, so the inner end is buried in
		// the hub of radius 0.055.
		player_effects_add_part(pivot, make_box_mesh(Vector3(0.055f, 0.016f, 0.3f)), Vector3(0.0f, 0.0f, 0.17f), Vector3(), material);
	}
}

void Player::build_swim_bubbles() {
	swim_bubbles = make_motes("SwimBubbles", sphere_mesh(0.012f, 6, 3, mote_material(Color(0.82f, 0.93f, 1.0f, 0.55f), true)), 28, 1.7);
	swim_bubbles->set_direction(Vector3(0.0f, 1.0f, 0.0f));
	swim_bubbles->set_spread(26.0f);
	// Positive y replaces the default downward pull, so the bubbles speed up as they rise.
	swim_bubbles->set_gravity(Vector3(0.0f, 0.85f, 0.0f));
	player_effects_set_range(swim_bubbles, CPUParticles3D::PARAM_INITIAL_LINEAR_VELOCITY, 0.12f, 0.38f);
	player_effects_set_range(swim_bubbles, CPUParticles3D::PARAM_SCALE, 0.5f, 1.3f);
	swim_bubbles->set_emission_shape(CPUParticles3D::EMISSION_SHAPE_SPHERE);
	swim_bubbles->set_emission_sphere_radius(0.09f);
	// Bubbles stay in world space and can climb about 1.9 units in their 1.7 seconds. The box
	// reaches 3 units each way, so they aren't culled as soon as the emitter leaves the view.
	swim_bubbles->set_visibility_aabb(AABB(Vector3(-3.0f, -3.0f, -3.0f), Vector3(6.0f, 6.0f, 6.0f)));
	add_child(swim_bubbles);
}

void Player::build_breath() {
	breath = make_motes("Breath", sphere_mesh(0.045f, 6, 4, mote_material(Color(0.96f, 0.98f, 1.0f, 0.28f), true)), 8, 1.25);
	// One cycle for one restart; the pace of breathing comes from the timer in _update_breath.
	breath->set_one_shot(true);
	breath->set_explosiveness_ratio(0.25f);
	breath->set_spread(14.0f);
	breath->set_gravity(Vector3(0.0f, 0.1f, 0.0f));
	player_effects_set_range(breath, CPUParticles3D::PARAM_INITIAL_LINEAR_VELOCITY, 0.16f, 0.32f);
	player_effects_set_range(breath, CPUParticles3D::PARAM_SCALE, 0.6f, 1.4f);
	breath->set_emission_shape(CPUParticles3D::EMISSION_SHAPE_POINT);
	add_child(breath);
}

void Player::build_glow_trail() {
	glow_trail = make_motes("ShroomGlowTrail", sphere_mesh(0.012f, 6, 3, mote_material(Color(0.52f, 0.95f, 0.65f, 1.0f), false)), 4, 3.8);
	glow_trail->set_lifetime_randomness(0.25);
	glow_trail->set_randomness_ratio(0.25f);
	glow_trail->set_direction(Vector3(0.0f, 1.0f, 0.0f));
	// With 180 degrees of spread the motes set off in all directions, whatever the direction above
	// says.
	glow_trail->set_spread(180.0f);
	glow_trail->set_gravity(Vector3(0.0f, 0.018f, 0.0f));
	player_effects_set_range(glow_trail, CPUParticles3D::PARAM_INITIAL_LINEAR_VELOCITY, 0.04f, 0.1f);
	player_effects_set_range(glow_trail, CPUParticles3D::PARAM_SCALE, 0.95f, 1.05f);
	glow_trail->set_emission_shape(CPUParticles3D::EMISSION_SHAPE_SPHERE);
	glow_trail->set_emission_sphere_radius(0.65f);
	// Centred at body height: with a radius of 0.65 the motes appear between 0.3 and 1.6 above the
	// player's origin.
	glow_trail->set_position(Vector3(0.0f, 0.95f, 0.0f));
	Ref<Gradient> ramp;
	ramp.instantiate();
	const Color tint(0.52f, 0.95f, 0.65f);
	PackedFloat32Array offsets;
	PackedColorArray colors;
	const float stops[4][2] = { { 0.0f, 0.0f }, { 0.2f, 0.95f }, { 0.7f, 0.85f }, { 1.0f, 0.0f } };
	for (const auto &stop : stops) {
		offsets.push_back(stop[0]);
		colors.push_back(Color(tint.r, tint.g, tint.b, stop[1]));
	}
	ramp->set_offsets(offsets);
	ramp->set_colors(colors);
	glow_trail->set_color_ramp(ramp);
	add_child(glow_trail);
}

void Player::update_glow_trail(float p_delta) {
	TerrainBuilder *ground = keep_terrain(terrain, this, Lookup::SIBLING, true);
	// Without a terrain this is simply false, the same as being away from mushrooms.
	const bool near = ground && ground->is_near_mushroom(get_global_position(), 1.6f);
	// The trail pointer and its timer belong to the player and go in together with the builder, so
	// the helper can work on a trail that isn't built yet.
	CPUParticles3D *trail = mushroom_glow_frame(glow_trail, glow_trail_time, near, 5.0f, p_delta, [this]() { build_glow_trail(); });
	if (trail && !trail->is_emitting()) {
		// Setting the amount resets the particles, so it is done only when the number differs.
		if (trail->get_amount() != 4) {
			trail->set_amount(4);
		}
		trail->set_emitting(true);
	}
}

void Player::update_bubbles() {
	if (!swim_bubbles) {
		return;
	}
	const Vector3 vel = get_velocity();
	// Sideways and vertical speed have limits of their own: drifting at 0.3 while sinking at 0.2
	// makes no bubbles, but rising at 0.3 does.
	const bool emitting = is_swimming && (std::sqrt(vel.x * vel.x + vel.z * vel.z) > 0.35f || std::fabs(vel.y) > 0.25f);
	if (swim_bubbles->is_emitting() != emitting) {
		swim_bubbles->set_emitting(emitting);
	}
	// The emitter is a child of the player, not of the propeller, so it has to be moved there
	// while it runs.
	if (emitting && swim_propeller) {
		swim_bubbles->set_global_position(swim_propeller->get_global_position());
	}
}

void Player::_update_breath(double p_delta) {
	SkyCycle *night_sky = keep_neighbour(sky, this, "SkyCycle", Lookup::SIBLING);
	if (!breath || !night_sky) {
		return;
	}
	// Either cause is enough: snowfall in daytime or a deep enough night without snow.
	const bool cold = night_sky->snow_amount > 0.15f || night_sky->get_night_factor() > 0.65f;
	const bool still_air = !is_swimming && !is_sleeping && !photo_mode && !is_lying && !is_map_open && !is_album_open && !is_help_open;
	if (!cold || !still_air) {
		// Clearing the timer lets the first puff come in the first frame after the conditions hold
		// again.
		breath_timer = 0.0f;
		if (breath->is_emitting()) {
			breath->set_emitting(false);
		}
		return;
	}
	breath_timer -= float(p_delta);
	if (breath_timer > 0.0f) {
		return;
	}
	// A facing vector close to zero can't be normalised into a direction, so forward, -z, stands
	// in.
	Vector3 n = facing.length_squared() > 0.001f ? facing.normalized() : Vector3(0.0f, 0.0f, -1.0f);
	breath->set_global_position(get_global_position() + Vector3(0.0f, 1.42f, 0.0f) + n * 0.18f);
	// The lift tilts a level breath up by about 9 degrees, as (0, 0, -1) becomes (0, 0.16, -1)
	// before it is normalised.
	breath->set_direction(Vector3(n.x, n.y + 0.16f, n.z).normalized());
	// Comes after the position and direction are set, so the new puff starts from the present
	// pose.
	breath->restart();
	const double ticks = double(Time::get_singleton()->get_ticks_msec());
	// The slow sine varies the gap between 1.85 and 2.35 seconds, so the breathing doesn't tick
	// like a clock.
	breath_timer = 2.1f + 0.25f * float(std::sin(0.001 * ticks));
}

} // namespace godot
