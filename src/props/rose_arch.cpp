/*
 * Builds a wooden arch with leaves and roses, adds a slow fall of petals, and sways the frame from
 * side to side. The frame's parts hang under one pivot, which the build hands back and each frame
 * then rotates; the plants and petals stay outside it. The decor set is built before processing is
 * switched on.
 */
#include "props/rose_arch.h"

#include "kit/editor.h"
#include "kit/lookup.h"
#include "kit/mesh.h"

#include <godot_cpp/classes/cpu_particles3d.hpp>
#include <godot_cpp/core/class_db.hpp>

#include <cmath>

namespace godot {

namespace {

std::vector<DecorPiece> rose_arch_pieces(Node3D **r_arch) {
	std::vector<DecorPiece> pieces;
	// The row index of the pivot; each wooden piece names it through on() to become part of the
	// swaying frame. Pieces without it stay still.
	const int arch = decor_row(pieces, decor_pivot("Arch", Vector3()).kept_in(r_arch));
	const Color wood(0.52f, 0.38f, 0.24f);
	pieces.push_back(decor_box(Vector3(0.09f, 1.7f, 0.09f), wood, Vector3(-0.62f, 0.85f, 0)).on(arch));
	pieces.push_back(decor_box(Vector3(0.09f, 1.7f, 0.09f), wood, Vector3(0.62f, 0.85f, 0)).on(arch));
	// Five beams along a half ellipse from the left post to the right, 45 degrees apart. The turn
	// of a - 90 degrees lays each along the curve: i = 0 stands upright at x -0.58, i = 2 lies
	// flat at the crown, height 2.0.
	for (int i = 0; i < 5; i++) {
		const float a = 3.14159f - 0.7854f * static_cast<float>(i);
		pieces.push_back(decor_box(Vector3(0.3f, 0.07f, 0.09f), wood, Vector3(0.58f * std::cos(a), 1.7f + 0.3f * std::sin(a), 0), Vector3(0, 0, a - 1.5708f)).on(arch));
	}
	// The climbing leaves and roses grow on the posts but do not lean with the frame.
	for (int j = 0; j < 14; j++) {
		const float wobble = 0.03f * std::sin(0.45f * static_cast<float>(j));
		const float x = (j <= 6 ? -0.62f : 0.62f) + wobble;
		// The first seven leaves climb the left post and the next seven the right, each run going
		// from 0.15 to 0.81 because j % 7 starts again at j = 7.
		const float y = 0.15f + 0.11f * static_cast<float>(j % 7);
		pieces.push_back(decor_ball(0.045f, Color(0.30f, 0.50f, 0.24f), Vector3(x, y, 0.05f)));
		// Roses come at j = 0, 3, 6, 9 and 12; the even ones are deep red, 3 and 9 pink.
		if (j % 3 == 0) {
			const Color rose = j % 6 == 0 ? Color(0.84f, 0.30f, 0.34f) : Color(0.90f, 0.56f, 0.62f);
			pieces.push_back(decor_ball(0.05f, rose, Vector3(x + 0.03f, y + 0.04f, 0.07f)));
		}
	}
	// One radian apart starting from the left end, so the three roses sit at x of about -0.55,
	// -0.30 and 0.23, not evenly about the crown.
	for (int k = 0; k < 3; k++) {
		const float b = 3.14159f - static_cast<float>(k);
		pieces.push_back(decor_ball(0.05f, Color(0.86f, 0.32f, 0.36f), Vector3(0.55f * std::cos(b), 1.78f + 0.25f * std::sin(b), 0.05f)));
	}
	return pieces;
}

} // namespace

void RoseArch::_bind_methods() {
	ClassDB::bind_method(D_METHOD("get_item_types"), &RoseArch::get_item_types);
	ClassDB::bind_method(D_METHOD("get_sway"), &RoseArch::get_sway);
}

void RoseArch::_notification(int p_what) {
	switch (p_what) {
		case NOTIFICATION_READY: {
			if (in_editor()) {
				return;
			}
			build_decor_set(this, rose_arch_pieces(&arch), DecorStand::ON_GROUND);
			add_petals();
			set_process(true);
		} break;
		case NOTIFICATION_PROCESS: {
			sway_time += static_cast<float>(get_process_delta_time());
			// Up to 0.05 radians (about 3 degrees) each way, once in about 5.7 seconds. The angle
			// is set outright rather than added, so no drift builds up.
			sway = 0.05f * std::sin(1.1f * sway_time);
			if (arch) {
				arch->set_rotation(Vector3(0, 0, sway));
			}
		} break;
		default:
			break;
	}
}

// Creates a new emitter on each call, so it is meant to run once, from READY.
void RoseArch::add_petals() {
	Ref<StandardMaterial3D> petal_material;
	petal_material.instantiate();
	petal_material->set_shading_mode(BaseMaterial3D::SHADING_MODE_UNSHADED);
	petal_material->set_albedo(Color(0.88f, 0.42f, 0.46f, 1));
	petal_material->set_flag(BaseMaterial3D::FLAG_DISABLE_FOG, true);
	// The height is less than the diameter, which flattens the ball into a flake.
	const Ref<SphereMesh> petal = make_sphere_mesh(0.025f, 0.012f, 5, 3);
	petal->set_material(petal_material);
	petals = memnew(CPUParticles3D);
	petals->set_name("Petals");
	petals->set_amount(18);
	petals->set_lifetime(6.0);
	petals->set_mesh(petal);
	petals->set_emission_shape(CPUParticles3D::EMISSION_SHAPE_BOX);
	// Extents are half sizes: around the emitter's height of 1.5, petals appear between 0.9 and
	// 2.1.
	petals->set_emission_box_extents(Vector3(0.7f, 0.6f, 0.2f));
	petals->set_direction(Vector3(0, -1, 0));
	petals->set_spread(40.0f);
	petals->set_param_min(CPUParticles3D::PARAM_INITIAL_LINEAR_VELOCITY, 0.02f);
	petals->set_param_max(CPUParticles3D::PARAM_INITIAL_LINEAR_VELOCITY, 0.1f);
	// Weak on purpose of a slow fall: over a six-second life it adds about 1.8 m downward and 2.7
	// m sideways along x.
	petals->set_gravity(Vector3(0.15f, -0.1f, 0.05f));
	petals->set_position(Vector3(0, 1.5f, 0));
	petals->set_cast_shadows_setting(GeometryInstance3D::SHADOW_CASTING_SETTING_OFF);
	add_child(petals);
}

} // namespace godot
