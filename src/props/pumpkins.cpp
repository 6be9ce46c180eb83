/*
 * Builds a pumpkin patch from generated meshes once, then sets its dew, face glow and snow from
 * the sky on each process frame. _notification builds on ready, outside the editor, and turns
 * processing on after that, so advance finds the parts in place. _build leaves the beads, glow
 * boxes and snow caps hidden and stores their pointers in member arrays, through which advance
 * shows or hides them. The dew, glow and snow getters return what the last advance worked out.
 */
#include "props/pumpkins.h"

#include "kit/easing.h"
#include "kit/editor.h"
#include "kit/lookup.h"
#include "kit/mesh.h"
#include "world/sky_cycle.h"
#include "world/terrain_placement.h"

#include <godot_cpp/classes/geometry_instance3d.hpp>
#include <godot_cpp/classes/multi_mesh.hpp>
#include <godot_cpp/classes/multi_mesh_instance3d.hpp>
#include <godot_cpp/classes/standard_material3d.hpp>
#include <godot_cpp/core/class_db.hpp>

#include <algorithm>
#include <cmath>

namespace godot {

namespace {

struct PumpkinSpec {
	Vector3 position;
	float size;
	Color colour;
};

// Entry 0 is the one that gets carved, and _build places its face with fixed numbers that fit size
// 0.34.
const PumpkinSpec PUMPKINS[Pumpkins::PUMPKIN_COUNT] = {
	{ Vector3(0, 0, 0), 0.34f, Color(0.86f, 0.38f, 0.12f) },
	{ Vector3(0.62f, 0, 0.18f), 0.24f, Color(0.92f, 0.48f, 0.14f) },
	{ Vector3(-0.55f, 0, 0.32f), 0.20f, Color(0.80f, 0.34f, 0.11f) },
	{ Vector3(0.18f, 0, -0.62f), 0.16f, Color(0.90f, 0.44f, 0.13f) },
};

// Three overlapping ellipsoids resting on the ground: a ribbed pumpkin of size factor p_s.
Ref<ArrayMesh> make_body(float p_s) {
	// A unit sphere is scaled per axis, and lifting its centre by its half height, 0.62 * p_s,
	// puts the underside at y 0. For p_s 0.34 the body comes out about 0.42 tall and 0.75 wide.
	const Ref<SphereMesh> lobe = make_sphere_mesh(1.0f, 2.0f, 10, 6);
	std::vector<MeshPart> parts;
	for (int i = -1; i <= 1; i++) {
		const Basis scale = Basis::from_scale(Vector3(0.82f * p_s, 0.62f * p_s, 0.95f * p_s));
		parts.push_back({ lobe, Transform3D(scale, Vector3(0.28f * p_s * static_cast<float>(i), 0.62f * p_s, 0)) });
	}
	return merge_mesh_parts(parts);
}

} // namespace

bool Pumpkins::glows_at(float p_time_of_day) {
	// Both bounds are strict and the glow runs on across midnight: 0.80 and 0.10 glow, 0.24 and
	// 0.50 do not.
	return p_time_of_day < 0.24f || p_time_of_day > 0.77f;
}

void Pumpkins::_build() {
	const Ref<Shader> toon = load_toon_shader();
	snap_to_ground(this, Lookup::FROM_ROOT);

	for (int k = 0; k < PUMPKIN_COUNT; k++) {
		const float s = PUMPKINS[k].size;
		Node3D *pumpkin = memnew(Node3D);
		pumpkin->set_name(String("Pumpkin") + String::num_int64(k));
		pumpkin->set_position(PUMPKINS[k].position);
		add_child(pumpkin);
		pumpkins[k] = pumpkin;

		// The size is baked into the vertices and the colour sits on the mesh surface, so each
		// pumpkin needs a mesh of its own.
		const Ref<ArrayMesh> body = make_body(s);
		body->surface_set_material(0, make_toon_material(toon, PUMPKINS[k].colour, 0.25f));
		MeshInstance3D *shell = memnew(MeshInstance3D);
		shell->set_mesh(body);
		pumpkin->add_child(shell);

		add_toon_mesh(pumpkin, make_cylinder_mesh(0.1f * s, 0.14f * s, 0.35f * s, 6, 1), toon, Color(0.34f, 0.46f, 0.20f), Vector3(0, 1.15f * s, 0), Vector3(0, 0, 0.18f), Vector3(1, 1, 1), 0.2f);
		MeshInstance3D *cap = add_toon_mesh(pumpkin, make_box_mesh(Vector3(1.5f * s, 0.035f, 1.5f * s)), toon, Color(0.92f, 0.96f, 1.0f), Vector3(0, 0.98f * s, 0), Vector3(), Vector3(1, 1, 1), 0.2f);
		cap->set_visible(false);
		cap->set_cast_shadows_setting(GeometryInstance3D::SHADOW_CASTING_SETTING_OFF);
		snow_caps[k] = cap;
	}

	// The carved face looks along +z; its glow sits just in front and covers it when lit.
	Node3D *carved = pumpkins[0];
	const Color dark(0.18f, 0.10f, 0.06f);
	// These numbers follow from size 0.34: the eyes sit at 0.72 of it in height and 0.96 in depth,
	// just past the body's front at 0.95. Resizing pumpkin 0 means moving the face and the glow
	// boxes too.
	add_toon_box(carved, toon, Vector3(0.09f, 0.06f, 0.02f), Vector3(-0.1f, 0.2448f, 0.3264f), dark, Vector3(0, 0, 0.5f));
	add_toon_box(carved, toon, Vector3(0.09f, 0.06f, 0.02f), Vector3(0.1f, 0.2448f, 0.3264f), dark, Vector3(0, 0, -0.5f));
	add_toon_box(carved, toon, Vector3(0.18f, 0.035f, 0.02f), Vector3(0, 0.1632f, 0.3298f), dark);
	Ref<StandardMaterial3D> glow;
	glow.instantiate();
	glow->set_shading_mode(BaseMaterial3D::SHADING_MODE_UNSHADED);
	glow->set_albedo(Color(1.0f, 0.72f, 0.28f, 1.0f));
	glow->set_flag(BaseMaterial3D::FLAG_DISABLE_FOG, true);
	const struct {
		Vector3 size;
		Vector3 position;
	} glows[GLOW_COUNT] = {
		{ Vector3(0.075f, 0.05f, 0.01f), Vector3(-0.1f, 0.2448f, 0.3349f) },
		{ Vector3(0.075f, 0.05f, 0.01f), Vector3(0.1f, 0.2448f, 0.3349f) },
		{ Vector3(0.16f, 0.03f, 0.01f), Vector3(0, 0.1632f, 0.3383f) },
	};
	for (int i = 0; i < GLOW_COUNT; i++) {
		MeshInstance3D *box = add_material_mesh(carved, make_box_mesh(glows[i].size), glow, glows[i].position);
		box->set_visible(false);
		box->set_cast_shadows_setting(GeometryInstance3D::SHADOW_CASTING_SETTING_OFF);
		glow_boxes[i] = box;
	}

	const Ref<SphereMesh> drop = make_sphere_mesh(0.012f, 0.024f, 4, 2);
	drop->set_material(make_fade_material(Color(0.82f, 0.93f, 1.0f, 0.85f)));
	for (int j = 0; j < DEW_COUNT; j++) {
		const float fj = static_cast<float>(j);
		MeshInstance3D *bead = memnew(MeshInstance3D);
		bead->set_mesh(drop);
		bead->set_position(Vector3(0.18f * std::cos(1.3f * fj), 0.3f + 0.04f * static_cast<float>(j % 3), 0.18f * std::sin(1.3f * fj)));
		bead->set_visible(false);
		bead->set_cast_shadows_setting(GeometryInstance3D::SHADOW_CASTING_SETTING_OFF);
		// Five beads go round four pumpkins, so beads 0 and 4 both land on the carved one.
		pumpkins[j % PUMPKIN_COUNT]->add_child(bead);
		dew_drops[j] = bead;
	}

	const Ref<SphereMesh> leaf = make_sphere_mesh(1.0f, 2.0f, 6, 3);
	leaf->set_material(make_toon_material(toon, Color(0.30f, 0.46f, 0.18f), 0.2f));
	Ref<MultiMesh> vine;
	vine.instantiate();
	// Godot accepts a new transform format only while the instance count is 0, so this has to come
	// before set_instance_count.
	vine->set_transform_format(MultiMesh::TRANSFORM_3D);
	vine->set_mesh(leaf);
	vine->set_instance_count(LEAF_COUNT);
	const Basis flat = Basis::from_scale(Vector3(0.132f, 0.0154f, 0.088f));
	for (int i = 0; i < LEAF_COUNT; i++) {
		const float a = 0.9f * static_cast<float>(i);
		vine->set_instance_transform(i, Transform3D(flat, Vector3(0.85f * std::cos(a), 0.04f, 0.85f * std::sin(a))));
	}
	MultiMeshInstance3D *leaves = memnew(MultiMeshInstance3D);
	leaves->set_name("VineLeaves");
	leaves->set_multimesh(vine);
	add_child(leaves);
}

void Pumpkins::advance(float p_dt) {
	const SkyCycle *weather = keep_neighbour(sky, this, "SkyCycle", Lookup::FROM_ROOT);
	// Without a sky the target stays 0 and the dew dries off, while glow_on and snow_covered keep
	// their last values.
	float target = 0.0f;
	if (weather) {
		// Rain thins the dew: rain 0.3 leaves 0.7, which with a bell of 0.8 makes a target of
		// 0.56. Rain of 1 or more leaves 0.
		const float dry = weather->rain_amount < 1.0f ? 1.0f - weather->rain_amount : 0.0f;
		target = std::min(1.0f, std::min(1.0f, dry) * morning_dew_bell(weather->time_of_day));
		glow_on = glows_at(weather->time_of_day);
		snow_covered = weather->snow_amount > 0.45f;
	}
	dew = ease_toward(dew, target, 0.5f, p_dt);
	dew_drops_shown = show_dew_drops(dew_drops, DEW_COUNT, dew);
	// advance is public and these arrays hold null until _build has run, hence the checks.
	for (MeshInstance3D *box : glow_boxes) {
		if (box) {
			box->set_visible(glow_on);
		}
	}
	for (MeshInstance3D *cap : snow_caps) {
		if (cap) {
			cap->set_visible(snow_covered);
		}
	}
}

void Pumpkins::_bind_methods() {
	ClassDB::bind_method(D_METHOD("get_pumpkin_count"), &Pumpkins::get_pumpkin_count);
	ClassDB::bind_method(D_METHOD("get_dew_visible"), &Pumpkins::get_dew_visible);
	ClassDB::bind_method(D_METHOD("get_glow_on"), &Pumpkins::get_glow_on);
	ClassDB::bind_method(D_METHOD("get_snow_covered"), &Pumpkins::get_snow_covered);
}

void Pumpkins::_notification(int p_what) {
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
