/*
 * Builds a jar on a stand and moves a handful of glowing motes inside it. READY creates the meshes
 * once; each PROCESS then places and sizes the motes from a running clock and shows them only
 * while the jar is sealed and it is night. A press just flips the sealed flag, and the next frame
 * turns that into visibility. In the editor nothing is built.
 */
#include "props/firefly_jar.h"

#include "kit/editor.h"
#include "kit/lookup.h"
#include "kit/mesh.h"
#include "world/sky_cycle.h"

#include <godot_cpp/classes/mesh_instance3d.hpp>
#include <godot_cpp/core/class_db.hpp>

#include <cmath>

namespace godot {

void FireflyJar::_bind_methods() {
	bind_interactable_operations<FireflyJar>();
	ClassDB::bind_method(D_METHOD("get_sealed"), &FireflyJar::get_sealed);
	ClassDB::bind_method(D_METHOD("get_night"), &FireflyJar::get_night);
	ClassDB::bind_method(D_METHOD("get_toggles"), &FireflyJar::get_toggles);
}

// Each mote circles once in about 9 seconds and bobs between 0.27 and 0.33. Steps of 1.3 radians
// spread five motes almost evenly around the circle. The orbit of 0.05 plus the mote's radius of
// 0.014 stays within the glass, whose narrower end has a radius of 0.075.
Vector3 FireflyJar::mote_position(int p_index, float p_clock) {
	const float i = static_cast<float>(p_index);
	const float a = 0.7f * p_clock + 1.3f * i;
	return Vector3(0.05f * std::cos(a), SWARM_HEIGHT + 0.03f * std::sin(1.7f * p_clock + i), 0.05f * std::sin(a));
}

// Swings between 0.4 and 1, so a mote shrinks but never disappears or turns inside out.
float FireflyJar::mote_scale(int p_index, float p_clock) {
	return 0.7f + 0.3f * std::sin(2.1f * p_clock + 1.7f * static_cast<float>(p_index));
}

String FireflyJar::get_prompt() const {
	return String::utf8(sealed ? "按 E 打开萤火虫罐" : "按 E 把萤火虫捉回来");
}

Vector3 FireflyJar::get_interact_pos() const {
	return get_global_position() + Vector3(0, 0.18f, 0);
}

void FireflyJar::_notification(int p_what) {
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

void FireflyJar::build() {
	const Ref<Shader> shader = load_toon_shader();
	add_toon_box(this, shader, Vector3(0.22f, 0.2f, 0.22f), Vector3(0, 0.1f, 0), Color(0.52f, 0.38f, 0.24f));

	Ref<StandardMaterial3D> glass;
	glass.instantiate();
	glass->set_albedo(Color(0.76f, 0.86f, 0.88f, 0.35f));
	glass->set_transparency(BaseMaterial3D::TRANSPARENCY_ALPHA);
	glass->set_roughness(0.1f);
	add_material_mesh(this, make_cylinder_mesh(0.085f, 0.075f, 0.2f, 10, 1), glass, Vector3(0, 0.3f, 0));

	add_toon_box(this, shader, Vector3(0.19f, 0.02f, 0.19f), Vector3(0, 0.41f, 0), Color(0.5f, 0.44f, 0.32f));

	Ref<StandardMaterial3D> glow = make_fade_material(Color(1.0f, 0.9f, 0.45f, 0.85f));
	glow->set_blend_mode(BaseMaterial3D::BLEND_MODE_ADD);
	const Ref<SphereMesh> mote = make_sphere_mesh(0.014f, 0.028f, 5, 3);
	mote->set_material(glow);
	for (int i = 0; i < MOTE_COUNT; i++) {
		MeshInstance3D *spark = memnew(MeshInstance3D);
		spark->set_mesh(mote);
		// Hidden until the first process_frame has read the time of day.
		spark->set_visible(false);
		spark->set_cast_shadows_setting(GeometryInstance3D::SHADOW_CASTING_SETTING_OFF);
		add_child(spark);
		// The scene tree owns the mote as a child; the array only borrows the pointer for the
		// per-frame update.
		motes[i] = spark;
	}
}

void FireflyJar::process_frame(float p_delta) {
	clock += p_delta;
	const SkyCycle *weather = keep_neighbour(sky, this, "SkyCycle", Lookup::FROM_ROOT);
	// Without a sky this is false, so the motes stay dark. Exactly 0.25 and 0.75 count as day.
	night = weather && (weather->time_of_day < 0.25f || weather->time_of_day > 0.75f);
	const bool glowing = sealed && night;
	for (int i = 0; i < MOTE_COUNT; i++) {
		if (!motes[i]) {
			continue;
		}
		motes[i]->set_visible(glowing);
		motes[i]->set_position(mote_position(i, clock));
		const float s = mote_scale(i, clock);
		motes[i]->set_scale(Vector3(s, s, s));
	}
}

void FireflyJar::interact(const Vector3 &p_player_pos) {
	(void)p_player_pos;
	// Flipped before the hint is chosen, so the text describes the new state, whereas get_prompt
	// offers the next action.
	sealed = !sealed;
	toggles++;
	flash_hint(this, String::utf8(sealed ? "把萤火虫收回罐里 · 光又聚在一起" : "打开盖子 · 几点萤火飘出来"), 2.6f, Lookup::FROM_ROOT);
}

} // namespace godot
