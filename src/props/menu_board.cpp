/*
 * Builds a chalkboard out of boxes and a text label, then keeps its wording in step with the sky.
 * READY assembles the parts and turns on processing; from then on process_frame looks up the
 * SkyCycle, sways the text, shows or hides the snow cap and has choose_note rewrite the label. The
 * wording itself comes from note_for, which depends on nothing but the sky passed in. Pressing E
 * goes through the same choose_note, so the hint and the board carry the same words.
 */
#include "props/menu_board.h"

#include "kit/editor.h"
#include "kit/font.h"
#include "kit/lookup.h"
#include "kit/mesh.h"
#include "world/sky_cycle.h"
#include "world/terrain_builder.h"
#include "world/terrain_placement.h"

#include <cmath>

namespace godot {

namespace {

// Lean in radians about X, shared by the board, slate, text, ledge and snow cap so that they stay
// parallel; process_frame needs it again for the sway.
constexpr float BOARD_TILT = -0.12f;

} // namespace

void MenuBoard::_bind_methods() {
	bind_interactable_operations<MenuBoard>();
	ClassDB::bind_method(D_METHOD("get_reads"), &MenuBoard::get_reads);
	ClassDB::bind_method(D_METHOD("get_note"), &MenuBoard::get_note);
}

String MenuBoard::get_prompt() const {
	return String::utf8("按 E 看看今日黑板");
}

Vector3 MenuBoard::get_interact_pos() const {
	return get_global_position() + Vector3(0, 0.85f, 0);
}

String MenuBoard::note_for(const SkyCycle *p_sky) {
	// Decoded once: the board chooses its note every frame.
	static const String notes[6] = {
		String::utf8("今日出炉\n蜂蜜面包与热牛奶"),
		String::utf8("今日出炉\n蜂蜜面包"),
		String::utf8("落雪了\n炉边留一杯热茶"),
		String::utf8("今日有雨\n面包炉照常生火"),
		String::utf8("早安\n第一炉面包刚出炉"),
		String::utf8("晚炉\n给晚归的人留一块"),
	};
	// The first match wins, so weather outranks the hour and snow outranks rain: snow 0.5 with
	// rain 0.6 at time 0.2 gives note 2, not 3 or 4. Note 0 is left for a sky with neither above
	// 0.35 and a time from 0.33 to 0.7 inclusive.
	int note = 0;
	if (!p_sky) {
		note = 1;
	} else if (p_sky->snow_amount > 0.35f) {
		note = 2;
	} else if (p_sky->rain_amount > 0.35f) {
		note = 3;
	} else if (p_sky->time_of_day < 0.33f) {
		note = 4;
	} else if (p_sky->time_of_day > 0.7f) {
		note = 5;
	}
	return notes[note];
}

void MenuBoard::_notification(int p_what) {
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

void MenuBoard::build() {
	const Ref<Shader> shader = load_toon_shader();
	snap_to_terrain(this, find_from_root<TerrainBuilder>(this, "Terrain"), 0.0f);
	set_rotation(Vector3(0, 2.7f, 0));

	add_toon_box(this, shader, Vector3(0.06f, 1.15f, 0.06f), Vector3(-0.36f, 0.57f, -0.12f), Color(0.52f, 0.38f, 0.23f), Vector3(0.2f, 0, 0));
	add_toon_box(this, shader, Vector3(0.06f, 1.15f, 0.06f), Vector3(0.36f, 0.57f, -0.12f), Color(0.52f, 0.38f, 0.23f), Vector3(0.2f, 0, 0));
	add_toon_box(this, shader, Vector3(0.06f, 1.10f, 0.06f), Vector3(-0.32f, 0.55f, 0.16f), Color(0.50f, 0.36f, 0.22f), Vector3(-0.25f, 0, 0));
	add_toon_box(this, shader, Vector3(0.06f, 1.10f, 0.06f), Vector3(0.32f, 0.55f, 0.16f), Color(0.50f, 0.36f, 0.22f), Vector3(-0.25f, 0, 0));
	add_toon_box(this, shader, Vector3(0.86f, 0.70f, 0.05f), Vector3(0, 0.82f, 0.10f), Color(0.50f, 0.38f, 0.25f), Vector3(BOARD_TILT, 0, 0));

	Ref<StandardMaterial3D> slate;
	slate.instantiate();
	slate->set_albedo(Color(0.16f, 0.22f, 0.20f));
	slate->set_roughness(0.9f);
	add_material_mesh(this, make_box_mesh(Vector3(0.78f, 0.62f, 0.012f)), slate, Vector3(0, 0.82f, 0.128f), Vector3(BOARD_TILT, 0, 0));

	chalk_text = memnew(Label3D);
	chalk_text->set_name("ChalkText");
	// The text sits about 0.03 in front of the slate's face, which keeps the two surfaces from
	// fighting for the same depth.
	chalk_text->set_position(Vector3(0, 0.88f, 0.158f));
	chalk_text->set_rotation(Vector3(BOARD_TILT, 0, 0));
	chalk_text->set_billboard_mode(BaseMaterial3D::BILLBOARD_DISABLED);
	chalk_text->set_pixel_size(0.003f);
	chalk_text->set_font_size(24);
	// The same words as note_for gives for a null sky, so the board reads properly before a
	// SkyCycle is found. The note field is not set here and stays empty until choose_note first
	// runs.
	chalk_text->set_text(String::utf8("今日出炉\n蜂蜜面包"));
	chalk_text->set_modulate(Color(0.94f, 0.93f, 0.86f, 1.0f));
	chalk_text->set_outline_size(0);
	const Ref<Font> font = load_game_font();
	if (font.is_valid()) {
		chalk_text->set_font(font);
	}
	add_child(chalk_text);

	add_toon_box(this, shader, Vector3(0.82f, 0.04f, 0.12f), Vector3(0, 0.46f, 0.19f), Color(0.46f, 0.33f, 0.21f), Vector3(BOARD_TILT, 0, 0));
	add_toon_box(this, shader, Vector3(0.09f, 0.025f, 0.025f), Vector3(-0.16f, 0.49f, 0.19f), Color(0.92f, 0.90f, 0.82f), Vector3(0, 0.3f, 0));
	add_toon_box(this, shader, Vector3(0.07f, 0.022f, 0.022f), Vector3(-0.02f, 0.49f, 0.19f), Color(0.86f, 0.74f, 0.44f), Vector3(0, -0.2f, 0));
	add_toon_box(this, shader, Vector3(0.10f, 0.03f, 0.08f), Vector3(0.20f, 0.49f, 0.19f), Color(0.62f, 0.66f, 0.66f), Vector3(0, 0.5f, 0));
	snow_cap = add_toon_box(this, shader, Vector3(0.88f, 0.03f, 0.10f), Vector3(0, 1.19f, 0.09f), Color(0.94f, 0.96f, 0.98f), Vector3(BOARD_TILT, 0, 0));
	snow_cap->set_visible(false);
}

void MenuBoard::choose_note() {
	note = note_for(sky.get());
	if (chalk_text) {
		chalk_text->set_text(note);
	}
}

void MenuBoard::process_frame(float p_delta) {
	sway_time += p_delta;
	const SkyCycle *cycle = keep_neighbour(sky, this, "SkyCycle", Lookup::FROM_ROOT);
	if (chalk_text) {
		// This replaces the whole rotation, so the tilt must be given again or the text would
		// stand upright and cut into the slate. The sway is 0.006 radians either way, over a
		// period of roughly 7.9 seconds.
		chalk_text->set_rotation(Vector3(BOARD_TILT, 0.006f * std::sin(0.8f * sway_time), 0));
	}
	if (snow_cap) {
		// The same threshold as the snow note, so cap and wording change together; with no sky the
		// cap is hidden.
		snow_cap->set_visible(cycle && cycle->snow_amount > 0.35f);
	}
	if (cycle) {
		choose_note();
	}
}

void MenuBoard::interact(const Vector3 &p_player_pos) {
	(void)p_player_pos;
	reads++;
	// Chosen afresh because no frame may have set the note yet; without a sky this yields note 1.
	choose_note();
	flash_hint(this, note.replace("\n", String::utf8(" · ")), 3.0f, Lookup::FROM_ROOT);
}

} // namespace godot
