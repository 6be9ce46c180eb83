/*
 * Builds a tripod telescope that offers star notes at night. Each frame process_frame derives
 * is_night from the sky's time and switches the sparkles to match; interact relies on that flag to
 * choose between a daytime hint and the next note.
 */
#include "props/telescope.h"

#include "kit/editor.h"
#include "kit/lookup.h"
#include "kit/mesh.h"
#include "world/sky_cycle.h"
#include "world/terrain_placement.h"

#include <cmath>

namespace godot {

// Must hold NOTE_COUNT entries: a missing one would be a null pointer that interact passes on. The
// text is UTF-8, hence the String::utf8 conversion when it is shown.
const char *const Telescope::STAR_NOTES[NOTE_COUNT] = {
	"北斗七星挂在北边，勺柄指着北极星。",
	"猎户座的三颗腰带星排成一条斜线。",
	"仙后座像一把歪歪的椅子，在银河边上。",
	"今晚的银河很淡，像一层薄薄的霜。",
};

void Telescope::_bind_methods() {
	bind_interactable_operations<Telescope>();
	ClassDB::bind_method(D_METHOD("get_peeks"), &Telescope::get_peeks);
	ClassDB::bind_method(D_METHOD("get_night"), &Telescope::get_night);
}

String Telescope::get_prompt() const {
	return String::utf8("按 E 凑近望远镜");
}

Vector3 Telescope::get_interact_pos() const {
	return get_global_position() + Vector3(0, 0.85f, 0);
}

void Telescope::_notification(int p_what) {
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

void Telescope::build() {
	const Ref<Shader> shader = load_toon_shader();
	snap_to_ground(this, Lookup::FROM_ROOT);

	for (int i = 0; i < 3; i++) {
		// 2.094 rad is a third of a turn, which spaces the legs evenly around the centre.
		const float theta = 2.094f * static_cast<float>(i);
		add_toon_box(this, shader, Vector3(0.03f, 0.9f, 0.03f), Vector3(0.18f * std::cos(theta), 0.44f, 0.18f * std::sin(theta)), Color(0.48f, 0.34f, 0.21f), Vector3(0.22f * std::sin(theta), 0, -0.22f * std::cos(theta)));
	}
	add_toon_mesh(this, make_cylinder_mesh(0.055f, 0.075f, 0.62f, 10, 1), shader, Color(0.66f, 0.52f, 0.26f), Vector3(0, 1.02f, 0.02f), Vector3(0.75f, 0, 0), Vector3(1, 1, 1), 0.2f);
	add_toon_box(this, shader, Vector3(0.06f, 0.06f, 0.06f), Vector3(0, 0.9f, 0), Color(0.46f, 0.44f, 0.40f));
	add_toon_box(this, shader, Vector3(0.05f, 0.03f, 0.12f), Vector3(0, 1.22f, 0.22f), Color(0.40f, 0.38f, 0.34f));

	Ref<StandardMaterial3D> glint = make_fade_material(Color(1.0f, 0.94f, 0.76f, 0.7f));
	glint->set_blend_mode(BaseMaterial3D::BLEND_MODE_ADD);
	const Ref<SphereMesh> mote = make_sphere_mesh(0.008f, 0.016f, 4, 2);
	mote->set_material(glint);
	sparkles = memnew(CPUParticles3D);
	sparkles->set_name("ScopeSparkles");
	sparkles->set_amount(10);
	sparkles->set_lifetime(2.5);
	sparkles->set_mesh(mote);
	sparkles->set_emission_shape(CPUParticles3D::EMISSION_SHAPE_SPHERE);
	sparkles->set_emission_sphere_radius(0.1f);
	sparkles->set_direction(Vector3(0, 1, 0));
	sparkles->set_spread(30.0f);
	sparkles->set_gravity(Vector3(0, 0.02f, 0));
	// At the raised end of the tube: half its 0.62 length, tilted by 0.75 rad from (1.02, 0.02) in
	// y and z, ends near (1.25, 0.23).
	sparkles->set_position(Vector3(0, 1.25f, 0.25f));
	sparkles->set_cast_shadows_setting(GeometryInstance3D::SHADOW_CASTING_SETTING_OFF);
	sparkles->set_emitting(false);
	add_child(sparkles);
}

void Telescope::process_frame() {
	// If no sky is found, is_night keeps its last value. Exactly 0.25 and 0.75 count as day.
	if (const SkyCycle *cycle = keep_neighbour(sky, this, "SkyCycle", Lookup::FROM_ROOT)) {
		is_night = cycle->time_of_day < 0.25f || cycle->time_of_day > 0.75f;
	}
	// Acts only when the state differs, so emission is not set again every frame.
	if (sparkles && sparkles->is_emitting() != is_night) {
		sparkles->set_emitting(is_night);
	}
}

void Telescope::interact(const Vector3 &p_player_pos) {
	(void)p_player_pos;
	if (!is_night) {
		flash_hint(this, String::utf8("天还亮着 · 等星星出来再看"), 2.6f, Lookup::FROM_ROOT);
		return;
	}
	// Counting before the lookup makes the first peek from zero show entry 1; entry 0 comes up
	// when the count reaches a multiple of NOTE_COUNT. Daytime tries return earlier and are not
	// counted.
	peeks++;
	flash_hint(this, String::utf8(STAR_NOTES[peeks % NOTE_COUNT]), 4.0f, Lookup::FROM_ROOT);
	if (sparkles) {
		sparkles->restart();
	}
}

} // namespace godot
