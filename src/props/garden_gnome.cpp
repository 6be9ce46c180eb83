/*
 * Sets up a small figure that can be greeted and whose lamp follows the time of day. At ready it
 * joins the interactables group, builds its meshes and starts processing; each frame then sets
 * lamp_on from the sky and pulses the lamp. Greeting runs apart from that through interact, which
 * touches only the greeting count and the hint.
 */
#include "props/garden_gnome.h"

#include "kit/editor.h"
#include "kit/lookup.h"
#include "kit/mesh.h"
#include "world/sky_cycle.h"
#include "world/terrain_builder.h"
#include "world/terrain_placement.h"

#include <cmath>

namespace godot {

// The text is UTF-8, so it has to pass through String::utf8; a plain String would read the bytes
// as Latin-1.
const char *const GardenGnome::LINES[LINE_COUNT] = {
	"地精抬眼看了看你，胡子上还沾着露水。",
	"“今天的风不错。”他小声说。",
	"地精把灯笼往你这边挪了挪。",
	"“花圃那边，替我看一眼。”",
};

void GardenGnome::_bind_methods() {
	bind_interactable_operations<GardenGnome>();
	ClassDB::bind_method(D_METHOD("get_greets"), &GardenGnome::get_greets);
	ClassDB::bind_method(D_METHOD("get_lamp_on"), &GardenGnome::get_lamp_on);
}

String GardenGnome::get_prompt() const {
	return String::utf8("按 E 跟地精打个招呼");
}

// A point 0.35 above the origin, along the world's up axis.
Vector3 GardenGnome::get_interact_pos() const {
	return get_global_position() + Vector3(0, 0.35f, 0);
}

void GardenGnome::_notification(int p_what) {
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

void GardenGnome::build() {
	const Ref<Shader> shader = load_toon_shader();
	snap_to_terrain(this, find_from_root<TerrainBuilder>(this, "Terrain"), 0.0f);

	add_toon_box(this, shader, Vector3(0.2f, 0.08f, 0.28f), Vector3(0, 0.04f, 0.02f), Color(0.3f, 0.26f, 0.22f));
	add_toon_mesh(this, make_cylinder_mesh(0.1f, 0.16f, 0.32f, 9, 1), shader, Color(0.36f, 0.44f, 0.58f), Vector3(0, 0.24f, 0), Vector3(), Vector3(1, 1, 1), 0.2f);
	add_toon_sphere(this, shader, Vector3(0, 0.4f, 0.06f), Color(0.94f, 0.93f, 0.88f), 0.1f)->set_scale(Vector3(1, 1.15f, 0.7f));
	add_toon_sphere(this, shader, Vector3(0, 0.5f, 0.07f), Color(0.88f, 0.7f, 0.58f), 0.055f);
	add_toon_mesh(this, make_cylinder_mesh(0.01f, 0.12f, 0.3f, 9, 1), shader, Color(0.78f, 0.26f, 0.22f), Vector3(0, 0.66f, 0), Vector3(0, 0, 0.12f), Vector3(1, 1, 1), 0.2f);
	add_toon_box(this, shader, Vector3(0.03f, 0.18f, 0.03f), Vector3(0.2f, 0.3f, 0.1f), Color(0.36f, 0.3f, 0.24f), Vector3(0, 0, -0.5f));

	Ref<StandardMaterial3D> glow;
	glow.instantiate();
	// Unshaded and free of fog, so the lamp keeps its full colour in the dark.
	glow->set_shading_mode(BaseMaterial3D::SHADING_MODE_UNSHADED);
	glow->set_albedo(Color(1.0f, 0.78f, 0.36f));
	glow->set_flag(BaseMaterial3D::FLAG_DISABLE_FOG, true);
	lamp = add_material_mesh(this, make_sphere_mesh(0.045f, 0.09f, 6, 3), glow, Vector3(0.28f, 0.22f, 0.1f));
	lamp->set_visible(false);
	lamp->set_cast_shadows_setting(GeometryInstance3D::SHADOW_CASTING_SETTING_OFF);

	for (int i = 0; i < 3; i++) {
		// Steps of 2.1 radians, close to a third of a turn, on a circle of 0.3: the second
		// toadstool stands near x -0.15, z 0.26.
		const float a = 2.1f * static_cast<float>(i);
		const float x = 0.3f * std::cos(a);
		const float z = 0.3f * std::sin(a);
		add_toon_box(this, shader, Vector3(0.02f, 0.08f, 0.02f), Vector3(x, 0.04f, z), Color(0.9f, 0.86f, 0.72f));
		add_toon_sphere(this, shader, Vector3(x, 0.1f, z), Color(0.66f, 0.3f, 0.24f), 0.06f);
	}
}

void GardenGnome::process_frame(float p_delta) {
	time += p_delta;
	const SkyCycle *cycle = keep_neighbour(sky, this, "SkyCycle", Lookup::FROM_ROOT);
	// Without a sky the lamp stays off. Both limits are strict, so at exactly 0.26 or 0.74 it is
	// off too.
	lamp_on = cycle && (cycle->time_of_day < 0.26f || cycle->time_of_day > 0.74f);
	if (lamp) {
		lamp->set_visible(lamp_on);
		// Swings between 0.8 and 1 about every 1.26 seconds, so the lamp never grows past its
		// built size.
		const float pulse = 0.9f + 0.1f * std::sin(5.0f * time);
		lamp->set_scale(Vector3(pulse, pulse, pulse));
	}
}

void GardenGnome::interact(const Vector3 &p_player_pos) {
	(void)p_player_pos;
	// The count rises before it picks a line, so the first greeting shows LINES[1] and the fourth
	// wraps round to LINES[0].
	greets++;
	flash_hint(this, String::utf8(LINES[greets % LINE_COUNT]), 3.2f, Lookup::FROM_ROOT);
}

} // namespace godot
