/*
 * Builds a picnic scene on ready and then moves its napkins and butterflies every frame. Building
 * stores the moving nodes in member arrays, and advance poses them from the running time and the
 * weather read from SkyCycle. Positions are computed afresh from time instead of being added up,
 * so a hidden butterfly reappears where its path has got to by then.
 */
#include "props/picnic_spot.h"

#include "kit/editor.h"
#include "kit/lookup.h"
#include "kit/mesh.h"
#include "world/sky_cycle.h"
#include "world/terrain_placement.h"

#include <godot_cpp/classes/geometry_instance3d.hpp>
#include <godot_cpp/classes/plane_mesh.hpp>
#include <godot_cpp/classes/standard_material3d.hpp>
#include <godot_cpp/core/class_db.hpp>
#include <godot_cpp/core/math.hpp>

#include <algorithm>
#include <cmath>

namespace godot {

namespace {

// A PlaneMesh lies flat facing +y; this quarter turn about x stands it up, with its depth running
// along y.
constexpr float UPRIGHT = -static_cast<float>(Math_PI) / 2.0f;

Ref<PlaneMesh> make_sheet(float p_width, float p_depth, const Ref<Material> &p_material) {
	Ref<PlaneMesh> sheet;
	sheet.instantiate();
	sheet->set_size(Vector2(p_width, p_depth));
	sheet->set_material(p_material);
	return sheet;
}

MeshInstance3D *add_sheet(Node *p_parent, const Ref<PlaneMesh> &p_sheet, const Vector3 &p_position) {
	MeshInstance3D *instance = memnew(MeshInstance3D);
	instance->set_mesh(p_sheet);
	instance->set_position(p_position);
	instance->set_rotation(Vector3(UPRIGHT, 0, 0));
	instance->set_cast_shadows_setting(GeometryInstance3D::SHADOW_CASTING_SETTING_OFF);
	p_parent->add_child(instance);
	return instance;
}

} // namespace

void PicnicSpot::_build() {
	const Ref<Shader> toon = load_toon_shader();
	snap_to_ground(this, Lookup::FROM_ROOT);

	for (int i = 0; i < 4; i++) {
		for (int j = 0; j < 3; j++) {
			// Odd sums are cream and even ones red, so neighbours differ. Squares 0.4 wide at
			// steps of 0.4 meet edge to edge and make a 1.6 by 1.2 blanket centred on the node.
			const Color check = (i + j) % 2 == 1 ? Color(0.94f, 0.9f, 0.8f) : Color(0.74f, 0.26f, 0.22f);
			add_toon_box(this, toon, Vector3(0.4f, 0.018f, 0.4f), Vector3(0.4f * static_cast<float>(i) - 0.6f, 0.009f, 0.4f * static_cast<float>(j) - 0.4f), check);
		}
	}
	// The count ends at 17: these 12 squares, 3 more below and one per plate. Napkins and
	// butterflies add nothing to it.
	item_count = 12;

	for (int i = 0; i < NAPKIN_COUNT; i++) {
		Ref<StandardMaterial3D> cloth;
		cloth.instantiate();
		cloth->set_shading_mode(BaseMaterial3D::SHADING_MODE_PER_PIXEL);
		cloth->set_albedo(Color(0.95f, 0.93f, 0.86f, 1.0f));
		cloth->set_cull_mode(BaseMaterial3D::CULL_DISABLED);
		// An empty pivot carries the sheet, so advance can set the pivot's rotation outright
		// without wiping the sheet's own turn.
		Node3D *napkin = memnew(Node3D);
		napkin->set_name(String("Napkin") + String::num_int64(i));
		napkin->set_position(Vector3(1.68f * static_cast<float>(i) - 0.84f, 0.04f, 0.62f));
		add_child(napkin);
		napkins[i] = napkin;
		add_sheet(napkin, make_sheet(0.34f, 0.28f, cloth), Vector3(0, 0, 0.14f));
	}

	Node3D *basket = memnew(Node3D);
	basket->set_name("Basket");
	basket->set_position(Vector3(0.52f, 0, -0.18f));
	add_child(basket);
	add_toon_box(basket, toon, Vector3(0.42f, 0.24f, 0.3f), Vector3(0, 0.13f, 0), Color(0.66f, 0.48f, 0.26f));
	add_toon_box(basket, toon, Vector3(0.44f, 0.04f, 0.32f), Vector3(0, 0.26f, 0), Color(0.56f, 0.4f, 0.22f));
	add_toon_mesh(basket, make_torus_mesh(0.12f, 0.14f, 16, 4), toon, Color(0.58f, 0.4f, 0.22f), Vector3(0, 0.27f, 0), Vector3(), Vector3(1, 1, 1), 0.2f);
	add_toon_box(basket, toon, Vector3(0.34f, 0.04f, 0.24f), Vector3(0, 0.27f, 0), Color(0.9f, 0.86f, 0.74f));

	add_toon_box(this, toon, Vector3(0.24f, 0.08f, 0.13f), Vector3(0.2f, 0.07f, 0.34f), Color(0.78f, 0.56f, 0.3f));
	// Centre height less radius is 0.01 for both apples, under the blanket's top at 0.018, so no
	// gap shows.
	add_toon_sphere(this, toon, Vector3(-0.3f, 0.065f, 0.3f), Color(0.78f, 0.2f, 0.16f), 0.055f);
	add_toon_sphere(this, toon, Vector3(-0.14f, 0.06f, 0.42f), Color(0.82f, 0.24f, 0.18f), 0.05f);
	item_count += 3;

	for (int i = 0; i < 2; i++) {
		add_toon_mesh(this, make_cylinder_mesh(0.13f, 0.1f, 0.018f, 12, 1), toon, Color(0.94f, 0.93f, 0.88f), Vector3(0.84f * static_cast<float>(i) - 0.42f, 0.02f, 0.3f), Vector3(), Vector3(1, 1, 1), 0.2f);
		item_count += 1;
	}

	for (int i = 0; i < BUTTERFLY_COUNT; i++) {
		Node3D *butterfly = memnew(Node3D);
		butterfly->set_name(String("Butterfly") + String::num_int64(i));
		add_child(butterfly);
		butterflies[i] = butterfly;
		add_toon_box(butterfly, toon, Vector3(0.012f, 0.012f, 0.07f), Vector3(), Color(0.2f, 0.16f, 0.12f));
		for (int side = 0; side < 2; side++) {
			Ref<StandardMaterial3D> wing = make_fade_material(Color(0.95f, 0.62f, 0.24f, 0.9f));
			wing->set_cull_mode(BaseMaterial3D::CULL_DISABLED);
			wings[i][side] = add_sheet(butterfly, make_sheet(0.09f, 0.07f, wing), Vector3(side == 0 ? 0.045f : -0.045f, 0, 0));
		}
	}
}

void PicnicSpot::advance(float p_dt) {
	time += p_dt;
	if (const SkyCycle *weather = find_neighbour<SkyCycle>(this, "SkyCycle", Lookup::FROM_ROOT)) {
		// Rain 0 gives c = 0.2 and a swing of 0.07 radians; rain 1 gives 0.7 and 0.12. The limits
		// on c hold the result between 0.05 and 0.15.
		const float c = 0.5f * weather->rain_amount + 0.2f;
		breeze_amp = c < 0.0f ? 0.05f : 0.1f * std::min(c, 1.0f) + 0.05f;
		const float t = weather->time_of_day;
		const bool fine = t > 0.28f && t < 0.72f && weather->snow_amount < 0.2f && weather->rain_amount < 0.3f;
		butterflies_visible = fine ? BUTTERFLY_COUNT : 0;
	} else {
		// With no sky the butterflies fly and breeze_amp keeps its last value.
		butterflies_visible = BUTTERFLY_COUNT;
	}

	for (int i = 0; i < NAPKIN_COUNT; i++) {
		if (napkins[i]) {
			const float fi = static_cast<float>(i);
			// The unequal rates 2.1 and 1.7 keep the two tilts from moving in step, and i shifts
			// the second napkin's phase.
			napkins[i]->set_rotation(Vector3(breeze_amp * std::sin(2.1f * time + fi), 0, 0.6f * breeze_amp * std::sin(1.7f * time + 2.0f * fi)));
		}
	}
	for (int i = 0; i < BUTTERFLY_COUNT; i++) {
		if (!butterflies[i]) {
			continue;
		}
		const bool shown = i < butterflies_visible;
		butterflies[i]->set_visible(shown);
		if (!shown) {
			continue;
		}
		const float fi = static_cast<float>(i);
		// One lap takes about 7 seconds (6.283 / 0.9), and the second butterfly flies 2.6 radians
		// ahead, not quite half a lap.
		const float a = 0.9f * time + 2.6f * fi;
		butterflies[i]->set_position(Vector3(0.55f + 0.55f * std::cos(a), 0.55f + 0.12f * std::sin(2.0f * time + fi), 0.35f + 0.4f * std::sin(a)));
		// Yaw -a turns the body's long z axis along the path: at a = 0 the butterfly is at its
		// greatest x, moving toward +z, and needs no turn.
		butterflies[i]->set_rotation(Vector3(0, -a, 0));
		const float f = 0.9f * std::sin(12.0f * time + 1.2f * fi);
		if (wings[i][0]) {
			wings[i][0]->set_rotation(Vector3(0, f, 0));
		}
		if (wings[i][1]) {
			wings[i][1]->set_rotation(Vector3(0, -f, 0));
		}
	}
}

void PicnicSpot::_bind_methods() {
	ClassDB::bind_method(D_METHOD("get_butterflies_visible"), &PicnicSpot::get_butterflies_visible);
	ClassDB::bind_method(D_METHOD("get_item_count"), &PicnicSpot::get_item_count);
	ClassDB::bind_method(D_METHOD("get_breeze_amp"), &PicnicSpot::get_breeze_amp);
}

void PicnicSpot::_notification(int p_what) {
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
