/*
 * Builds the quest's flat screens, and the camera for the finale, and writes the tracker text.
 * Both build methods leave their layers hidden: refresh_tracker shows the panel while the quest
 * runs, and start_departure opens the fade and title layers, whose alpha and lines
 * advance_departure then drives. The title sits one layer above the fade, so the pale screen never
 * covers it. The text is derived afresh from the progress fields on each call, so it has to be
 * refreshed after they change.
 */
#include "props/ship_quest.h"

#include "kit/font.h"
#include "ui_styles.h"

#include <godot_cpp/classes/center_container.hpp>
#include <godot_cpp/classes/control.hpp>
#include <godot_cpp/classes/panel_container.hpp>
#include <godot_cpp/classes/v_box_container.hpp>
#include <godot_cpp/core/memory.hpp>

namespace godot {

namespace {

const Color OUTLINE_INK(0.05f, 0.05f, 0.08f);

CanvasLayer *add_layer(Node *p_parent, const char *p_name, int p_layer) {
	CanvasLayer *layer = memnew(CanvasLayer);
	layer->set_name(p_name);
	layer->set_layer(p_layer);
	layer->set_visible(false);
	p_parent->add_child(layer);
	return layer;
}

// The label comes back without a parent and hidden; the caller has to add it to the tree. Without
// a font it keeps the theme's own.
Label *make_title_line(const String &p_text, int p_size, const Color &p_color, const Ref<Font> &p_font) {
	Label *label = memnew(Label);
	label->set_text(p_text);
	label->set_horizontal_alignment(HORIZONTAL_ALIGNMENT_CENTER);
	label->set_visible(false);
	if (p_font.is_valid()) {
		label->add_theme_font_override("font", p_font);
	}
	label->add_theme_font_size_override("font_size", p_size);
	label->add_theme_color_override("font_color", p_color);
	label->add_theme_color_override("font_outline_color", OUTLINE_INK);
	label->add_theme_constant_override("outline_size", 0);
	return label;
}

} // namespace

void ShipQuest::build_tracker_ui() {
	tracker_layer = add_layer(this, "ShipQuestUI", 6);

	PanelContainer *panel = memnew(PanelContainer);
	panel->set_name("Tracker");
	panel->set_anchors_preset(Control::PRESET_CENTER_TOP);
	// The offsets follow the preset because changing anchors can rewrite them. They give a panel
	// 460 wide around the middle, 92 below the top edge.
	panel->set_offset(SIDE_LEFT, -230.0f);
	panel->set_offset(SIDE_RIGHT, 230.0f);
	panel->set_offset(SIDE_TOP, 92.0f);
	panel->add_theme_stylebox_override("panel", make_wood_panel_style(12.0f, 14.0f, Color(1.0f, 1.0f, 1.0f, 0.96f)));

	tracker_label = memnew(Label);
	tracker_label->set_name("Text");
	tracker_label->set_horizontal_alignment(HORIZONTAL_ALIGNMENT_CENTER);
	const Ref<Font> font = load_game_font();
	if (font.is_valid()) {
		tracker_label->add_theme_font_override("font", font);
	}
	tracker_label->add_theme_font_size_override("font_size", 18);
	tracker_label->add_theme_color_override("font_color", Color(1.0f, 0.97f, 0.88f));
	tracker_label->add_theme_color_override("font_outline_color", OUTLINE_INK);
	tracker_label->add_theme_constant_override("outline_size", 3);
	panel->add_child(tracker_label);
	tracker_layer->add_child(panel);
}

void ShipQuest::refresh_tracker() {
	if (!tracker_label || !tracker_layer) {
		return;
	}
	tracker_layer->set_visible(started && !departing);
	if (started) {
		update_tracker();
	}
}

void ShipQuest::update_tracker() {
	if (!tracker_label) {
		return;
	}
	// Completion replaces the counts altogether, and it also ends the search for a next section.
	if (complete) {
		tracker_label->set_text(String::utf8("离岸 · 船已造好\n按 E 登船出发"));
		return;
	}
	// The total is typed into the text, separate from PART_COUNT, so the two have to change
	// together. With 7 installed and 3 carried the panel reads 7 / 32, then 10 found and 3
	// waiting.
	String text = String::utf8("离岸 · 已装 ") + String::num_int64(installed) + " / 32";
	text += String::utf8("\n已找 ") + String::num_int64(int64_t(carried) + installed) + String::utf8(" · 待安装 ") + String::num_int64(carried);
	// SECTION_NAMES and SECTION_REGIONS have STAGE_COMPLETE entries, so stage 6 has no next
	// section to look up.
	if (stage >= 0 && stage < STAGE_COMPLETE) {
		text += String::utf8("\n下一段：") + String::utf8(SECTION_NAMES[stage]) + String::utf8(" · 去") + String::utf8(SECTION_REGIONS[stage]) + String::utf8("找");
	}
	if (carried > 0) {
		text += String::utf8("\n回旧船坞按 E 安装");
	}
	tracker_label->set_text(text);
}

void ShipQuest::build_departure_ui() {
	departure_layer = add_layer(this, "DepartureUI", 150);
	Control *screen = memnew(Control);
	screen->set_anchors_and_offsets_preset(Control::PRESET_FULL_RECT);
	fade_rect = memnew(ColorRect);
	fade_rect->set_anchors_and_offsets_preset(Control::PRESET_FULL_RECT);
	// The same colour as in advance_departure, at alpha 0, so opening the layer changes nothing
	// until the fade begins.
	fade_rect->set_color(Color(0.98f, 0.97f, 0.93f, 0.0f));
	fade_rect->set_mouse_filter(Control::MOUSE_FILTER_IGNORE);
	fade_rect->set_z_index(-5);
	screen->add_child(fade_rect);
	departure_layer->add_child(screen);

	title_layer = add_layer(this, "DepartureTitle", 151);
	// Hidden labels take no room in a container, so the title first stands alone in the centre and
	// moves up a little when the subtitle appears.
	CenterContainer *centre = memnew(CenterContainer);
	centre->set_anchors_and_offsets_preset(Control::PRESET_FULL_RECT);
	VBoxContainer *lines = memnew(VBoxContainer);
	lines->add_theme_constant_override("separation", 18);
	const Ref<Font> font = load_game_font();
	title_label = make_title_line("Tovry", 92, Color(0.27f, 0.2f, 0.13f), font);
	subtitle_label = make_title_line(String::utf8("致所有想出发的人"), 26, Color(0.4f, 0.32f, 0.22f), font);
	lines->add_child(title_label);
	lines->add_child(subtitle_label);
	centre->add_child(lines);
	title_layer->add_child(centre);

	departure_camera = memnew(Camera3D);
	departure_camera->set_name("DepartureCamera");
	departure_camera->set_fov(52.0f);
	departure_camera->set_current(false);
	add_child(departure_camera);
	// A viewport without a camera takes the first one that enters; this one waits for the finale.
	if (departure_camera->is_current()) {
		departure_camera->clear_current();
	}
}

} // namespace godot
