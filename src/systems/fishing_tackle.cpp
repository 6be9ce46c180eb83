// The visible gear: the rod in the player's hand, the line with its sag, the float with its night light,
// the fish that circles the float and the ripple where the float lands. All are direct children of the
// system, a plain node, so their positions are world positions.

#include "systems/fishing_system.h"

#include "entities/player/player.h"
#include "kit/lookup.h"
#include "world/sky_cycle.h"
#include "world/sky_cycle_parts.h"

#include <godot_cpp/classes/box_mesh.hpp>
#include <godot_cpp/classes/camera3d.hpp>
#include <godot_cpp/classes/cylinder_mesh.hpp>
#include <godot_cpp/classes/mesh_instance3d.hpp>
#include <godot_cpp/classes/node3d.hpp>
#include <godot_cpp/classes/omni_light3d.hpp>
#include <godot_cpp/classes/sphere_mesh.hpp>
#include <godot_cpp/classes/torus_mesh.hpp>
#include <godot_cpp/classes/viewport.hpp>

#include <algorithm>
#include <cmath>

namespace godot {

namespace {

// The rod mesh and rod_tip_position both use this length, which keeps the line attached to the
// visible tip.
constexpr float ROD_LENGTH = 2.45f;
// Eleven points make ten segments. The spacing divides by one less than this, so it must be at
// least 2.
constexpr int LINE_POINTS = 11;
constexpr float LINE_HALF_WIDTH = 0.017f;

// Makes a new material per call, so recolouring one part does not touch another unless they are
// given the same reference.
Ref<StandardMaterial3D> fishing_tackle_make_plain_material(const Color &p_albedo) {
	Ref<StandardMaterial3D> material;
	material.instantiate();
	material->set_albedo(p_albedo);
	material->set_roughness(0.7f);
	return material;
}

// The parent owns the new node; the returned pointer is for further set-up, such as naming the
// float's tip.
MeshInstance3D *add_sphere(Node *p_parent, float p_radius, float p_height, const Ref<Material> &p_material, const Vector3 &p_position) {
	Ref<SphereMesh> mesh;
	mesh.instantiate();
	mesh->set_radius(p_radius);
	mesh->set_height(p_height);
	mesh->set_radial_segments(10);
	mesh->set_rings(6);
	mesh->set_material(p_material);
	MeshInstance3D *node = memnew(MeshInstance3D);
	node->set_mesh(mesh);
	node->set_position(p_position);
	p_parent->add_child(node);
	return node;
}

// A cylinder laid along the rod's axis (turned by p_tilt about x).
MeshInstance3D *add_rod_part(Node *p_parent, float p_top, float p_bottom, float p_height, int p_segments, const Color &p_colour, float p_tilt, const Vector3 &p_position) {
	// A cylinder mesh stands along y, so the tilt is what lays it along the rod.
	Ref<CylinderMesh> mesh;
	mesh.instantiate();
	mesh->set_top_radius(p_top);
	mesh->set_bottom_radius(p_bottom);
	mesh->set_height(p_height);
	mesh->set_radial_segments(p_segments);
	mesh->set_rings(1);
	mesh->set_material(fishing_tackle_make_plain_material(p_colour));
	MeshInstance3D *node = memnew(MeshInstance3D);
	node->set_mesh(mesh);
	node->set_rotation(Vector3(p_tilt, 0.0f, 0.0f));
	node->set_position(p_position);
	p_parent->add_child(node);
	return node;
}

} // namespace

// The material is kept in ripple_material because _update_ripple fades the ring through its alpha.
void FishingSystem::build_cast_ripple() {
	Ref<TorusMesh> mesh;
	mesh.instantiate();
	mesh->set_inner_radius(0.1f);
	mesh->set_outer_radius(0.14f);
	mesh->set_rings(6);
	mesh->set_ring_segments(24);
	ripple_material = make_unshaded_material(Color(0.93f, 0.98f, 1.0f, 0.5f));
	mesh->set_material(ripple_material);
	cast_ripple = memnew(MeshInstance3D);
	cast_ripple->set_name("CastRipple");
	cast_ripple->set_mesh(mesh);
	cast_ripple->set_visible(false);
	add_child(cast_ripple);
}

// Builds the float, the fish and the line as well as the rod, all hidden at first. cast_ripple is
// made separately in build_cast_ripple.
void FishingSystem::build_rod() {
	bobber = memnew(Node3D);
	bobber->set_name("Bobber");
	bobber->set_visible(false);
	add_child(bobber);
	add_sphere(bobber, 0.09f, 0.16f, fishing_tackle_make_plain_material(Color(0.9f, 0.15f, 0.12f, 1.0f)), Vector3(0.0f, 0.1f, 0.0f));
	add_sphere(bobber, 0.07f, 0.12f, fishing_tackle_make_plain_material(Color(0.95f, 0.95f, 0.92f, 1.0f)), Vector3());
	// Kept as a member because _update_bobber_light raises this glow from 0.25 at night and lowers
	// it again by day.
	bobber_tip_material.instantiate();
	bobber_tip_material->set_albedo(Color(1.0f, 0.82f, 0.5f, 1.0f));
	bobber_tip_material->set_feature(BaseMaterial3D::FEATURE_EMISSION, true);
	bobber_tip_material->set_emission(Color(1.0f, 0.72f, 0.36f, 1.0f));
	bobber_tip_material->set_emission_energy_multiplier(0.25f);
	add_sphere(bobber, 0.032f, 0.064f, bobber_tip_material, Vector3(0.0f, 0.19f, 0.0f))->set_name("BobberTip");
	bobber_light = memnew(OmniLight3D);
	bobber_light->set_name("BobberLight");
	bobber_light->set_position(Vector3(0.0f, 0.16f, 0.0f));
	bobber_light->set_color(Color(1.0f, 0.74f, 0.42f, 1.0f));
	bobber_light->set_param(Light3D::PARAM_RANGE, 3.8f);
	bobber_light->set_param(Light3D::PARAM_ENERGY, 0.0f);
	// The light starts dark and hidden; _update_bobber_light sets its energy and visibility on
	// each frame once a player is found.
	bobber_light->set_visible(false);
	bobber->add_child(bobber_light);

	fish_model = memnew(Node3D);
	fish_model->set_visible(false);
	add_child(fish_model);
	// Body and tail share this one material as their override, which is where _apply_fish_look
	// looks for it. A material set on the mesh instead would not be recoloured.
	Ref<StandardMaterial3D> fish_material = fishing_tackle_make_plain_material(Color(0.1f, 0.16f, 0.28f, 0.85f));
	// The species tints have alpha values from 0.82 to 0.95, which have no effect without alpha
	// transparency.
	fish_material->set_transparency(BaseMaterial3D::TRANSPARENCY_ALPHA);
	Ref<SphereMesh> body_mesh;
	body_mesh.instantiate();
	body_mesh->set_radius(0.3f);
	body_mesh->set_height(0.55f);
	body_mesh->set_radial_segments(10);
	body_mesh->set_rings(6);
	MeshInstance3D *body = memnew(MeshInstance3D);
	body->set_mesh(body_mesh);
	body->set_material_override(fish_material);
	// Flattens the sphere so its long axis is z, about 0.3 from the centre to the nose. With the
	// tail at -0.34 the head points to +z, the direction the swimming code turns along the path.
	body->set_scale(Vector3(0.55f, 0.45f, 1.0f));
	fish_model->add_child(body);
	Ref<BoxMesh> tail_mesh;
	tail_mesh.instantiate();
	tail_mesh->set_size(Vector3(0.05f, 0.22f, 0.26f));
	MeshInstance3D *tail = memnew(MeshInstance3D);
	tail->set_mesh(tail_mesh);
	tail->set_material_override(fish_material);
	tail->set_position(Vector3(0.0f, 0.0f, -0.34f));
	tail->set_rotation(Vector3(0.0f, 0.7853f, 0.0f));
	fish_model->add_child(tail);

	rod = memnew(Node3D);
	rod->set_name("FishingRod");
	rod->set_visible(false);
	add_child(rod);
	// Holds pi / 2, which is 90 degrees.
	const float half_turn = float(Math_PI) / 2.0f;
	// Turning by -90 degrees sends the cylinder's top to -z, so the thin 0.008 end becomes the
	// tip. Centring it at half the length puts the butt at the rod's origin and the tip at -2.45.
	add_rod_part(rod, 0.008f, 0.026f, ROD_LENGTH, 7, Color(0.36f, 0.21f, 0.11f, 1.0f), -half_turn, Vector3(0.0f, 0.0f, -ROD_LENGTH / 2.0f));
	// Covers the first 0.26 from the butt: half of that length is its centre offset.
	add_rod_part(rod, 0.03f, 0.033f, 0.26f, 8, Color(0.15f, 0.11f, 0.09f, 1.0f), -half_turn, Vector3(0.0f, 0.0f, -0.13f));
	add_rod_part(rod, 0.042f, 0.042f, 0.05f, 10, Color(0.78f, 0.74f, 0.32f, 1.0f), half_turn, Vector3(0.0f, -0.055f, -0.3f));

	line_mesh.instantiate();
	Ref<StandardMaterial3D> line_material;
	line_material.instantiate();
	line_material->set_shading_mode(BaseMaterial3D::SHADING_MODE_UNSHADED);
	line_material->set_albedo(Color(0.92f, 0.95f, 1.0f, 0.88f));
	line_material->set_transparency(BaseMaterial3D::TRANSPARENCY_ALPHA);
	// The line is a flat ribbon whose winding can face either way, so both sides must be drawn.
	line_material->set_cull_mode(BaseMaterial3D::CULL_DISABLED);
	line = memnew(MeshInstance3D);
	line->set_name("FishingLine");
	line->set_mesh(line_mesh);
	line->set_material_override(line_material);
	line->set_visible(false);
	add_child(line);
}

// The tip lies on the rod's -z axis, the one look_at_from_position points at the aim. Call it
// after the rod has been posed for the frame. Without a rod it returns the origin.
Vector3 FishingSystem::rod_tip_position() const {
	return rod ? rod->get_global_transform().xform(Vector3(0.0f, 0.0f, -ROD_LENGTH)) : Vector3();
}

// Restarts a ripple even if one is still running. The starting scale matches what _update_ripple
// computes at time 0, and that method also sets the alpha.
void FishingSystem::start_ripple(const Vector3 &p_position) {
	if (!cast_ripple) {
		return;
	}
	cast_ripple->set_global_position(p_position);
	cast_ripple->set_scale(Vector3(0.55f, 1.0f, 0.55f));
	cast_ripple->set_visible(true);
	ripple_active = true;
	ripple_time = 0.0f;
}

// Sizes the model and gives it the tint of the current species, so species has to be set
// beforehand. Children that are not meshes, or have no standard override material, are skipped.
void FishingSystem::_apply_fish_look(float p_scale) {
	if (!fish_model) {
		return;
	}
	fish_model->set_scale(Vector3(p_scale, p_scale, p_scale));
	const Color tint = species_tint(species);
	for (int i = 0; i < fish_model->get_child_count(); i++) {
		MeshInstance3D *part = Object::cast_to<MeshInstance3D>(fish_model->get_child(i));
		if (!part) {
			continue;
		}
		Ref<StandardMaterial3D> material = part->get_material_override();
		if (material.is_valid()) {
			material->set_albedo(tint);
		}
	}
}

// Lights the float when it is visible and the night factor is above 0.34; without a sky the factor
// counts as 0 and the lamp stays off. It runs before the state step, so it sees the state left by
// the previous frame.
void FishingSystem::_update_bobber_light() {
	const float night = sky ? sky->get_night_factor() : 0.0f;
	const bool on = bobber && bobber->is_visible() && night > 0.34f;
	// During a reel the brightness swings between 0.55 and 1.45 times normal, about once every
	// 0.84 seconds, which takes the lamp's energy from about 0.34 to 0.90.
	const float pulse = state == STATE_REELING ? 1.0f + 0.45f * std::sin(7.5f * clock) : 1.0f;
	if (bobber_light) {
		bobber_light->set_visible(on);
		bobber_light->set_param(Light3D::PARAM_ENERGY, on ? 0.62f * pulse : 0.0f);
	}
	if (bobber_tip_material.is_valid()) {
		bobber_tip_material->set_emission_energy_multiplier(on ? 2.4f * pulse : 0.25f);
	}
	// The condition holds for many frames in a row; the flag stops the hint from being sent again
	// on the next one.
	if (on && !night_hint_shown && state == STATE_WAITING) {
		night_hint_shown = true;
		flash_hint(this, String::utf8("夜里的浮漂亮着一盏小灯 · 盯住那点暖光"), 4.0f, Lookup::SIBLING);
	}
}

float FishingSystem::get_bobber_light_energy() const {
	return bobber_light ? bobber_light->get_param(Light3D::PARAM_ENERGY) : 0.0f;
}

bool FishingSystem::get_bobber_light_visible() const {
	return bobber_light && bobber_light->is_visible();
}

// Grows and fades the ring together. With a duration of 0.75, after 0.375 seconds q is 0.5, the
// scale 1.6 and the alpha 0.275. ripple_duration must be above zero because it is a divisor.
void FishingSystem::_update_ripple(float p_dt) {
	if (!ripple_active || !cast_ripple) {
		return;
	}
	ripple_time += p_dt;
	const float q = std::clamp(ripple_time / ripple_duration, 0.0f, 1.0f);
	cast_ripple->set_scale(Vector3(0.55f + 2.1f * q, 1.0f, 0.55f + 2.1f * q));
	if (ripple_material.is_valid()) {
		Color colour = ripple_material->get_albedo();
		colour.a = (1.0f - q) * 0.55f;
		ripple_material->set_albedo(colour);
	}
	if (q >= 1.0f) {
		ripple_active = false;
		cast_ripple->set_visible(false);
	}
}

// Poses the rod from the player and the state, then rebuilds the line from the new tip to the
// float. It must run after the state step, which moves the float and the fish.
void FishingSystem::_update_line(float p_dt) {
	if (!rod || !player) {
		return;
	}
	// The rod goes away once a cast is over and no charge is running. It stays out during the
	// escape pause, which is a state of its own.
	if (state == STATE_IDLE && !charging) {
		if (rod->is_visible()) {
			rod->set_visible(false);
			if (line) {
				line->set_visible(false);
			}
		}
		return;
	}
	if (!rod->is_visible()) {
		rod->set_visible(true);
	}

	// Uses the horizontal part of the facing. If that is almost zero, -z stands in, because
	// normalising it would give no usable direction.
	Vector3 forward(player->facing.x, 0.0f, player->facing.z);
	forward = forward.length_squared() < 1e-4f ? Vector3(0.0f, 0.0f, -1.0f) : forward.normalized();
	// Forward turned 90 degrees to the player's right: facing -z gives a side of +x.
	Vector3 side(-forward.z, 0.0f, forward.x);
	side = side.length_squared() > 0.0f ? side.normalized() : Vector3(1.0f, 0.0f, 0.0f);
	const Vector3 base = player->get_global_position() + Vector3(0.0f, 1.24f, 0.0f) + 0.3f * side + 0.2f * forward;

	// The aim is reach along forward plus lift upwards, normalised below, so their ratio sets the
	// rod's angle. The resting pair 0.54 and 0.86 points it about 58 degrees up.
	float reach = 0.54f;
	float lift = 0.86f;
	if (state == STATE_WAITING) {
		const float j = 0.04f * std::sin(1.6f * swim_phase);
		reach = 0.54f - 0.4f * j;
		lift = 0.86f + j;
	} else if (state == STATE_REELING) {
		// The trembling runs on swim_phase, so a strong fish, which advances that phase faster,
		// shakes the rod quicker as well as 1.6 times harder. Tension bends the pose upwards by up
		// to 0.32.
		const float shake = 0.08f * std::sin(24.0f * swim_phase) * (strong_fish ? 1.6f : 1.0f);
		const float k = 0.32f * tension;
		reach = 0.5f - 0.4f * k;
		lift = 1.08f + shake + 0.14f * std::sin(8.0f * hold_progress) + k;
	} else if (state == STATE_IDLE && charging) {
		// A charge draws the rod back: at full charge reach falls to 0.12 and lift grows to 1.41.
		reach = 0.54f - 0.42f * charge;
		lift = 0.86f + 0.55f * charge;
	}
	// The sine is 0 at flick values 1 and 0 and peaks at 0.5, so the rod swings forward and down
	// and comes back without a jump. At 2.2 per second, a flick from 1 lasts about 0.45 seconds.
	if (cast_flick > 0.0f) {
		const float c = std::sin(3.14159f * cast_flick);
		reach += 0.75f * c;
		lift -= 0.32f * c;
	}
	Vector3 aim = reach * forward + Vector3(0.0f, lift, 0.0f);
	if (state == STATE_REELING && fish_model) {
		const Vector3 d = (fish_model->get_global_position() - base).normalized();
		// Takes just the sideways part of the direction to the fish, so the rod leans after it by
		// up to 0.28 without following it down into the water.
		aim += side * (0.28f * side.dot(d));
	}
	aim = aim.length_squared() > 0.0f ? aim.normalized() : Vector3(0.0f, 1.0f, 0.0f);
	if (aim.y < -0.22f) {
		aim.y = -0.22f;
		aim = aim.normalized();
	}
	if (aim.y > 0.92f) {
		aim.y = 0.92f;
		aim = aim.normalized();
	}
	rod->look_at_from_position(base, base + aim, Vector3(0.0f, 1.0f, 0.0f));
	cast_flick = std::max(cast_flick - 2.2f * p_dt, 0.0f);

	if (!line || !line_mesh.is_valid()) {
		return;
	}
	// While charging, the rod is out but there is no float to tie the line to.
	if (state == STATE_IDLE || !bobber || !bobber->is_visible()) {
		line->set_visible(false);
		return;
	}
	line->set_visible(true);
	// The vertices below are world positions, so the node itself must have no transform of its
	// own.
	line->set_global_transform(Transform3D());
	const Vector3 tip = rod_tip_position();
	const Vector3 end = bobber->get_global_position();
	const Vector3 chord = end - tip;
	// The sag is 4.5% of the length, so 4 units hang by 0.18; beyond about 7.1 units it stays at
	// 0.32.
	const float sag = std::min(0.045f * chord.length(), 0.32f);
	// Without an active camera the ribbon is turned towards a point 6 units above the tip.
	Vector3 viewer = tip + Vector3(0.0f, 6.0f, 0.0f);
	if (Viewport *viewport = get_viewport()) {
		if (Camera3D *camera = viewport->get_camera_3d()) {
			viewer = camera->get_global_position();
		}
	}

	// The old surface is dropped first; otherwise a new one would be added to the mesh on every
	// frame.
	line_mesh->clear_surfaces();
	line_mesh->surface_begin(Mesh::PRIMITIVE_TRIANGLE_STRIP);
	Vector3 previous = tip;
	for (int i = 0; i < LINE_POINTS; i++) {
		const float t = float(i) / float(LINE_POINTS - 1);
		// The sine is 0 at both ends and 1 in the middle, so the line meets the tip and the float
		// exactly and hangs lowest halfway.
		const Vector3 point = tip + chord * t - Vector3(0.0f, sag * std::sin(float(Math_PI) * t), 0.0f);
		Vector3 along;
		if (i < LINE_POINTS - 1) {
			// An approximate direction from the previous sagged point to the next one on the
			// straight chord. It just decides which way the ribbon turns, so it need not be the
			// exact tangent.
			along = (tip + chord * (float(i + 1) / float(LINE_POINTS - 1))) - previous;
		} else {
			along = point - previous;
		}
		if (along.length_squared() < 1e-9f) {
			// Points that nearly coincide give no direction, so the whole chord is used, or
			// straight down when tip and float are in the same place.
			along = chord.length_squared() < 1e-9f ? Vector3(0.0f, -1.0f, 0.0f) : chord;
		}
		const Vector3 to_viewer = viewer - point;
		const Vector3 view = to_viewer.length() < 1e-3f ? Vector3(0.0f, 0.0f, 1.0f) : to_viewer.normalized();
		// The ribbon widens at right angles to both the line and the view, which keeps its flat
		// side to the camera. Seen end-on the cross product vanishes, and the x axis is used
		// instead.
		const Vector3 cross = along.cross(view);
		const Vector3 across = cross.length_squared() < 1e-8f ? Vector3(1.0f, 0.0f, 0.0f) : cross.normalized();
		line_mesh->surface_set_normal(Vector3(0.0f, 1.0f, 0.0f));
		// Two vertices per point, one on either side, make 22 vertices and a strip 0.034 wide.
		// Their order must stay the same from point to point or the strip would twist.
		line_mesh->surface_add_vertex(point - LINE_HALF_WIDTH * across);
		line_mesh->surface_add_vertex(point + LINE_HALF_WIDTH * across);
		previous = point;
	}
	line_mesh->surface_end();
}

} // namespace godot
