/*
 * Builds a planted bed at ready and drives it from the weather each frame. The pure functions
 * flower_spot, open_target and dew_target give the layout and the goals; _build places nodes by
 * the first and stores the moving ones in member arrays, and advance eases open and dew toward the
 * other two. It then poses heads and bees from one clock and shows or hides dew, bees and snow.
 * The getters return the state advance left behind.
 */
#include "props/flower_bed.h"

#include "kit/easing.h"
#include "kit/editor.h"
#include "kit/lookup.h"
#include "kit/mesh.h"
#include "world/sky_cycle.h"
#include "world/terrain_placement.h"

#include <godot_cpp/classes/geometry_instance3d.hpp>
#include <godot_cpp/classes/multi_mesh.hpp>
#include <godot_cpp/classes/multi_mesh_instance3d.hpp>
#include <godot_cpp/core/class_db.hpp>
#include <godot_cpp/core/math.hpp>

#include <algorithm>
#include <cmath>

namespace godot {

namespace {

// Indexed by row, which is the flower index divided by four.
const Color ROW_COLOURS[3] = { Color(0.8f, 0.24f, 0.22f), Color(0.92f, 0.76f, 0.24f), Color(0.6f, 0.34f, 0.74f) };

// The cup of the head with three petals fanned around it, as one surface.
Ref<ArrayMesh> make_head_mesh() {
	std::vector<MeshPart> parts;
	parts.push_back({ make_cylinder_mesh(0.075f, 0.025f, 0.09f, 8, 1), Transform3D() });
	const Ref<BoxMesh> petal = make_box_mesh(Vector3(0.06f, 0.02f, 0.035f));
	for (int k = 0; k < 3; k++) {
		// About a third of a turn per petal: 0, 2.094 and 4.188 radians.
		const float a = 2.094f * static_cast<float>(k);
		parts.push_back({ petal, Transform3D(Basis::from_euler(Vector3(0.4f, a, 0)), Vector3(0.06f * std::cos(a), 0.03f, 0.06f * std::sin(a))) });
	}
	return merge_mesh_parts(parts);
}

} // namespace

// The remainder picks the column and the whole-number division the row, centred on the bed: index
// 6 is column 2, row 1, at x 0.2, z 0.
Vector3 FlowerBed::flower_spot(int p_index) {
	return Vector3(static_cast<float>(p_index % 4) * 0.4f - 0.6f, 0, static_cast<float>(p_index / 4) * 0.26f - 0.26f);
}

// Night, before 0.26 or after 0.74, cuts the result to 15 percent. Rain 0.5 gives 0.65 by day and
// 0.0975 at night, so the heads stay slightly open on a dry night.
float FlowerBed::open_target(float p_time, float p_rain) {
	const float night = p_time < 0.26f || p_time > 0.74f ? 0.15f : 1.0f;
	return Math::clamp(1.0f - 0.7f * p_rain, 0.0f, 1.0f) * night;
}

// Rain scales the morning curve down: 0.25 leaves three quarters of it and 1 leaves none. The
// outer limit keeps the result at 1 or less.
float FlowerBed::dew_target(float p_time, float p_rain) {
	return std::min(1.0f, std::min(1.0f, 1.0f - p_rain) * morning_dew_bell(p_time));
}

void FlowerBed::_build() {
	const Ref<Shader> toon = load_toon_shader();
	snap_to_ground(this, Lookup::FROM_ROOT);

	const Color soil(0.3f, 0.22f, 0.14f);
	const Color wood(0.5f, 0.34f, 0.2f);
	add_toon_box(this, toon, Vector3(1.66f, 0.1f, 0.96f), Vector3(0, 0.05f, 0), soil);
	add_toon_box(this, toon, Vector3(1.76f, 0.1f, 0.08f), Vector3(0, 0.1f, -0.5f), wood);
	add_toon_box(this, toon, Vector3(1.76f, 0.1f, 0.08f), Vector3(0, 0.1f, 0.5f), wood);
	add_toon_box(this, toon, Vector3(0.08f, 0.1f, 0.96f), Vector3(-0.84f, 0.1f, 0), wood);
	add_toon_box(this, toon, Vector3(0.08f, 0.1f, 0.96f), Vector3(0.84f, 0.1f, 0), wood);

	const Ref<CylinderMesh> stem = make_cylinder_mesh(0.012f, 0.016f, 0.34f, 5, 1);
	stem->set_material(make_toon_material(toon, Color(0.28f, 0.46f, 0.2f), 0.2f));
	Ref<MultiMesh> stems;
	stems.instantiate();
	// The format has to be chosen while the instance count is still 0; MultiMesh refuses to change
	// it afterwards.
	stems->set_transform_format(MultiMesh::TRANSFORM_3D);
	stems->set_mesh(stem);
	stems->set_instance_count(FLOWER_COUNT);
	const Ref<SphereMesh> leaf = make_sphere_mesh(1.0f, 2.0f, 6, 3);
	leaf->set_material(make_toon_material(toon, Color(0.3f, 0.48f, 0.2f), 0.2f));
	Ref<MultiMesh> leaves;
	leaves.instantiate();
	leaves->set_transform_format(MultiMesh::TRANSFORM_3D);
	leaves->set_mesh(leaf);
	leaves->set_instance_count(2 * FLOWER_COUNT);

	// The leaf mesh is a sphere of radius 1, so these scales are the leaf's half-sizes: long in x
	// and nearly flat in y.
	const Basis leaf_basis = Basis::from_scale(Vector3(0.077f, 0.0126f, 0.035f));
	for (int c = 0; c < FLOWER_COUNT; c++) {
		const Vector3 spot = flower_spot(c);
		// A stem 0.34 tall centred at 0.27 reaches from the soil's top at 0.1 to 0.44, where the
		// head sits. Change these numbers together.
		stems->set_instance_transform(c, Transform3D(Basis(), spot + Vector3(0, 0.27f, 0)));
		// Each flower owns two neighbouring leaf slots, so flower 5 fills 10 and 11.
		leaves->set_instance_transform(2 * c, Transform3D(leaf_basis, spot + Vector3(-0.05f, 0.2f, 0)));
		leaves->set_instance_transform(2 * c + 1, Transform3D(leaf_basis, spot + Vector3(0.05f, 0.25f, 0)));

		// The head's origin is the stem's top, so scaling and tilting it in advance keeps it
		// attached there.
		Node3D *head = memnew(Node3D);
		head->set_name(String("FlowerHead") + String::num_int64(c));
		head->set_position(spot + Vector3(0, 0.44f, 0));
		add_child(head);
		heads[c] = head;
		const Ref<ArrayMesh> head_mesh = make_head_mesh();
		// The material is set on the mesh itself, so each head gets its own mesh; one shared mesh
		// would show the last row's colour on all twelve.
		head_mesh->surface_set_material(0, make_toon_material(toon, ROW_COLOURS[c / 4], 0.3f));
		MeshInstance3D *bloom = memnew(MeshInstance3D);
		bloom->set_mesh(head_mesh);
		head->add_child(bloom);
	}
	MultiMeshInstance3D *stem_node = memnew(MultiMeshInstance3D);
	stem_node->set_name("Stems");
	stem_node->set_multimesh(stems);
	add_child(stem_node);
	MultiMeshInstance3D *leaf_node = memnew(MultiMeshInstance3D);
	leaf_node->set_name("Leaves");
	leaf_node->set_multimesh(leaves);
	add_child(leaf_node);

	const Ref<SphereMesh> drop = make_sphere_mesh(0.011f, 0.022f, 4, 2);
	drop->set_material(make_fade_material(Color(0.82f, 0.93f, 1.0f, 0.85f)));
	for (int i = 0; i < DEW_COUNT; i++) {
		MeshInstance3D *bead = memnew(MeshInstance3D);
		bead->set_mesh(drop);
		// Beads sit on every second flower, 0 to 10, which holds only while twice DEW_COUNT is no
		// more than FLOWER_COUNT. They hang from the bed, so they do not sway or shrink with the
		// heads.
		bead->set_position(flower_spot(2 * i) + Vector3(0.05f, 0.48f, 0.04f));
		bead->set_visible(false);
		bead->set_cast_shadows_setting(GeometryInstance3D::SHADOW_CASTING_SETTING_OFF);
		add_child(bead);
		dew_drops[i] = bead;
	}

	for (int i = 0; i < BEE_COUNT; i++) {
		Node3D *bee = memnew(Node3D);
		bee->set_name(String("Bee") + String::num_int64(i));
		bee->set_visible(false);
		add_child(bee);
		bees[i] = bee;
		add_toon_box(bee, toon, Vector3(0.03f, 0.022f, 0.055f), Vector3(), Color(0.92f, 0.76f, 0.22f));
		for (int side = 0; side < 2; side++) {
			bee_wings[i][side] = add_material_mesh(bee, make_box_mesh(Vector3(0.045f, 0.01f, 0.028f)), make_toon_material(toon, Color(0.92f, 0.95f, 1.0f), 0.1f), Vector3(side == 0 ? -0.03f : 0.03f, 0.016f, 0));
		}
	}

	// Small enough to fit between the boards, with its top 0.015 above theirs.
	snow_cover = add_material_mesh(this, make_box_mesh(Vector3(1.58f, 0.03f, 0.88f)), make_toon_material(toon, Color(0.92f, 0.96f, 1.0f), 0.2f), Vector3(0, 0.15f, 0));
	snow_cover->set_visible(false);
	snow_cover->set_cast_shadows_setting(GeometryInstance3D::SHADOW_CASTING_SETTING_OFF);
}

void FlowerBed::advance(float p_dt) {
	time += p_dt;
	const SkyCycle *weather = keep_neighbour(sky, this, "SkyCycle", Lookup::FROM_ROOT);
	float t = 0.45f;
	float r = 0.0f;
	if (weather) {
		snow_covered = weather->snow_amount > 0.5f;
		t = weather->time_of_day;
		r = weather->rain_amount;
	}

	open = ease_toward(open, weather ? open_target(t, r) : 1.0f, 0.6f, p_dt);
	// Heads shrink to 0.35 at the least instead of vanishing; an opening of 0.15 gives a scale of
	// 0.4475.
	const float scale = 0.35f + 0.65f * open;
	for (int c = 0; c < FLOWER_COUNT; c++) {
		if (heads[c]) {
			const float fc = static_cast<float>(c);
			heads[c]->set_scale(Vector3(scale, scale, scale));
			// The flower index shifts each wave, so the heads do not nod in unison.
			heads[c]->set_rotation(Vector3(0.05f * std::sin(1.4f * time + fc), 0, 0.05f * std::sin(1.1f * time + 1.7f * fc)));
		}
	}

	dew = ease_toward(dew, dew_target(t, r), 0.5f, p_dt);
	dew_visible = show_dew_drops(dew_drops, DEW_COUNT, dew);

	// Bees keep shorter hours than the open heads, 0.29 to 0.7 against 0.26 to 0.74, and need rain
	// under 0.3 and no snow. Without a sky they are out all the time. The snow flag was refreshed
	// above, so it counts in the same frame.
	const bool out = !weather || (t > 0.29f && t < 0.7f && r < 0.3f && !snow_covered);
	bees_visible = out ? BEE_COUNT : 0;
	for (int i = 0; i < BEE_COUNT; i++) {
		if (!bees[i]) {
			continue;
		}
		// Set before the skip below, or bees already out would stay visible at dusk.
		bees[i]->set_visible(out);
		if (!out) {
			continue;
		}
		const float fi = static_cast<float>(i);
		// Position depends only on the clock, so a returning bee needs no saved state. The second
		// bee runs 2.1 radians ahead, on an ellipse of 0.55 by 0.35.
		const float a = 1.4f * time + 2.1f * fi;
		bees[i]->set_position(Vector3(0.55f * std::cos(a), 0.55f + 0.08f * std::sin(2.4f * time + fi), 0.35f * std::sin(a)));
		const float flap = 0.8f * std::sin(26.0f * time + fi);
		if (bee_wings[i][0]) {
			bee_wings[i][0]->set_rotation(Vector3(0, 0, flap));
		}
		// The opposite sign makes the two wings beat as mirror images.
		if (bee_wings[i][1]) {
			bee_wings[i][1]->set_rotation(Vector3(0, 0, -flap));
		}
	}

	if (snow_cover) {
		snow_cover->set_visible(snow_covered);
	}
}

void FlowerBed::_bind_methods() {
	ClassDB::bind_method(D_METHOD("get_flower_count"), &FlowerBed::get_flower_count);
	ClassDB::bind_method(D_METHOD("get_dew_visible"), &FlowerBed::get_dew_visible);
	ClassDB::bind_method(D_METHOD("get_bees_visible"), &FlowerBed::get_bees_visible);
	ClassDB::bind_method(D_METHOD("get_snow_covered"), &FlowerBed::get_snow_covered);
	ClassDB::bind_method(D_METHOD("get_open"), &FlowerBed::get_open);
}

void FlowerBed::_notification(int p_what) {
	switch (p_what) {
		case NOTIFICATION_READY: {
			if (in_editor()) {
				return;
			}
			// Filling the node arrays comes before processing is switched on; in the editor
			// neither happens.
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
