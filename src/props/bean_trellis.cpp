/*
 * Builds a row of bean teepees from instanced pieces and animates them together with a pair of
 * bees. On ready, _build places the node on the terrain, fills the multimeshes of each teepee and
 * then adds the bees, after which processing is switched on. Each frame advance adds to elapsed
 * and derives every sway and flight position from it, so no motion is accumulated step by step.
 * The sky decides only whether the bees show.
 */
#include "props/bean_trellis.h"

#include "kit/editor.h"
#include "kit/lookup.h"
#include "kit/mesh.h"
#include "world/sky_cycle.h"
#include "world/terrain_builder.h"
#include "world/terrain_placement.h"

#include <godot_cpp/classes/geometry_instance3d.hpp>
#include <godot_cpp/classes/multi_mesh.hpp>
#include <godot_cpp/classes/multi_mesh_instance3d.hpp>
#include <godot_cpp/core/class_db.hpp>
#include <godot_cpp/variant/transform3d.hpp>

#include <cmath>

namespace godot {

namespace {

// The pole feet stand on a circle of this radius around the teepee's centre, and the poles meet at
// the apex height above it.
constexpr float POLE_SPREAD = 0.3f;
constexpr float APEX_HEIGHT = 1.34f;

// The five kinds of piece, with their shared mesh and material.
struct PartKind {
	const char *name;
	// Instances on one pole; a teepee's multimesh holds POLES times as many.
	int per_pole;
	Ref<PrimitiveMesh> mesh;
	Ref<ShaderMaterial> material;
};

// A unit-high piece stretched from p_from to p_to. scaled() multiplies the basis rows, as the engine's
// does, so the stretch lies along the parent's y rather than along the piece.
Transform3D segment_transform(const Vector3 &p_from, const Vector3 &p_to) {
	const Basis basis = segment_basis(p_from, p_to).scaled(Vector3(1, (p_to - p_from).length(), 1));
	// The meshes are centred on their own origin, so the piece is placed at the midpoint of its
	// two ends.
	return Transform3D(basis, (p_from + p_to) * 0.5f);
}

Vector3 ring_offset(float p_radius, float p_angle) {
	return Vector3(p_radius * std::cos(p_angle), 0, p_radius * std::sin(p_angle));
}

} // namespace

void BeanTrellis::_build() {
	const Ref<Shader> toon = load_toon_shader();
	snap_to_terrain(this, find_from_root<TerrainBuilder>(this, "Terrain"), 0.0f);
	// This replaces whatever rotation the scene gave the node.
	set_rotation(Vector3(0, 0.35f, 0));

	// The row order is fixed: the loops below address these kinds by the numbers 0 to 4, so a row
	// that moves needs its number changed there too.
	PartKind kinds[] = {
		{ "Poles", 1, make_cylinder_mesh(0.016f, 0.02f, 1.0f, 6, 1), make_toon_material(toon, Color(0.66f, 0.54f, 0.32f), 0.2f) },
		{ "Vines", VINES_PER_POLE, make_cylinder_mesh(0.008f, 0.011f, 1.0f, 5, 1), make_toon_material(toon, Color(0.30f, 0.48f, 0.22f), 0.25f) },
		{ "Leaves", LEAVES_PER_POLE, make_sphere_mesh(0.055f, 0.11f, 6, 3), make_toon_material(toon, Color(0.36f, 0.56f, 0.24f), 0.25f) },
		{ "Beans", BEANS_PER_POLE, make_box_mesh(Vector3(0.018f, 0.09f, 0.018f)), make_toon_material(toon, Color(0.52f, 0.66f, 0.30f), 0.25f) },
		{ "Flowers", FLOWERS_PER_POLE, make_sphere_mesh(0.026f, 0.045f, 6, 3), make_toon_material(toon, Color(0.94f, 0.93f, 0.86f), 0.3f) },
	};
	constexpr int KIND_COUNT = sizeof(kinds) / sizeof(kinds[0]);

	for (int i = 0; i < TEEPEE_COUNT; i++) {
		Node3D *teepee = memnew(Node3D);
		teepee->set_name(String("Teepee") + String::num_int64(i));
		// The teepees stand at x -0.85, 0 and 0.85, which centres the row on the node.
		teepee->set_position(Vector3(0.85f * static_cast<float>(i) - 0.85f, 0, 0));
		add_child(teepee);
		teepees[i] = teepee;

		Ref<MultiMesh> multimeshes[KIND_COUNT];
		for (int kind = 0; kind < KIND_COUNT; kind++) {
			multimeshes[kind].instantiate();
			// The engine refuses a change of transform format once instances exist, so this has to
			// come before set_instance_count.
			multimeshes[kind]->set_transform_format(MultiMesh::TRANSFORM_3D);
			multimeshes[kind]->set_mesh(kinds[kind].mesh);
			multimeshes[kind]->set_instance_count(POLES * kinds[kind].per_pole);
		}
		const Vector3 apex(0, APEX_HEIGHT, 0);
		for (int c = 0; c < POLES; c++) {
			// The poles are 120° apart, and each teepee is turned about 12° further than the one
			// before so that the three do not look identical.
			const float theta = static_cast<float>(c) * 2.0944f + 0.21f * static_cast<float>(i);
			const Vector3 base = ring_offset(POLE_SPREAD, theta);
			// A point on the pole's centre line, with 0 at the foot and 1 at the apex; 0.5 lies
			// 0.67 above the ground.
			const auto pole_point = [&](float p_u) { return base + (apex - base) * p_u; };

			multimeshes[0]->set_instance_transform(c, segment_transform(base, apex));
			// Each vine covers 0.34 of the pole but starts only 0.24 above the last, at 0.12, 0.36
			// and 0.60, so neighbours overlap by 0.10 and read as one climbing stem. The 1.1
			// radians between its ends make it wind around the pole.
			for (int k = 0; k < VINES_PER_POLE; k++) {
				const float low = 0.24f * static_cast<float>(k) + 0.12f;
				const float high = low + 0.34f;
				const float a = 0.45f * low + 0.6f;
				// Slots are grouped by pole: pole 2 with k 1 fills slot 7 of 9. The other kinds
				// use the same scheme, which gives every instance its own transform.
				multimeshes[1]->set_instance_transform(VINES_PER_POLE * c + k, segment_transform(pole_point(low) + ring_offset(0.05f, a), pole_point(high) + ring_offset(0.06f, a + 1.1f)));
			}
			for (int j = 0; j < LEAVES_PER_POLE; j++) {
				// The leaves fill the lower half of the pole, from 0.12 to 0.495.
				const float u = 0.075f * static_cast<float>(j) + 0.12f;
				const Basis basis = Basis(Vector3(0, 1, 0), theta + 1.4f * static_cast<float>(j)).scaled(Vector3(1, 0.55f, 0.45f));
				multimeshes[2]->set_instance_transform(LEAVES_PER_POLE * c + j, Transform3D(basis, pole_point(u) + ring_offset(0.07f, 2.0f * theta + static_cast<float>(j))));
			}
			for (int k = 0; k < BEANS_PER_POLE; k++) {
				// Beans hang at 0.34, 0.50 and 0.66 of the pole, just below the flowers at 0.68
				// and 0.84.
				const float at = 0.16f * static_cast<float>(k) + 0.34f;
				const Basis basis = Basis(Vector3(1, 0, 0), 0.25f).scaled(Vector3(1.4f, 1.3f, 1.4f));
				multimeshes[3]->set_instance_transform(BEANS_PER_POLE * c + k, Transform3D(basis, pole_point(at) + ring_offset(0.05f, theta + 1.2f)));
			}
			for (int f = 0; f < FLOWERS_PER_POLE; f++) {
				const float at = 0.16f * static_cast<float>(f) + 0.68f;
				const Basis basis = Basis().scaled(Vector3(0.7f, 0.7f, 0.7f));
				multimeshes[4]->set_instance_transform(FLOWERS_PER_POLE * c + f, Transform3D(basis, pole_point(at) + ring_offset(0.05f, theta + 2.2f + static_cast<float>(f))));
			}
		}
		for (int kind = 0; kind < KIND_COUNT; kind++) {
			MultiMeshInstance3D *instance = memnew(MultiMeshInstance3D);
			instance->set_name(kinds[kind].name);
			instance->set_multimesh(multimeshes[kind]);
			instance->set_material_override(kinds[kind].material);
			// All pieces hang under the teepee node, so advance sways a whole teepee by turning
			// that one node.
			teepee->add_child(instance);
		}
	}
	_build_bees(toon);
}

void BeanTrellis::_build_bees(const Ref<Shader> &p_toon) {
	for (int k = 0; k < BEE_COUNT; k++) {
		Node3D *bee = memnew(Node3D);
		bee->set_name(String("Bee") + String::num_int64(k));
		// Bees stay hidden until the first advance has looked at the sky. They are children of the
		// trellis rather than of a teepee, so the sway does not carry them.
		bee->set_visible(false);
		add_child(bee);
		bees[k] = bee;
		MeshInstance3D *body = add_toon_mesh(bee, make_sphere_mesh(0.018f, 0.036f, 16, 8), p_toon, Color(0.92f, 0.76f, 0.22f), Vector3());
		MeshInstance3D *tip = add_toon_mesh(bee, make_sphere_mesh(0.012f, 0.024f, 16, 8), p_toon, Color(0.18f, 0.15f, 0.10f), Vector3(0, -0.012f, 0));
		body->set_cast_shadows_setting(GeometryInstance3D::SHADOW_CASTING_SETTING_OFF);
		tip->set_cast_shadows_setting(GeometryInstance3D::SHADOW_CASTING_SETTING_OFF);
	}
}

// Without a sky there are no bees. Light weather is still allowed: rain 0.3 and snow 0.05 at time
// 0.5 gives true, while rain 0.4 gives false, as do the times 0.3 and 0.7 themselves.
bool BeanTrellis::bees_fly(const SkyCycle *p_sky) {
	return p_sky && p_sky->snow_amount < 0.1f && p_sky->rain_amount < 0.4f && p_sky->time_of_day > 0.3f && p_sky->time_of_day < 0.7f;
}

void BeanTrellis::advance(float p_dt) {
	elapsed += p_dt;
	const SkyCycle *weather = keep_neighbour(sky, this, "SkyCycle", Lookup::FROM_ROOT);
	for (int i = 0; i < TEEPEE_COUNT; i++) {
		if (teepees[i]) {
			const float phase = static_cast<float>(i);
			// The two axes run at different speeds, so the tips wander instead of swinging along a
			// line. The phase of one radian per teepee keeps the three from moving in step.
			teepees[i]->set_rotation(Vector3(0.012f * std::sin(0.9f * elapsed + phase), 0, 0.016f * std::cos(1.1f * elapsed + phase)));
		}
	}
	const bool flying = bees_fly(weather);
	for (int k = 0; k < BEE_COUNT; k++) {
		// The slots are null until _build has run.
		if (!bees[k]) {
			continue;
		}
		bees[k]->set_visible(flying);
		if (flying) {
			// One lap takes about 4.2 seconds on an ellipse 0.75 by 0.42, between heights 1.03 and
			// 1.27. The second bee flies 2.6 radians ahead of the first, so they stay apart.
			const float angle = 1.5f * elapsed + 2.6f * static_cast<float>(k);
			bees[k]->set_position(Vector3(0.75f * std::cos(angle), 1.15f + 0.12f * std::sin(2.1f * angle), 0.42f * std::sin(angle)));
		}
	}
}

int BeanTrellis::get_teepee_count() const {
	return TEEPEE_COUNT;
}

bool BeanTrellis::get_bees_visible() const {
	// One bee answers for both because advance gives them the same visibility. is_visible reads
	// the bee's own flag, not that of its parents.
	return bees[0] && bees[0]->is_visible();
}

void BeanTrellis::_bind_methods() {
	ClassDB::bind_method(D_METHOD("get_teepee_count"), &BeanTrellis::get_teepee_count);
	ClassDB::bind_method(D_METHOD("get_bees_visible"), &BeanTrellis::get_bees_visible);
}

void BeanTrellis::_notification(int p_what) {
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
