/*
 * Copies the sky's time into dial_time each frame and turns, stretches or hides the shadow strip
 * from it. interact formats that same stored value, so the text and the strip agree on the hour.
 * Without a sky the last time is kept. build makes the nodes once, on ready, and process_frame
 * tests them before use.
 */
#include "props/sundial.h"

#include "kit/editor.h"
#include "kit/lookup.h"
#include "kit/mesh.h"
#include "world/sky_cycle.h"
#include "world/terrain_placement.h"

#include <godot_cpp/classes/multi_mesh.hpp>
#include <godot_cpp/classes/multi_mesh_instance3d.hpp>

#include <cmath>
#include <cstdio>

namespace godot {

void Sundial::_bind_methods() {
	bind_interactable_operations<Sundial>();
	ClassDB::bind_method(D_METHOD("get_hour"), &Sundial::get_hour);
	ClassDB::bind_method(D_METHOD("is_daytime"), &Sundial::is_daytime);
	ClassDB::bind_method(D_METHOD("get_reads"), &Sundial::get_reads);
}

String Sundial::get_prompt() const {
	return String::utf8("按 E 看看日晷");
}

Vector3 Sundial::get_interact_pos() const {
	return get_global_position() + Vector3(0, 0.85f, 0);
}

String Sundial::reading_text(float p_time) {
	// Same limits as is_daytime, written as a negation so that NaN also gets the night text.
	if (!(p_time > 0.24f && p_time < 0.76f)) {
		return String::utf8("天黑了 · 日晷只剩一圈石头的凉意");
	}
	// Minutes are cut, not rounded, so they stay below 60: 0.40625 gives 9.75 hours, shown as
	// 09:45.
	const float hours = 24.0f * p_time;
	const int h = static_cast<int>(hours);
	const int m = static_cast<int>((hours - static_cast<float>(h)) * 60.0f);
	char clock[16];
	std::snprintf(clock, sizeof(clock), "%02d:%02d", h, m);
	return String::utf8("晷影指在 ") + String(clock) + String::utf8(" · 云影挪得很慢");
}

void Sundial::_notification(int p_what) {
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
			process_frame();
		} break;
		default:
			break;
	}
}

void Sundial::build() {
	const Ref<Shader> shader = load_toon_shader();
	snap_to_ground(this, Lookup::FROM_ROOT);

	add_toon_mesh(this, make_cylinder_mesh(0.32f, 0.38f, 0.12f, 10, 1), shader, Color(0.56f, 0.55f, 0.50f), Vector3(0, 0.06f, 0), Vector3(), Vector3(1, 1, 1), 0.3f);
	add_toon_mesh(this, make_cylinder_mesh(0.16f, 0.20f, 0.62f, 8, 1), shader, Color(0.60f, 0.58f, 0.52f), Vector3(0, 0.43f, 0), Vector3(), Vector3(1, 1, 1), 0.3f);
	add_toon_box(this, shader, Vector3(0.46f, 0.07f, 0.46f), Vector3(0, 0.77f, 0), Color(0.62f, 0.60f, 0.54f));
	add_toon_mesh(this, make_cylinder_mesh(0.42f, 0.42f, 0.035f, 16, 1), shader, Color(0.42f, 0.52f, 0.46f), Vector3(0, 0.82f, 0), Vector3(), Vector3(1, 1, 1), 0.2f);

	// Mark 0 lies toward +z, mark 3 toward +x: the strip's yaw reads straight off the marks.
	Ref<MultiMesh> marks;
	marks.instantiate();
	// The format must be set while the instance count is still zero; the engine refuses to change
	// it later.
	marks->set_transform_format(MultiMesh::TRANSFORM_3D);
	marks->set_mesh(make_box_mesh(Vector3(0.012f, 0.006f, 0.06f)));
	marks->set_instance_count(12);
	for (int k = 0; k < 12; k++) {
		const float a = static_cast<float>(k) * static_cast<float>(Math_PI) / 6.0f;
		// Turning by a and placing at (sin a, cos a) keeps the mark's long side pointing outward
		// from the centre.
		marks->set_instance_transform(k, Transform3D(Basis(Vector3(0, 1, 0), a), Vector3(0.33f * std::sin(a), 0.84f, 0.33f * std::cos(a))));
	}
	MultiMeshInstance3D *hour_marks = memnew(MultiMeshInstance3D);
	hour_marks->set_name("HourMarks");
	hour_marks->set_multimesh(marks);
	hour_marks->set_material_override(make_toon_material(shader, Color(0.30f, 0.38f, 0.33f), 0.2f));
	add_child(hour_marks);

	add_toon_mesh(this, make_box_mesh(Vector3(0.02f, 0.26f, 0.10f)), shader, Color(0.46f, 0.56f, 0.50f), Vector3(0, 0.94f, 0), Vector3(0.42f, 0, 0), Vector3(1, 1, 1), 0.2f);

	shadow = memnew(Node3D);
	shadow->set_name("Shadow");
	shadow->set_position(Vector3(0, 0.845f, 0));
	add_child(shadow);
	// The strip is 0.34 long and centred at 0.17, so one end lies on the pivot: turning swings it
	// like a clock hand, and scaling z stretches it outward only.
	MeshInstance3D *strip = add_material_mesh(shadow, make_box_mesh(Vector3(0.045f, 0.004f, 0.34f)), make_fade_material(Color(0.10f, 0.12f, 0.10f, 0.72f)), Vector3(0, 0, 0.17f));
	strip->set_cast_shadows_setting(GeometryInstance3D::SHADOW_CASTING_SETTING_OFF);

	snow_cap = add_toon_box(this, shader, Vector3(0.84f, 0.03f, 0.84f), Vector3(0, 0.855f, 0), Color(0.94f, 0.96f, 0.98f));
	snow_cap->set_visible(false);
}

void Sundial::process_frame() {
	const SkyCycle *cycle = keep_neighbour(sky, this, "SkyCycle", Lookup::FROM_ROOT);
	if (cycle) {
		dial_time = cycle->time_of_day;
	}
	if (shadow) {
		const bool lit = is_daytime() && (!cycle || cycle->rain_amount < 0.6f);
		shadow->set_visible(lit);
		if (lit) {
			const float from_noon = dial_time - 0.5f;
			// Two full turns a day, so an hour is 30 degrees, the space between two marks: noon
			// gives 0, 15:00 (0.625) gives -90 degrees.
			shadow->set_rotation(Vector3(0, -4.0f * static_cast<float>(Math_PI) * from_noon, 0));
			// Shortest at noon, 0.9, and longer towards morning and evening: at 0.25 it is 1.4.
			shadow->set_scale(Vector3(1, 1, std::fmin(1.9f, 0.9f + 2.0f * std::fabs(from_noon))));
		}
	}
	if (snow_cap) {
		// With no sky found the cap stays hidden.
		snow_cap->set_visible(cycle && cycle->snow_amount > 0.35f);
	}
}

void Sundial::interact(const Vector3 &p_player_pos) {
	(void)p_player_pos;
	reads++;
	flash_hint(this, reading_text(dial_time), 2.8f, Lookup::FROM_ROOT);
}

} // namespace godot
