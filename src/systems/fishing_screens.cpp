// The fishing screen (prompt, message, reel bar) and the fish book.

#include "systems/fishing_system.h"

#include "kit/clips.h"
#include "kit/font.h"
#include "ui_styles.h"

#include <godot_cpp/classes/audio_stream_player.hpp>
#include <godot_cpp/classes/button.hpp>
#include <godot_cpp/classes/canvas_layer.hpp>
#include <godot_cpp/classes/color_rect.hpp>
#include <godot_cpp/classes/label.hpp>
#include <godot_cpp/classes/panel.hpp>
#include <godot_cpp/classes/panel_container.hpp>
#include <godot_cpp/classes/v_box_container.hpp>

namespace godot {

namespace {

// Shared by the book's text and its close button, so both change together.
const Color BOOK_INK(0.97f, 0.93f, 0.84f, 1.0f);

// The offsets are pixel distances from the control's anchors, so callers choose the anchor preset
// first. With a bottom-centre anchor, -180, -66, 180, -46 gives a box 360 wide and 20 tall whose
// lower edge sits 46 pixels above the bottom of the screen.
void fishing_screens_set_offsets(Control *p_control, float p_left, float p_top, float p_right, float p_bottom) {
	p_control->set_offset(SIDE_LEFT, p_left);
	p_control->set_offset(SIDE_TOP, p_top);
	p_control->set_offset(SIDE_RIGHT, p_right);
	p_control->set_offset(SIDE_BOTTOM, p_bottom);
}

Ref<StyleBoxTexture> hud_wood_style() {
	return make_wood_panel_style(12.0f, 14.0f, Color(1.0f, 1.0f, 1.0f, 0.9f));
}

// The label comes back without a parent, so the caller has to add it to the tree to give it an
// owner. When the game font did not load, the override is skipped and the theme's own font is
// used.
Label *make_hud_label(const Ref<Font> &p_font, int p_size, const Color &p_colour) {
	Label *label = memnew(Label);
	label->add_theme_font_size_override("font_size", p_size);
	label->add_theme_color_override("font_color", p_colour);
	label->add_theme_color_override("font_outline_color", Color(0.08f, 0.06f, 0.04f, 1.0f));
	label->add_theme_constant_override("outline_size", 7);
	label->set_horizontal_alignment(HORIZONTAL_ALIGNMENT_CENTER);
	if (p_font.is_valid()) {
		label->add_theme_font_override("font", p_font);
	}
	label->add_theme_stylebox_override("normal", hud_wood_style());
	return label;
}

// No offsets are set here: update_reel writes all four sides of each bar on every frame of the
// reel. The bar starts hidden until _set_reel_widgets_visible turns it on.
ColorRect *make_bar(const Color &p_colour) {
	ColorRect *bar = memnew(ColorRect);
	bar->set_color(p_colour);
	bar->set_anchors_preset(Control::PRESET_CENTER_BOTTOM);
	bar->set_visible(false);
	return bar;
}

} // namespace

// Runs at READY, before any step can use the widgets. It also loads the font that build_book_ui
// reads later, and leaves the labels and reel widgets hidden until a step shows them.
void FishingSystem::build_ui() {
	font = load_game_font();
	fishing_ui = memnew(CanvasLayer);
	fishing_ui->set_name("FishingUI");
	// One below the fish book's layer 8, so an open book is drawn over the fishing screen.
	fishing_ui->set_layer(7);
	add_child(fishing_ui);

	prompt_label = make_hud_label(font, 26, Color(1.0f, 0.95f, 0.7f, 1.0f));
	prompt_label->set_name("Prompt");
	prompt_label->set_anchors_preset(Control::PRESET_CENTER_BOTTOM);
	// The prompt ends 120 pixels above the bottom edge, clear of the progress bar whose top is at
	// 78, because the bite prompt stays up during the reel.
	fishing_screens_set_offsets(prompt_label, -320.0f, -148.0f, 320.0f, -120.0f);
	prompt_label->set_visible(false);
	fishing_ui->add_child(prompt_label);

	message_label = make_hud_label(font, 40, Color(1.0f, 0.88f, 0.35f, 1.0f));
	message_label->set_name("Message");
	message_label->set_anchors_preset(Control::PRESET_CENTER);
	fishing_screens_set_offsets(message_label, -400.0f, -80.0f, 400.0f, -30.0f);
	message_label->set_visible(false);
	fishing_ui->add_child(message_label);

	reel_panel = memnew(Panel);
	reel_panel->set_name("ReelPanel");
	reel_panel->set_anchors_preset(Control::PRESET_CENTER_BOTTOM);
	// The strip is 360 pixels wide around the centre. update_reel maps the range 0 to 1 onto it
	// with the same 360 and 180 and repeats the -66 and -46, so a change of size has to be made in
	// both places.
	fishing_screens_set_offsets(reel_panel, -180.0f, -66.0f, 180.0f, -46.0f);
	reel_panel->add_theme_stylebox_override("panel", hud_wood_style());
	reel_panel->set_visible(false);
	fishing_ui->add_child(reel_panel);

	// Siblings added later are drawn on top, so the order panel, zone, marker keeps the marker
	// readable while it crosses the green zone.
	zone_bar = make_bar(Color(0.25f, 0.8f, 0.3f, 0.92f));
	zone_bar->set_name("ReelZone");
	fishing_ui->add_child(zone_bar);
	marker_bar = make_bar(Color(1.0f, 0.85f, 0.2f, 0.98f));
	marker_bar->set_name("ReelMarker");
	fishing_ui->add_child(marker_bar);
	progress_bar = make_bar(Color(0.45f, 0.85f, 1.0f, 0.95f));
	progress_bar->set_name("ReelProgress");
	fishing_ui->add_child(progress_bar);

	// A sound that comes back as a null reference is tolerated: play_sound returns early for it
	// and the game goes on silently.
	sound_cast = load_optional_sound("res://assets/audio/zen_wood_drop.mp3");
	sound_bite = load_optional_sound("res://assets/audio/zen_select.mp3");
	sound_catch = load_optional_sound("res://assets/audio/jingle_zen_bonus.mp3");
	sound_escape = load_optional_sound("res://assets/audio/zen_collapse.mp3");
	voice = memnew(AudioStreamPlayer);
	voice->set_name("FishingVoice");
	voice->set_bus("SFX");
	add_child(voice);
}

// Called by open_book the first time the book is opened, not at READY. It relies on build_ui
// having loaded the font, and fills in the text at the end so the new panel is not blank.
void FishingSystem::build_book_ui() {
	book_ui = memnew(CanvasLayer);
	book_ui->set_name("FishBookUI");
	book_ui->set_layer(8);
	add_child(book_ui);

	PanelContainer *panel = memnew(PanelContainer);
	panel->set_name("FishBookPanel");
	panel->set_anchors_preset(Control::PRESET_CENTER_RIGHT);
	// Anchored to the middle of the right edge: 372 - 24 gives a width of 348, the same as the
	// minimum size below, with a 24 pixel margin to the screen edge.
	fishing_screens_set_offsets(panel, -372.0f, -150.0f, -24.0f, 150.0f);
	panel->set_custom_minimum_size(Vector2(348.0f, 0.0f));
	panel->add_theme_stylebox_override("panel", make_wood_panel_style(12.0f, 14.0f, Color(1.0f, 1.0f, 1.0f, 0.96f)));
	book_ui->add_child(panel);

	VBoxContainer *column = memnew(VBoxContainer);
	column->add_theme_constant_override("separation", 8);
	panel->add_child(column);

	book_label = memnew(Label);
	book_label->set_name("BookText");
	book_label->add_theme_font_size_override("font_size", 20);
	book_label->add_theme_color_override("font_color", BOOK_INK);
	book_label->add_theme_color_override("font_outline_color", Color(0.28f, 0.2f, 0.12f, 1.0f));
	book_label->add_theme_constant_override("outline_size", 2);
	if (font.is_valid()) {
		book_label->add_theme_font_override("font", font);
	}
	column->add_child(book_label);

	Button *close = memnew(Button);
	close->set_name("BookClose");
	close->set_text(String::utf8("收起（B）"));
	close->add_theme_font_size_override("font_size", 16);
	close->add_theme_color_override("font_color", BOOK_INK);
	close->add_theme_color_override("font_hover_color", Color(1.0f, 0.98f, 0.9f, 1.0f));
	if (font.is_valid()) {
		close->add_theme_font_override("font", font);
	}
	close->add_theme_stylebox_override("normal", make_button_style(false, 0));
	close->add_theme_stylebox_override("hover", make_button_style(false, 1));
	close->add_theme_stylebox_override("pressed", make_button_style(false, 2));
	// The button finds close_book by its name, so the method must stay registered in _bind_methods
	// under exactly this string.
	close->connect("pressed", Callable(this, "close_book"));
	column->add_child(close);

	refresh_book_text();
}

// Counts the species caught at least once for the heading, then writes one line per species in
// index order. With catch_counts of 2, 0, 1, 0, 0, 0 the heading reads 2 / 6. The total at the end
// comes from caught_count and is not summed from the species lines.
String FishingSystem::book_text() const {
	int kinds = 0;
	for (int i = 0; i < SPECIES_COUNT; i++) {
		if (catch_counts[i] > 0) {
			kinds++;
		}
	}
	String text = String::utf8("🎣 鱼获图鉴 · 已收集 ") + itos(kinds) + " / " + itos(SPECIES_COUNT) + String::utf8(" 种\n");
	for (int i = 0; i < SPECIES_COUNT; i++) {
		String entry;
		if (catch_counts[i] >= 1) {
			entry = species_name(i) + String::utf8(" ×") + itos(catch_counts[i]);
			// A best size of 0 means no length is recorded, so the bracket is left out instead of
			// showing 0.0cm.
			if (best_sizes[i] > 0.0f) {
				entry += String::utf8("（最长 ") + String::num(best_sizes[i], 1) + String::utf8("cm）");
			}
		} else {
			// A species not caught yet keeps its name hidden and gives away just whether it is a
			// night or a day fish.
			entry = String::utf8("？？（") + String::utf8(is_night_species(i) ? "夜行" : "昼行") + String::utf8("）");
		}
		text += "  " + entry + "\n";
	}
	text += String::utf8("  合计  ") + itos(caught_count) + String::utf8(" 条");
	text += String::utf8("\n  （B 键收起）");
	return text;
}

// The label does not follow the tallies by itself, so open_book and land_fish call this after a
// change. Before the first opening there is no label and nothing happens.
void FishingSystem::refresh_book_text() {
	if (book_label) {
		book_label->set_text(book_text());
	}
}

// Replaces whatever the prompt line held. _charging_step calls it on frame after frame, so the
// text there follows the charge.
void FishingSystem::_show_prompt(const String &p_text) {
	if (prompt_label) {
		prompt_label->set_text(p_text);
		prompt_label->set_visible(true);
	}
}

void FishingSystem::_hide_prompt() {
	if (prompt_label) {
		prompt_label->set_visible(false);
	}
}

// The three bars are siblings of the panel, not its children, so hiding the panel would leave them
// on screen. All four have to be switched together.
void FishingSystem::_set_reel_widgets_visible(bool p_visible) {
	if (reel_panel) {
		reel_panel->set_visible(p_visible);
	}
	if (zone_bar) {
		zone_bar->set_visible(p_visible);
	}
	if (marker_bar) {
		marker_bar->set_visible(p_visible);
	}
	if (progress_bar) {
		progress_bar->set_visible(p_visible);
	}
}

} // namespace godot
