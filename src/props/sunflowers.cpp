/*
 * Moves a flower patch and its bees by code alone, with the sky as its one outside input besides
 * frame time. advance reads time, rain and snow, picks target angles, eases the shared head_yaw
 * and head_pitch towards them and then poses the heads and bees, using clock for sway and flight.
 * _build runs once on ready, before processing is switched on; stems and leaves stay where it puts
 * them.
 */
#include "props/sunflowers.h"

#include "kit/editor.h"
#include "kit/lookup.h"
#include "kit/mesh.h"
#include "world/sky_cycle.h"
#include "world/terrain_placement.h"

#include <godot_cpp/core/class_db.hpp>

#include <algorithm>
#include <cmath>
#include <vector>

namespace godot {

namespace {

constexpr float SUNFLOWERS_HALF_PI = 1.57079632679f;
constexpr float PETAL_STEP = 0.5236f;
const Color WING_WHITE(0.92f, 0.95f, 1.0f);

} // namespace

void Sunflowers::advance(float p_delta) {
	clock += p_delta;
	const SkyCycle *known = keep_neighbour(sky, this, "SkyCycle", Lookup::FROM_ROOT);

	// Without a sky the patch behaves as in fair daytime: heads face straight ahead and the bees
	// fly.
	sun_up = true;
	float target_yaw = 0.0f;
	float target_pitch = 0.0f;
	if (known) {
		const float t = known->time_of_day;
		if (t > 0.25f && t < 0.75f) {
			// u runs from 0 to 1 between 0.25 and 0.75, taking the yaw from -1.15 to 1.15 and the
			// pitch from -0.1 to -0.3 at the middle and back. At 0.5 the yaw is 0.
			const float u = 2.0f * (t - 0.25f);
			target_yaw = 2.3f * u - 1.15f;
			target_pitch = -0.1f - 0.2f * std::sin(3.14159f * u);
		} else {
			target_yaw = NIGHT_YAW;
			target_pitch = NIGHT_PITCH;
			sun_up = false;
		}
	}
	// Covers a share of the gap each frame; the cap at 1 stops a long frame from overshooting the
	// target. At a delta of 0.1 s yaw closes 7% of it and pitch 5%.
	head_yaw += std::min(1.0f, 0.7f * p_delta) * (target_yaw - head_yaw);
	head_pitch += std::min(1.0f, 0.5f * p_delta) * (target_pitch - head_pitch);

	for (int i = 0; i < FLOWER_COUNT; i++) {
		if (heads[i]) {
			const float fi = static_cast<float>(i);
			heads[i]->set_rotation(Vector3(head_pitch, head_yaw + 0.05f * fi, 0.03f * std::sin(1.1f * clock + 1.3f * fi)));
		}
	}

	const bool shown = sun_up && (!known || (known->rain_amount < 0.3f && known->snow_amount < 0.2f));
	bees_visible = shown ? BEE_COUNT : 0;
	for (int b = 0; b < BEE_COUNT; b++) {
		Node3D *bee = bees[b];
		if (!bee) {
			continue;
		}
		bee->set_visible(shown);
		// Hidden bees need no posing: their places are worked out from clock, not step by step, so
		// they are right again on the first frame shown.
		if (!shown) {
			continue;
		}
		const float fb = static_cast<float>(b);
		const float around = 1.3f * clock + 2.2f * fb;
		bee->set_position(Vector3(1.2f * fb - 0.6f + 0.25f * std::cos(around), 1.3f + 0.08f * std::sin(2.0f * clock + fb), 0.1f + 0.2f * std::sin(around)));
		const float beat = 0.8f * std::sin(28.0f * clock + fb);
		if (bee_wings[b][0]) {
			bee_wings[b][0]->set_rotation(Vector3(0, 0, beat));
		}
		if (bee_wings[b][1]) {
			bee_wings[b][1]->set_rotation(Vector3(0, 0, -beat));
		}
	}
}

void Sunflowers::_build() {
	const Ref<Shader> toon = load_toon_shader();
	snap_to_ground(this, Lookup::FROM_ROOT);

	const Ref<CylinderMesh> stem = make_cylinder_mesh(0.02f, 0.03f, 1.3f, 6, 1);
	stem->set_material(make_toon_material(toon, Color(0.30f, 0.46f, 0.20f), 0.2f));
	const Ref<CylinderMesh> seed_disc = make_cylinder_mesh(0.17f, 0.17f, 0.055f, 14, 1);
	seed_disc->set_material(make_toon_material(toon, Color(0.34f, 0.22f, 0.10f), 0.2f));
	const Ref<BoxMesh> petal = make_box_mesh(Vector3(0.11f, 0.045f, 0.012f));
	// A sphere of radius 1, so the leaf scale below gives the half lengths directly.
	const Ref<SphereMesh> leaf = make_sphere_mesh(1.0f, 2.0f, 6, 3);
	leaf->set_material(make_toon_material(toon, Color(0.32f, 0.50f, 0.22f), 0.2f));
	const Ref<MultiMesh> stems = make_transform_multimesh(stem, FLOWER_COUNT);
	const Ref<MultiMesh> leaves = make_transform_multimesh(leaf, 3 * FLOWER_COUNT);

	for (int i = 0; i < FLOWER_COUNT; i++) {
		const float x = -1.5f + 0.6f * static_cast<float>(i);
		const float z = 0.25f * std::sin(2.1f * static_cast<float>(i));
		Node3D *flower = add_pivot(this, "Sunflower" + String::num_int64(i), Vector3(x, 0, z));
		// 0.65 is half the stem's 1.3 length, so its foot is at ground level. Stems and leaves are
		// placed in the patch's space, so moving a flower pivot would move the head alone.
		stems->set_instance_transform(i, Transform3D(Basis(), Vector3(x, 0.65f, z)));
		for (int w = 0; w < 3; w++) {
			const int n = 3 * i + w;
			// Scaled along the patch's axes after the turn: the leaf stays a flat ellipsoid lying along x.
			const Basis basis = Basis(Vector3(0, 1, 0), 1.1f * static_cast<float>(n)).scaled(Vector3(0.143f, 0.021f, 0.0715f));
			leaves->set_instance_transform(n, Transform3D(basis, Vector3(w == 1 ? x + 0.16f : x - 0.16f, 0.35f + 0.28f * static_cast<float>(w), z + 0.02f)));
		}

		Node3D *head = add_pivot(flower, "Head", Vector3(0, 1.32f, 0.02f));
		heads[i] = head;
		MeshInstance3D *disc = memnew(MeshInstance3D);
		disc->set_mesh(seed_disc);
		// A cylinder's flat faces point along y; the quarter turn makes them face along z, the way
		// the head looks.
		disc->set_rotation(Vector3(SUNFLOWERS_HALF_PI, 0, 0));
		head->add_child(disc);

		std::vector<MeshPart> petals;
		for (int k = 0; k < PETAL_COUNT; k++) {
			// PETAL_STEP is about 30 degrees, so twelve steps close the ring.
			const float a = static_cast<float>(k) * PETAL_STEP;
			petals.push_back({ petal, Transform3D(Basis(Vector3(0, 0, 1), a), Vector3(0.22f * std::cos(a), 0.22f * std::sin(a), 0)) });
		}
		// Merging the petals gives one mesh and one node per flower head; the material goes on the
		// merged surface, as the petal box is given none.
		const Ref<ArrayMesh> ring = merge_mesh_parts(petals);
		ring->surface_set_material(0, make_toon_material(toon, Color(0.95f, 0.76f, 0.18f), 0.25f));
		MeshInstance3D *ring_node = memnew(MeshInstance3D);
		ring_node->set_mesh(ring);
		head->add_child(ring_node);
	}
	add_multimesh_node(this, "Stems", stems);
	add_multimesh_node(this, "Leaves", leaves);

	for (int b = 0; b < BEE_COUNT; b++) {
		Node3D *bee = add_pivot(this, "Bee" + String::num_int64(b), Vector3());
		bee->set_visible(false);
		bees[b] = bee;
		add_toon_box(bee, toon, Vector3(0.03f, 0.022f, 0.055f), Vector3(), Color(0.92f, 0.76f, 0.22f));
		add_toon_box(bee, toon, Vector3(0.032f, 0.024f, 0.01f), Vector3(0, 0, 0.008f), Color(0.16f, 0.13f, 0.10f));
		for (int side = 0; side < 2; side++) {
			const Vector3 at(side == 0 ? -0.03f : 0.03f, 0.016f, 0);
			// Side 0 is at -x and side 1 at +x; advance turns them by opposite angles so they flap
			// as a pair.
			bee_wings[b][side] = add_toon_mesh(bee, make_box_mesh(Vector3(0.045f, 0.01f, 0.028f)), toon, WING_WHITE, at, Vector3(), Vector3(1, 1, 1), 0.1f);
		}
	}
}

void Sunflowers::_bind_methods() {
	ClassDB::bind_method(D_METHOD("get_flower_count"), &Sunflowers::get_flower_count);
	ClassDB::bind_method(D_METHOD("get_bees_visible"), &Sunflowers::get_bees_visible);
	ClassDB::bind_method(D_METHOD("get_sun_up"), &Sunflowers::get_sun_up);
	ClassDB::bind_method(D_METHOD("get_head_yaw"), &Sunflowers::get_head_yaw);
	ClassDB::bind_method(D_METHOD("get_head_pitch"), &Sunflowers::get_head_pitch);
}

void Sunflowers::_notification(int p_what) {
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
