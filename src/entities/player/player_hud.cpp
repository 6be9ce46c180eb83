/*
 * Builds the player's on-screen text and hotkey panel, then shows, hides and fades them. The build
 * methods hang their controls on photo_layer and hud_layer, so those layers must exist first;
 * later methods test the label pointers and skip a label that is absent. Toast, hint and debug
 * text run on countdowns in seconds, which the methods taking a delta wind down before they hide
 * or rewrite the label. Hiding the HUD also closes the album and help pages and reaches sibling
 * nodes by name.
 */
#include "entities/player/player.h"

#include "kit/font.h"
#include "kit/lookup.h"
#include "ui_textures.h"

#include <godot_cpp/classes/audio_stream_player.hpp>
#include <godot_cpp/classes/canvas_layer.hpp>
#include <godot_cpp/classes/engine.hpp>
#include <godot_cpp/classes/input.hpp>
#include <godot_cpp/classes/label.hpp>
#include <godot_cpp/classes/label3d.hpp>
#include <godot_cpp/classes/panel_container.hpp>
#include <godot_cpp/classes/style_box_texture.hpp>
#include <godot_cpp/classes/system_font.hpp>
#include <godot_cpp/classes/v_box_container.hpp>

#include <algorithm>

namespace godot {

namespace {

// One entry per row of the guide; build_hint_and_guide walks the array, so a new row needs no
// count changed. The text is display only and binds no key. It holds UTF-8 bytes, which a plain
// String constructor would read as Latin-1.
const char *const HOTKEY_LINES[] = {
	"[E] 交互 · 门窗 / 床 / 箱",
	"[F] 钓鱼 · 湖畔甩竿提竿",
	"[G] 许愿 · 流星夜许愿 / 放烟花",
	"[R] 翻滚 · 趣味滚地冲刺",
	"[M] 舆图 · 苍湖全景漫游",
	"[空格] 跳跃 · 支持凌空二段跳",
	"[空格/Ctrl] 游泳 · 上浮 / 下潜",
	"[E] 划船 · W/S 划行 · A/D 转向",
	"[E] 坐下 · 长椅 / 秋千",
	"[P] 拍照 · 1/2/3 滤镜 · F12 保存",
	"[F11] 全屏 · [V] 镜头远近",
	"[F3] 调试 · [ - / = ] 音量",
	"[O] 相册 · 浏览湖畔照片",
	"[F1] 手札 · 全部操作",
};

// Offsets are pixels from the anchors. Call this after set_anchors_preset, which by default
// rewrites the offsets to keep the control where it was.
void set_offsets(Control *p_control, float p_left, float p_top, float p_right, float p_bottom) {
	p_control->set_offset(SIDE_LEFT, p_left);
	p_control->set_offset(SIDE_TOP, p_top);
	p_control->set_offset(SIDE_RIGHT, p_right);
	p_control->set_offset(SIDE_BOTTOM, p_bottom);
}

// The handwriting look of the hotkey guide: the first of these the machine has, else any system font.
Ref<SystemFont> make_hand_font() {
	Ref<SystemFont> font;
	font.instantiate();
	PackedStringArray names;
	names.push_back("Chalkboard SE");
	names.push_back("Marker Felt");
	names.push_back("Comic Sans MS");
	names.push_back("Segoe Print");
	font->set_font_names(names);
	font->set_allow_system_fallback(true);
	return font;
}

void style_label(Label *p_label, int p_size, const Color &p_color, const Color &p_outline, int p_outline_size) {
	p_label->add_theme_font_size_override("font_size", p_size);
	p_label->add_theme_color_override("font_color", p_color);
	p_label->add_theme_color_override("font_outline_color", p_outline);
	p_label->add_theme_constant_override("outline_size", p_outline_size);
}

} // namespace

// The label comes back without a parent, so the caller owns it until add_child. A null font leaves
// the theme's font in place.
Label *Player::_make_label(const Ref<Font> &p_font, int p_size, const Color &p_color, const Color &p_outline, int p_outline_size) {
	Label *label = memnew(Label);
	if (p_font.is_valid()) {
		label->add_theme_font_override("font", p_font);
	}
	style_label(label, p_size, p_color, p_outline, p_outline_size);
	return label;
}

// Both labels go on photo_layer, which set_hud_visible does not switch, so hotkeys_main can still
// show a toast after hiding the HUD.
void Player::build_hud_labels() {
	const Ref<Font> font = load_game_font();
	toast_label = _make_label(font, 22, Color(1.0f, 0.95f, 0.78f, 1.0f), Color(0.09f, 0.07f, 0.04f, 1.0f), 6);
	toast_label->set_name("PhotoToast");
	toast_label->set_anchors_preset(Control::PRESET_BOTTOM_WIDE);
	set_offsets(toast_label, 0.0f, -86.0f, 0.0f, -50.0f);
	toast_label->set_horizontal_alignment(HORIZONTAL_ALIGNMENT_CENTER);
	toast_label->set_visible(false);
	photo_layer->add_child(toast_label);

	debug_overlay = _make_label(font, 15, Color(0.92f, 1.0f, 0.88f, 1.0f), Color(0.05f, 0.07f, 0.04f, 1.0f), 5);
	debug_overlay->set_name("DebugOverlay");
	debug_overlay->set_position(Vector2(14.0f, 300.0f));
	debug_overlay->set_visible(false);
	photo_layer->add_child(debug_overlay);
}

void Player::build_hint_and_guide() {
	hint_label = _make_label(load_game_font(), 26, Color(1.0f, 0.95f, 0.7f, 1.0f), Color(0.1f, 0.08f, 0.05f, 1.0f), 6);
	hint_label->set_anchors_preset(Control::PRESET_CENTER_BOTTOM);
	set_offsets(hint_label, -200.0f, -108.0f, 200.0f, -84.0f);
	hint_label->set_horizontal_alignment(HORIZONTAL_ALIGNMENT_CENTER);
	hint_label->set_visible(false);
	hud_layer->add_child(hint_label);

	PanelContainer *guide = memnew(PanelContainer);
	guide->set_name("HotkeyGuidePanel");
	guide->set_anchors_preset(Control::PRESET_TOP_RIGHT);
	// Negative offsets count inward from the right edge: -214 to -16 makes a panel 198 pixels wide
	// with a 16 pixel gap.
	set_offsets(guide, -214.0f, 16.0f, -16.0f, 352.0f);
	Ref<StyleBoxTexture> paper;
	paper.instantiate();
	paper->set_texture(make_panel_texture());
	paper->set_texture_margin_all(14.0f);
	paper->set_content_margin_all(16.0f);
	paper->set_modulate(Color(1.0f, 1.0f, 1.0f, 0.98f));
	guide->add_theme_stylebox_override("panel", paper);
	hud_layer->add_child(guide);

	VBoxContainer *lines = memnew(VBoxContainer);
	lines->add_theme_constant_override("separation", 3);
	guide->add_child(lines);
	for (const char *text : HOTKEY_LINES) {
		Label *line = _make_label(make_hand_font(), 13, Color(0.93f, 0.96f, 0.91f, 1.0f), Color(0.05f, 0.05f, 0.08f, 1.0f), 1);
		line->set_text(String::utf8(text));
		lines->add_child(line);
	}
}

void Player::_hint_text(const String &p_text) {
	if (hint_label) {
		hint_label->set_text(p_text);
	}
}

void Player::_hint_visible(bool p_visible) {
	if (hint_label) {
		hint_label->set_visible(p_visible);
	}
}

void Player::toggle_debug_overlay() {
	if (!debug_overlay) {
		return;
	}
	debug_overlay->set_visible(!debug_overlay->is_visible());
	// A zero timer makes the next _refresh_debug_overlay write at once, instead of showing old
	// text for up to 0.2 seconds.
	debug_refresh_time = 0.0f;
}

// Hiding closes the album and help for good: showing the HUD again does not reopen them. The mouse
// is recaptured only if neither the map nor sleep is active.
void Player::set_hud_visible(bool p_visible) {
	if (!p_visible) {
		if (is_album_open) {
			is_album_open = false;
			if (album_layer) {
				album_layer->set_visible(false);
			}
			if (!is_map_open && !is_sleeping) {
				_capture_mouse();
			}
		}
		if (is_help_open) {
			is_help_open = false;
			if (help_layer) {
				help_layer->set_visible(false);
			}
			if (!is_map_open && !is_sleeping && !is_album_open) {
				_capture_mouse();
			}
		}
	}
	if (hud_layer) {
		hud_layer->set_visible(p_visible);
	}
	if (!get_parent()) {
		return;
	}
	const char *const layers[] = { "GameDirector", "HUDClock" };
	for (const char *name : layers) {
		if (CanvasLayer *layer = find_sibling<CanvasLayer>(this, name)) {
			layer->set_visible(p_visible);
		}
	}
	if (Node *fishing = find_sibling<Node>(this, "FishingSystem")) {
		if (CanvasLayer *fishing_ui = Object::cast_to<CanvasLayer>(fishing->get_node_or_null(NodePath("FishingUI")))) {
			fishing_ui->set_visible(p_visible);
		}
		if (!p_visible && fishing->has_method("close_book")) {
			fishing->call("close_book");
		}
	}
	if (Node *shells = find_sibling<Node>(this, "Shells")) {
		if (CanvasLayer *shell_hud = Object::cast_to<CanvasLayer>(shells->get_node_or_null(NodePath("ShellHUD")))) {
			shell_hud->set_visible(p_visible);
		}
	}
}

void Player::hide_hud_for_cutscene() {
	set_hud_visible(false);
	if (prompt_label) {
		prompt_label->set_visible(false);
	}
	// The hint sits on hud_layer, but its own flag is cleared too, or it would return as soon as
	// that layer is shown again.
	_hint_visible(false);
}

// A new toast replaces the running one, and full opacity is restored because the old one may have
// been fading. p_seconds includes the fade and must be above zero, since _update_toast ignores a
// spent timer and would leave the label showing.
void Player::show_toast(const String &p_text, float p_seconds) {
	if (!toast_label) {
		return;
	}
	toast_label->set_text(p_text);
	toast_label->set_modulate(Color(1.0f, 1.0f, 1.0f, 1.0f));
	toast_label->set_visible(true);
	toast_time = p_seconds;
}

void Player::_update_toast(float p_delta) {
	if (toast_time <= 0.0f || !toast_label) {
		return;
	}
	toast_time -= p_delta;
	if (toast_time <= 0.0f) {
		toast_label->set_visible(false);
	} else {
		// Opaque until half a second is left, then a linear fade: 0.25 seconds left gives an alpha
		// of 0.5.
		toast_label->set_modulate(Color(1.0f, 1.0f, 1.0f, std::min(1.0f, 2.0f * toast_time)));
	}
}

void Player::_refresh_debug_overlay(float p_delta) {
	if (!debug_overlay || !debug_overlay->is_visible()) {
		return;
	}
	debug_refresh_time -= p_delta;
	if (debug_refresh_time > 0.0f) {
		return;
	}
	debug_refresh_time = 0.2f;
	const char *mode = "行走";
	// The first match wins, so a seated player in photo mode is reported as taking photos.
	if (photo_mode) {
		mode = "拍照";
	} else if (is_sitting) {
		mode = "坐下";
	} else if (is_boating) {
		mode = "划船";
	} else if (is_swimming) {
		mode = "游泳";
	}
	const Vector3 p = get_global_position();
	const int64_t fps = int64_t(Engine::get_singleton()->get_frames_per_second());
	debug_overlay->set_text(String("FPS ") + String::num_int64(fps) + String::utf8(" · ") + String::utf8(mode) + String::utf8(" · X ") + String::num(p.x, 1) + "  Y " + String::num(p.y, 1) + "  Z " + String::num(p.z, 1));
}

void Player::_update_hint_hold(float p_delta) {
	if (hint_timer <= 0.0f) {
		return;
	}
	hint_timer -= p_delta;
	if (hint_timer <= 0.0f) {
		hint_timer = 0.0f;
		// Timed messages share this label with interaction prompts. With a target in reach the
		// label stays up, because scan_interactables puts the prompt text back into it.
		if (!interact_target) {
			_hint_visible(false);
		}
	}
}

// Kind 1 is the back sound, 2 the expand sound, and other values the press sound. A missing expand
// sound falls back to the press sound; a missing back sound means silence. One voice serves them
// all, so a new sound cuts off the last.
void Player::play_ui_sound(int p_kind) {
	if (!ui_voice) {
		return;
	}
	Ref<AudioStream> stream = ui_press_sound;
	float volume_db = -10.0f;
	if (p_kind == 1) {
		stream = ui_back_sound;
		volume_db = -11.0f;
	} else if (p_kind == 2) {
		stream = ui_expand_sound.is_valid() ? ui_expand_sound : ui_press_sound;
	}
	if (stream.is_null()) {
		return;
	}
	ui_voice->set_stream(stream);
	ui_voice->set_volume_db(volume_db);
	ui_voice->play(0.0f);
}

} // namespace godot
