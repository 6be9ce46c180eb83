/*
 * Runs the pause menu: it freezes the scene tree, shows the panel, and changes volume, quality and
 * window mode. Closing takes two steps: close_menu hides the panel and sets closing, and
 * finish_close, called from a process frame in which Esc is up, unpauses and gives the mouse back.
 * Settings are loaded and applied in READY before the interface is built from them. Later volume
 * and quality changes take effect at once but only mark settings_dirty; the file is written when
 * the menu finishes closing, on quitting, or on leaving the tree.
 */
#include "systems/pause_menu.h"

#include "entities/player/player.h"
#include "kit/clips.h"
#include "kit/editor.h"
#include "kit/font.h"
#include "kit/lookup.h"
#include "systems/save_system.h"
#include "ui_styles.h"
#include "user_files.h"

#include <godot_cpp/classes/audio_server.hpp>
#include <godot_cpp/classes/button.hpp>
#include <godot_cpp/classes/center_container.hpp>
#include <godot_cpp/classes/color_rect.hpp>
#include <godot_cpp/classes/config_file.hpp>
#include <godot_cpp/classes/directional_light3d.hpp>
#include <godot_cpp/classes/display_server.hpp>
#include <godot_cpp/classes/environment.hpp>
#include <godot_cpp/classes/h_box_container.hpp>
#include <godot_cpp/classes/h_slider.hpp>
#include <godot_cpp/classes/input.hpp>
#include <godot_cpp/classes/label.hpp>
#include <godot_cpp/classes/panel_container.hpp>
#include <godot_cpp/classes/scene_tree.hpp>
#include <godot_cpp/classes/style_box_flat.hpp>
#include <godot_cpp/classes/v_box_container.hpp>
#include <godot_cpp/classes/viewport.hpp>
#include <godot_cpp/classes/world_environment.hpp>
#include <godot_cpp/core/class_db.hpp>
#include <godot_cpp/core/math.hpp>
#include <godot_cpp/variant/callable.hpp>

#include <cmath>

namespace godot {

namespace {

const Color OUTLINE_COLOUR(0.05f, 0.05f, 0.08f, 1.0f);

// A label of the menu: the game's font when it loaded, one size, one colour and the menu's outline.
Label *add_menu_label(Node *p_parent, const Ref<Font> &p_font, const String &p_text, int p_size, const Color &p_colour, int p_outline_size) {
	Label *label = memnew(Label);
	label->set_text(p_text);
	if (p_font.is_valid()) {
		label->add_theme_font_override("font", p_font);
	}
	label->add_theme_font_size_override("font_size", p_size);
	label->add_theme_color_override("font_color", p_colour);
	label->add_theme_color_override("font_outline_color", OUTLINE_COLOUR);
	label->add_theme_constant_override("outline_size", p_outline_size);
	p_parent->add_child(label);
	return label;
}

// The parent owns the returned button. No signal is connected here, so the caller has to do that;
// p_kind selects the look in style_menu_button.
Button *add_menu_button(Node *p_parent, const Ref<Font> &p_font, const char *p_name, const String &p_text, const Vector2 &p_min_size, int p_font_size, int p_kind) {
	Button *button = memnew(Button);
	button->set_name(p_name);
	button->set_text(p_text);
	button->set_custom_minimum_size(p_min_size);
	if (p_font.is_valid()) {
		button->add_theme_font_override("font", p_font);
	}
	button->add_theme_font_size_override("font_size", p_font_size);
	PauseMenu::style_menu_button(button, p_kind);
	p_parent->add_child(button);
	return button;
}

// Each call creates a new box, so a caller can go on to change borders, margins or shadow without
// altering another widget.
Ref<StyleBoxFlat> pause_menu_flat_box(const Color &p_colour, int p_corner_radius, float p_content_margin) {
	Ref<StyleBoxFlat> box;
	box.instantiate();
	box->set_bg_color(p_colour);
	box->set_corner_radius_all(p_corner_radius);
	box->set_content_margin_all(p_content_margin);
	return box;
}

// The stream may be an empty reference when the sound did not load; the player is created all the
// same and _play skips it.
AudioStreamPlayer *add_click_player(Node *p_parent, const char *p_name, const Ref<AudioStream> &p_stream) {
	AudioStreamPlayer *player = memnew(AudioStreamPlayer);
	player->set_name(p_name);
	player->set_stream(p_stream);
	player->set_volume_db(-6.0f);
	player->set_bus("SFX");
	p_parent->add_child(player);
	return player;
}

// Asks the window itself instead of keeping a flag, so a mode changed outside the menu is seen
// too. Exclusive fullscreen is a separate mode in Godot and does not count here.
bool is_fullscreen() {
	return DisplayServer::get_singleton()->window_get_mode() == DisplayServer::WINDOW_MODE_FULLSCREEN;
}

} // namespace

// Button and slider signals reach their handlers through these names, so the strings given to
// Callable in build_ui must match them.
void PauseMenu::_bind_methods() {
	ClassDB::bind_method(D_METHOD("toggle"), &PauseMenu::toggle);
	ClassDB::bind_method(D_METHOD("get_is_open"), &PauseMenu::get_is_open);
	ClassDB::bind_method(D_METHOD("on_resume_pressed"), &PauseMenu::on_resume_pressed);
	ClassDB::bind_method(D_METHOD("on_volume_changed", "p_value"), &PauseMenu::on_volume_changed);
	ClassDB::bind_method(D_METHOD("on_quality_pressed"), &PauseMenu::on_quality_pressed);
	ClassDB::bind_method(D_METHOD("on_fullscreen_pressed"), &PauseMenu::on_fullscreen_pressed);
	ClassDB::bind_method(D_METHOD("on_quit_pressed"), &PauseMenu::on_quit_pressed);
}

void PauseMenu::_notification(int p_what) {
	switch (p_what) {
		case NOTIFICATION_READY: {
			if (in_editor()) {
				return;
			}
			// The menu has to run while the tree it paused stands still, or Esc could no longer be
			// read. Child nodes inherit the mode by default, so the buttons and click sounds keep
			// working as well.
			set_process_mode(PROCESS_MODE_ALWAYS);
			set_layer(LAYER);
			// Loading comes first because the two apply calls and the widgets made in build_ui
			// take their values from the loaded members.
			load_settings();
			apply_master_volume();
			apply_quality();
			// A node can receive READY more than once; the flag prevents a second set of widgets.
			if (!ui_built) {
				build_ui();
			}
			set_process(true);
		} break;
		case NOTIFICATION_PROCESS: {
			_process_escape();
		} break;
		case NOTIFICATION_EXIT_TREE: {
			if (in_editor()) {
				return;
			}
			// A menu removed while open would leave the tree paused with nobody here to release
			// it. closing counts too, since close_menu leaves the pause in place.
			if ((is_open || closing) && get_tree()) {
				get_tree()->set_pause(false);
			}
			if (settings_dirty) {
				save_settings();
			}
			// The players hold their own references to the streams, so these are cleared along
			// with the two members below.
			for (AudioStreamPlayer *player : { click_player, back_player }) {
				if (player) {
					player->stop();
					player->set_stream(Ref<AudioStream>());
				}
			}
			click_stream.unref();
			back_stream.unref();
		} break;
		default:
			break;
	}
}

// Turns the polled key state into single presses. The first press opens the menu and sets
// esc_held; further frames with the key down do nothing; the release clears the flag; the second
// press calls close_menu, and its release leads to finish_close.
void PauseMenu::_process_escape() {
	if (!Input::get_singleton()->is_key_pressed(KEY_ESCAPE)) {
		esc_held = false;
		// The game resumes only once Esc is up, so it does not wake to a key that is still held
		// from closing the menu. After the resume button Esc is normally up already, and the next
		// process frame finishes the job.
		if (closing) {
			finish_close();
		}
		return;
	}
	if (esc_held) {
		return;
	}
	// A press that arrives while a close is still pending is swallowed: it neither reopens the
	// menu nor touches the map.
	if (!closing) {
		if (is_open) {
			close_menu();
		} else {
			// The map answers Esc first: it closes, and the menu stays shut.
			Player *player = find_below_parent<Player>(this, "Player");
			if (player && player->is_map_open) {
				player->toggle_map();
			} else {
				toggle();
			}
		}
	}
	// Set whichever branch ran, so one press has one effect. Otherwise the press that closes the
	// map would open the menu on the next frame.
	esc_held = true;
}

void PauseMenu::_play(AudioStreamPlayer *p_player, const Ref<AudioStream> &p_stream) {
	if (p_player && p_stream.is_valid()) {
		p_player->play();
	}
}

void PauseMenu::_refresh_fullscreen_text() {
	if (fullscreen_button) {
		fullscreen_button->set_text(String::utf8(is_fullscreen() ? "全屏：开" : "全屏：关"));
	}
}

void PauseMenu::_refresh_volume_text() {
	if (volume_value_label) {
		// Rounding rather than truncating hides float error: a stored value a hair under 0.8 still
		// reads as 80%.
		volume_value_label->set_text(String::num_int64(std::lround(master_volume * 100.0f)) + "%");
	}
}

// Opens a shut menu or begins to close an open one. Opening pauses the tree, remembers the mouse
// mode and frees the cursor before the panel is shown.
void PauseMenu::toggle() {
	if (is_open) {
		close_menu();
		return;
	}
	// The mouse mode has not been restored at this point. Opening again now would save the menu's
	// visible cursor as the game's mode, and the original would be lost.
	if (closing) {
		return;
	}
	is_open = true;
	if (SceneTree *tree = get_tree()) {
		tree->set_pause(true);
	}
	Input *input = Input::get_singleton();
	// Must be read before the next line makes the cursor visible, because finish_close restores
	// exactly this value.
	saved_mouse_mode = int(input->get_mouse_mode());
	input->set_mouse_mode(Input::MOUSE_MODE_VISIBLE);
	if (menu_root) {
		menu_root->set_visible(true);
	}
	// The window mode may have changed while the menu was shut, so the button text is read afresh
	// on opening.
	_refresh_fullscreen_text();
	if (resume_button) {
		// With focus on a button the menu can be worked from the keyboard straight away.
		resume_button->grab_focus();
	}
	_play(back_player, back_stream);
}

// The first half of closing. The tree stays paused and the cursor visible until finish_close;
// is_open is already false, so closing is what marks the state in between.
void PauseMenu::close_menu() {
	is_open = false;
	closing = true;
	if (menu_root) {
		menu_root->set_visible(false);
	}
	_play(back_player, back_stream);
}

// The second half of closing. Pending settings are written here, so dragging the slider through
// many values costs one write instead of one for each step.
void PauseMenu::finish_close() {
	closing = false;
	if (SceneTree *tree = get_tree()) {
		tree->set_pause(false);
	}
	Input::get_singleton()->set_mouse_mode(Input::MouseMode(saved_mouse_mode));
	if (settings_dirty) {
		save_settings();
	}
}

void PauseMenu::on_resume_pressed() {
	_play(click_player, click_stream);
	// The handler can be called by name from outside the menu; with the menu shut it must not
	// start a close that was never opened.
	if (is_open) {
		close_menu();
	}
}

void PauseMenu::on_volume_changed(double p_value) {
	// A NaN would pass through the clamp and end up in both the mixer and the settings file.
	if (!std::isfinite(p_value)) {
		return;
	}
	master_volume = Math::clamp(float(p_value), 0.0f, 1.0f);
	apply_master_volume();
	// One master volume: moving the slider also lifts the mute the player's volume keys may have set.
	AudioServer *audio = AudioServer::get_singleton();
	if (audio && audio->get_bus_count() > 0) {
		audio->set_bus_mute(0, false);
	}
	_refresh_volume_text();
	settings_dirty = true;
}

// Sets the volume of bus 0, the master bus, from the linear 0..1 value. READY calls it for the
// loaded value and on_volume_changed for each slider move.
void PauseMenu::apply_master_volume() {
	AudioServer *audio = AudioServer::get_singleton();
	if (!audio || audio->get_bus_count() < 1) {
		return;
	}
	// The factor is 20 / ln 10, which turns a natural logarithm into decibels: 1.0 gives 0 dB, 0.5
	// about -6 dB, 0.1 gives -20 dB. Near zero the logarithm runs to minus infinity, so values up
	// to 0.001 are set to -80 dB.
	const float db = master_volume <= 0.001f ? -80.0f : std::log(master_volume) * 8.685889f;
	audio->set_bus_volume_db(0, db);
}

void PauseMenu::on_quality_pressed() {
	_play(click_player, click_stream);
	quality_low = !quality_low;
	apply_quality();
	if (quality_button) {
		quality_button->set_text(String::utf8(quality_low ? "画质：低（流畅）" : "画质：高"));
	}
	settings_dirty = true;
}

// Applies quality_low to the sibling environment, the sibling sun and the viewport. Each part is
// skipped if its node is absent, so a scene without a sun still gets the other changes. Both
// values are written out for each setting, which lets the same call switch either way.
void PauseMenu::apply_quality() {
	WorldEnvironment *world = find_sibling<WorldEnvironment>(this, "WorldEnvironment");
	Ref<Environment> environment = world ? world->get_environment() : Ref<Environment>();
	if (environment.is_valid()) {
		environment->set_ssr_enabled(!quality_low);
		environment->set_ssao_enabled(!quality_low);
		environment->set_glow_enabled(!quality_low);
	}
	if (DirectionalLight3D *sun = find_sibling<DirectionalLight3D>(this, "Sun")) {
		sun->set("directional_shadow_max_distance", quality_low ? 60.0 : 150.0);
		sun->set_shadow_mode(quality_low ? DirectionalLight3D::SHADOW_PARALLEL_2_SPLITS : DirectionalLight3D::SHADOW_PARALLEL_4_SPLITS);
	}
	if (Viewport *viewport = get_viewport()) {
		// The scale applies to each axis: at 0.7 a 1920x1080 view renders its 3D at 1344x756,
		// about 49% of the pixels. The interface is 2D and keeps its full resolution.
		viewport->set_scaling_3d_scale(quality_low ? 0.7f : 1.0f);
		viewport->set_msaa_3d(quality_low ? Viewport::MSAA_DISABLED : Viewport::MSAA_4X);
	}
}

void PauseMenu::on_fullscreen_pressed() {
	_play(click_player, click_stream);
	// Leaving fullscreen goes to a maximized window, not to the size it had before. The text is
	// refreshed afterwards from the mode the window really has.
	DisplayServer::get_singleton()->window_set_mode(is_fullscreen() ? DisplayServer::WINDOW_MODE_MAXIMIZED : DisplayServer::WINDOW_MODE_FULLSCREEN);
	_refresh_fullscreen_text();
}

// Game and settings are saved before the quit is requested. save_settings clears settings_dirty,
// so the EXIT_TREE that follows does not write the file a second time.
void PauseMenu::on_quit_pressed() {
	if (SaveSystem *save = find_sibling<SaveSystem>(this, "SaveSystem")) {
		save->save_now();
	}
	if (settings_dirty) {
		save_settings();
	}
	if (SceneTree *tree = get_tree()) {
		tree->quit(0);
	}
}

void PauseMenu::load_settings() {
	Ref<ConfigFile> file;
	file.instantiate();
	// On any failure the members keep the values they already have, and the menu starts with
	// those.
	if (load_config_or_set_aside(file, SETTINGS_PATH) != OK) {
		return;
	}
	const Variant volume = file->get_value("audio", "master_volume", 0.8);
	// The file can be edited by hand, so the type is checked before converting. A whole number
	// such as 1 is accepted, text is ignored, and 1.7 is clamped to 1.0.
	if ((volume.get_type() == Variant::FLOAT || volume.get_type() == Variant::INT) && std::isfinite(double(volume))) {
		master_volume = Math::clamp(float(double(volume)), 0.0f, 1.0f);
	}
	const Variant low = file->get_value("video", "quality_low", false);
	if (low.get_type() == Variant::BOOL) {
		quality_low = low;
	}
}

// Writes the menu's two values and reports whether that worked. settings_dirty is cleared whatever
// the outcome, so the next write follows the next change of a setting.
bool PauseMenu::save_settings() {
	Ref<ConfigFile> own;
	own.instantiate();
	own->set_value("audio", "master_volume", double(master_volume));
	own->set_value("video", "quality_low", quality_low);
	// The player keeps its own section in the same file; only ours are replaced.
	settings_dirty = false;
	return save_config_sections(own, SETTINGS_PATH) == OK;
}

// Gives a button its boxes and text colours. Kind 0 is the accented resume button, 1 an ordinary
// one, and 2 the quit button, which differs from 1 in its hover and pressed text colours.
void PauseMenu::style_menu_button(Button *p_button, int p_kind) {
	const bool accent = p_kind == 0;
	p_button->add_theme_stylebox_override("normal", make_button_style(accent, 0));
	p_button->add_theme_stylebox_override("hover", make_button_style(accent, 1));
	p_button->add_theme_stylebox_override("pressed", make_button_style(accent, 2));
	// Focus reuses the normal box, which replaces the focus frame of the default theme.
	p_button->add_theme_stylebox_override("focus", make_button_style(accent, 0));
	struct Colours {
		Color font;
		Color hover;
		Color pressed;
	};
	const Colours colours[3] = {
		{ Color(0.98f, 0.94f, 0.82f, 1.0f), Color(1.0f, 0.97f, 0.88f, 1.0f), Color(0.94f, 0.9f, 0.78f, 1.0f) },
		{ Color(0.95f, 0.91f, 0.82f, 1.0f), Color(1.0f, 0.95f, 0.85f, 1.0f), Color(0.9f, 0.86f, 0.77f, 1.0f) },
		{ Color(0.95f, 0.91f, 0.82f, 1.0f), Color(1.0f, 0.88f, 0.82f, 1.0f), Color(1.0f, 0.88f, 0.82f, 1.0f) },
	};
	// A kind outside 0..2 falls back to the ordinary colours instead of reading past the table.
	const Colours &c = colours[p_kind >= 0 && p_kind <= 2 ? p_kind : 1];
	p_button->add_theme_color_override("font_color", c.font);
	p_button->add_theme_color_override("font_hover_color", c.hover);
	p_button->add_theme_color_override("font_pressed_color", c.pressed);
	p_button->add_theme_color_override("font_focus_color", c.font);
}

// Creates the whole tree of widgets once, hidden, from the settings loaded before. Nodes become
// owned by their parent through add_child; the members keep plain pointers to those that later
// calls update.
void PauseMenu::build_ui() {
	ui_built = true;
	const Ref<Font> font = load_game_font();

	menu_root = memnew(Control);
	menu_root->set_name("Root");
	menu_root->set_anchors_preset(Control::PRESET_FULL_RECT);
	menu_root->set_visible(false);
	add_child(menu_root);

	// Added before the centred panel, because siblings are drawn in order and the dimming has to
	// lie behind it.
	ColorRect *dim = memnew(ColorRect);
	dim->set_name("Dim");
	dim->set_color(Color(0.0f, 0.0f, 0.0f, 0.6f));
	dim->set_anchors_preset(Control::PRESET_FULL_RECT);
	menu_root->add_child(dim);

	CenterContainer *center = memnew(CenterContainer);
	center->set_name("Center");
	center->set_anchors_preset(Control::PRESET_FULL_RECT);
	menu_root->add_child(center);

	// Two nested panels form the frame: the outer box's content margin of 5 leaves a dark rim
	// around the inner one, which carries the menu itself.
	PanelContainer *outer = memnew(PanelContainer);
	Ref<StyleBoxFlat> outer_box = pause_menu_flat_box(Color(0.075f, 0.052f, 0.032f, 0.985f), 22, 5.0f);
	outer_box->set_border_width_all(2);
	outer_box->set_border_color(Color(0.045f, 0.03f, 0.018f, 1.0f));
	outer_box->set_shadow_color(Color(0.01f, 0.006f, 0.003f, 0.62f));
	outer_box->set_shadow_size(28);
	outer_box->set_shadow_offset(Vector2(0.0f, 13.0f));
	outer->add_theme_stylebox_override("panel", outer_box);
	center->add_child(outer);

	PanelContainer *inner = memnew(PanelContainer);
	Ref<StyleBoxFlat> inner_box = pause_menu_flat_box(Color(0.205f, 0.15f, 0.102f, 0.995f), 17, 0.0f);
	inner_box->set_border_width_all(1);
	inner_box->set_border_color(Color(0.98f, 0.86f, 0.64f, 0.2f));
	// These replace the zero margin given when the box was created, one side at a time.
	inner_box->set_content_margin(SIDE_LEFT, 36.0f);
	inner_box->set_content_margin(SIDE_RIGHT, 36.0f);
	inner_box->set_content_margin(SIDE_TOP, 28.0f);
	inner_box->set_content_margin(SIDE_BOTTOM, 26.0f);
	inner->add_theme_stylebox_override("panel", inner_box);
	outer->add_child(inner);

	VBoxContainer *menu = memnew(VBoxContainer);
	menu->set_name("Menu");
	menu->add_theme_constant_override("separation", 14);
	inner->add_child(menu);

	Label *title = add_menu_label(menu, font, "Tovry", 40, Color(1.0f, 0.94f, 0.78f, 1.0f), 5);
	title->set_horizontal_alignment(HORIZONTAL_ALIGNMENT_CENTER);
	Label *subtitle = add_menu_label(menu, font, String::utf8("微风正好，歇一歇脚"), 16, Color(0.88f, 0.82f, 0.7f, 1.0f), 0);
	subtitle->set_horizontal_alignment(HORIZONTAL_ALIGNMENT_CENTER);

	HBoxContainer *ornament = memnew(HBoxContainer);
	ornament->add_theme_constant_override("separation", 6);
	ornament->set_alignment(BoxContainer::ALIGNMENT_CENTER);
	const float widths[3] = { 60.0f, 110.0f, 60.0f };
	const float alphas[3] = { 0.16f, 0.42f, 0.16f };
	for (int i = 0; i < 3; i++) {
		ColorRect *line = memnew(ColorRect);
		line->set_custom_minimum_size(Vector2(widths[i], 2.0f));
		line->set_color(Color(0.92f, 0.82f, 0.62f, alphas[i]));
		// Without this the row would stretch each line to its full height instead of keeping it 2
		// pixels thick.
		line->set_v_size_flags(Control::SIZE_SHRINK_CENTER);
		ornament->add_child(line);
	}
	menu->add_child(ornament);

	resume_button = add_menu_button(menu, font, "ResumeBtn", String::utf8("继续游戏"), Vector2(340.0f, 56.0f), 24, 0);
	resume_button->connect("pressed", Callable(this, "on_resume_pressed"));

	// The widths add up to 56 + 12 + 200 + 12 + 54 = 334, just inside the 340 of the buttons, so
	// this row does not widen the menu.
	HBoxContainer *volume_row = memnew(HBoxContainer);
	volume_row->add_theme_constant_override("separation", 12);
	menu->add_child(volume_row);
	Label *volume_label = add_menu_label(volume_row, font, String::utf8("音量"), 20, Color(1.0f, 0.97f, 0.88f, 1.0f), 0);
	volume_label->set_custom_minimum_size(Vector2(56.0f, 0.0f));
	volume_slider = memnew(HSlider);
	volume_slider->set_name("VolumeSlider");
	volume_slider->set_min(0.0);
	volume_slider->set_max(1.0);
	volume_slider->set_step(0.05);
	// Range and step come first because the slider clamps and snaps a value to those in force. A
	// stored 0.83 puts the handle at 0.85, but value_changed is connected only further down, so
	// master_volume stays 0.83 and nothing is marked dirty.
	volume_slider->set_value(master_volume);
	volume_slider->set_custom_minimum_size(Vector2(200.0f, 30.0f));
	volume_slider->set_v_size_flags(Control::SIZE_SHRINK_CENTER);
	volume_slider->add_theme_stylebox_override("slider", pause_menu_flat_box(Color(0.1f, 0.07f, 0.04f, 0.55f), 4, 6.0f));
	volume_slider->add_theme_stylebox_override("grabber_area", pause_menu_flat_box(Color(0.88f, 0.8f, 0.62f, 0.95f), 4, 6.0f));
	volume_slider->connect("value_changed", Callable(this, "on_volume_changed"));
	volume_row->add_child(volume_slider);
	volume_value_label = add_menu_label(volume_row, font, String(), 20, Color(1.0f, 0.88f, 0.58f, 1.0f), 0);
	// A fixed width with right alignment keeps the row still as the text goes from "5%" to "100%".
	volume_value_label->set_custom_minimum_size(Vector2(54.0f, 0.0f));
	volume_value_label->set_horizontal_alignment(HORIZONTAL_ALIGNMENT_RIGHT);
	_refresh_volume_text();

	quality_button = add_menu_button(menu, font, "QualityBtn", String::utf8(quality_low ? "画质：低（流畅）" : "画质：高"), Vector2(340.0f, 50.0f), 22, 1);
	quality_button->connect("pressed", Callable(this, "on_quality_pressed"));
	fullscreen_button = add_menu_button(menu, font, "FullscreenBtn", String(), Vector2(340.0f, 50.0f), 22, 1);
	// The button is created without text; this fills it in from the current window mode.
	_refresh_fullscreen_text();
	fullscreen_button->connect("pressed", Callable(this, "on_fullscreen_pressed"));
	quit_button = add_menu_button(menu, font, "QuitBtn", String::utf8("保存并退出"), Vector2(340.0f, 50.0f), 22, 2);
	quit_button->connect("pressed", Callable(this, "on_quit_pressed"));

	Label *footer = add_menu_label(menu, font, String::utf8("Esc · 继续垂钓与漫游"), 15, Color(0.86f, 0.82f, 0.74f, 0.72f), 0);
	footer->set_horizontal_alignment(HORIZONTAL_ALIGNMENT_CENTER);

	// The players are children of the menu node, not of menu_root. Each stream is also kept in a
	// member because _play tests it before playing, so a sound that did not load leaves its button
	// silent.
	click_stream = load_optional_sound("res://assets/audio/ui_click.mp3");
	click_player = add_click_player(this, "ClickSound", click_stream);
	back_stream = load_optional_sound("res://assets/audio/ui_back.mp3");
	back_player = add_click_player(this, "BackSound", back_stream);
}

} // namespace godot
