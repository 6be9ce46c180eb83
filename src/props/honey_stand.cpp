/*
 * Builds a small honey table on the terrain and animates a tipping jar and two circling bees. An
 * interaction counts a taste, sets the jar's tilt and shows a hint; the frame step then eases that
 * tilt back to zero. The same step reads the weather and hour from SkyCycle to decide whether the
 * bees are out. Parts that the build has not made are skipped, so the frame step can run without
 * them.
 */
#include "props/honey_stand.h"

#include "kit/easing.h"
#include "kit/editor.h"
#include "kit/lookup.h"
#include "kit/mesh.h"
#include "world/sky_cycle.h"
#include "world/terrain_builder.h"
#include "world/terrain_placement.h"

#include <cmath>

namespace godot {

namespace {

const Color TABLE_WOOD(0.56f, 0.41f, 0.25f);
const Color HONEY_STAND_LEG_WOOD(0.46f, 0.33f, 0.2f);

} // namespace

void HoneyStand::_bind_methods() {
	bind_interactable_operations<HoneyStand>();
	ClassDB::bind_method(D_METHOD("get_tastes"), &HoneyStand::get_tastes);
	ClassDB::bind_method(D_METHOD("get_bees_visible"), &HoneyStand::get_bees_visible);
}

String HoneyStand::get_prompt() const {
	return String::utf8("按 E 尝一口蜂蜜");
}

Vector3 HoneyStand::get_interact_pos() const {
	return get_global_position() + Vector3(0, 0.85f, 0);
}

// The first bee answers for both, because process_frame gives them the same visibility.
bool HoneyStand::get_bees_visible() const {
	return bees[0] && bees[0]->is_visible();
}

void HoneyStand::_notification(int p_what) {
	switch (p_what) {
		case NOTIFICATION_READY: {
			if (in_editor()) {
				return;
			}
			add_to_group("interactables");
			build();
			set_process(true);
		} break;
		case NOTIFICATION_PROCESS: {
			process_frame(static_cast<float>(get_process_delta_time()));
		} break;
		default:
			break;
	}
}

void HoneyStand::build() {
	const Ref<Shader> shader = load_toon_shader();
	snap_to_terrain(this, find_from_root<TerrainBuilder>(this, "Terrain"), 0.0f);
	set_rotation(Vector3(0, 0.9f, 0));

	add_toon_box(this, shader, Vector3(0.96f, 0.05f, 0.52f), Vector3(0, 0.7f, 0), TABLE_WOOD);
	// Each leg is 0.68 high and centred at 0.35, so it ends at 0.69, inside the table top that
	// spans 0.675 to 0.725.
	const Vector3 legs[4] = { Vector3(-0.4f, 0.35f, -0.2f), Vector3(0.4f, 0.35f, -0.2f), Vector3(-0.4f, 0.35f, 0.2f), Vector3(0.4f, 0.35f, 0.2f) };
	for (const Vector3 &leg : legs) {
		add_toon_box(this, shader, Vector3(0.05f, 0.68f, 0.05f), leg, HONEY_STAND_LEG_WOOD);
	}
	add_toon_box(this, shader, Vector3(0.86f, 0.03f, 0.04f), Vector3(0, 0.3f, 0), HONEY_STAND_LEG_WOOD);

	Ref<StandardMaterial3D> honey;
	honey.instantiate();
	honey->set_albedo(Color(0.86f, 0.55f, 0.14f, 0.88f));
	honey->set_roughness(0.15f);
	honey->set_transparency(BaseMaterial3D::TRANSPARENCY_ALPHA);
	// The holder's origin is at the jar's base and the glass is raised by half its height, so
	// turning the holder tips the jar about its foot. Only the middle holder is kept for that.
	for (int i = 0; i < 3; i++) {
		Node3D *holder = memnew(Node3D);
		holder->set_position(Vector3(-0.28f + 0.28f * static_cast<float>(i), 0.735f, 0));
		add_child(holder);
		if (i == 1) {
			jar = holder;
		}
		add_material_mesh(holder, make_cylinder_mesh(0.075f, 0.068f, 0.16f, 10, 1), honey, Vector3(0, 0.08f, 0));
		add_toon_box(holder, shader, Vector3(0.13f, 0.02f, 0.13f), Vector3(0, 0.165f, 0), Color(0.62f, 0.45f, 0.26f));
	}

	add_toon_box(this, shader, Vector3(0.018f, 0.24f, 0.018f), Vector3(0, 0.9f, 0), Color(0.66f, 0.5f, 0.3f), Vector3(0, 0, 0.35f));
	add_toon_box(this, shader, Vector3(0.045f, 0.015f, 0.05f), Vector3(0.075f, 0.795f, 0), Color(0.7f, 0.54f, 0.32f), Vector3(0, 0, 0.35f));
	add_toon_box(this, shader, Vector3(0.24f, 0.1f, 0.18f), Vector3(0.3f, 0.775f, 0.14f), Color(0.88f, 0.66f, 0.2f));
	for (int c = 0; c < 3; c++) {
		for (int r = 0; r < 2; r++) {
			// The comb's top is at 0.825, so these 0.02 thick cells centred at 0.832 sink in
			// slightly and stand proud of it.
			add_toon_box(this, shader, Vector3(0.055f, 0.02f, 0.055f), Vector3(0.23f + 0.065f * static_cast<float>(c), 0.832f, 0.09f + 0.07f * static_cast<float>(r)), Color(0.74f, 0.52f, 0.12f));
		}
	}

	for (int i = 0; i < 2; i++) {
		Node3D *bee = memnew(Node3D);
		bee->set_name(String("Bee") + String::num_int64(i));
		bee->set_visible(false);
		add_child(bee);
		bees[i] = bee;
		add_toon_sphere(bee, shader, Vector3(), Color(0.92f, 0.76f, 0.22f), 0.018f)->set_cast_shadows_setting(GeometryInstance3D::SHADOW_CASTING_SETTING_OFF);
		add_toon_sphere(bee, shader, Vector3(0, -0.012f, 0), Color(0.16f, 0.14f, 0.1f), 0.011f)->set_cast_shadows_setting(GeometryInstance3D::SHADOW_CASTING_SETTING_OFF);
	}
}

void HoneyStand::process_frame(float p_delta) {
	time += p_delta;
	SkyCycle *cycle = keep_neighbour(sky, this, "SkyCycle", Lookup::FROM_ROOT);
	if (jar) {
		tilt = ease_toward(tilt, 0.0f, 1.4f, p_delta);
		// A negative turn about z leans the jar's top towards positive x.
		jar->set_rotation(Vector3(0, 0, -tilt));
	}
	// All limits are strict: little snow, no more than light rain, and a time of day between 0.3
	// and 0.7. With no SkyCycle found, the bees stay hidden.
	const bool out = cycle && cycle->snow_amount < 0.1f && cycle->rain_amount < 0.4f && cycle->time_of_day > 0.3f && cycle->time_of_day < 0.7f;
	for (int i = 0; i < 2; i++) {
		Node3D *bee = bees[i];
		if (!bee) {
			continue;
		}
		bee->set_visible(out);
		if (out) {
			const float fi = static_cast<float>(i);
			// The bees circle at 1.8 and 2.3 radians per second from different starting angles.
			// The path is an ellipse of 0.14 by 0.12, bobbing between heights 0.87 and 0.99.
			const float a = (1.8f + 0.5f * fi) * time + 2.2f * fi;
			bee->set_position(Vector3(0.18f + 0.14f * std::cos(a), 0.93f + 0.06f * std::sin(2.4f * a), 0.02f + 0.12f * std::sin(a)));
		}
	}
}

void HoneyStand::interact(const Vector3 &p_player_pos) {
	(void)p_player_pos;
	tastes++;
	// Set rather than added, so repeated tastes restart the tip at 0.5 and cannot push the jar
	// further over.
	tilt = 0.5f;
	flash_hint(this, String::utf8("一勺蜂蜜 · 有野花、阳光和一点木头烟味"), 2.8f, Lookup::FROM_ROOT);
}

} // namespace godot
