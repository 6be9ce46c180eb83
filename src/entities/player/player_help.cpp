/*
 * Builds the help page in code and switches it on and off together with the mouse mode. The first
 * toggle_help call creates the layer, and later calls reuse it and only refresh the info line.
 * Opening releases the mouse for the close button; closing, by key or button, goes through
 * close_help, which takes the mouse back unless another screen still needs it. is_help_open is the
 * state that decides which way a toggle goes.
 */
#include "entities/player/player.h"

#include "kit/font.h"
#include "kit/lookup.h"
#include "ui_textures.h"
#include "world/sky_cycle.h"

#include <godot_cpp/classes/box_container.hpp>
#include <godot_cpp/classes/button.hpp>
#include <godot_cpp/classes/canvas_layer.hpp>
#include <godot_cpp/classes/color_rect.hpp>
#include <godot_cpp/classes/font.hpp>
#include <godot_cpp/classes/h_box_container.hpp>
#include <godot_cpp/classes/input.hpp>
#include <godot_cpp/classes/label.hpp>
#include <godot_cpp/classes/panel_container.hpp>
#include <godot_cpp/classes/style_box_texture.hpp>
#include <godot_cpp/classes/v_box_container.hpp>

namespace godot {

namespace {

const Color PLAYER_HELP_CREAM(0.97f, 0.93f, 0.84f, 1.0f);
const Color INK_OUTLINE(0.28f, 0.2f, 0.12f, 1.0f);

// These lines are display text only; changing a key here does not change what the key does.
const char *const HELP_KEYS_LEFT[] = {
	"WASD · 移动 / Shift 加速",
	"空格 · 跳跃 / 二段跳",
	"空格 / Ctrl · 游泳上浮下潜",
	"E · 交互 / 坐下 / 划船",
	"F · 钓鱼（按住蓄力）",
	"G · 夜晚放烟花",
	"R · 翻滚冲刺",
	"M · 湖图 / 传送",
};

const char *const HELP_KEYS_RIGHT[] = {
	"P · 拍照 / F12 保存截图",
	"O · 相册 / 浏览照片",
	"B · 鱼获图鉴",
	"H · 收起界面",
	"V · 镜头远近 / F11 全屏",
	"F3 · 调试信息",
	" - / = · 音量",
	"F1 · 关闭这页手札",
};

const char *const HELP_TIPS[] = {
	"E · 火堆烤棉花糖（金黄时再按 E）",
	"E · 冰洞里冰钓（封冻后）",
	"E · 门前信箱读当日来信",
	"E · 壁炉添柴 / 门廊拉铃",
	"G · 流星划过时许愿",
	"夜里抬头 · 北斗 / 猎户 / 仙后",
	"靠近日晷鸟台 · 看山雀啄食",
	"E · 篝火边坐下，猫会来脚边",
	"手柄 · 左摇杆走 · 右摇杆看 · A 互动 · B 跳",
};

// A null font leaves the theme's font in place. The label has no parent yet, so the caller must
// add it to a container.
Label *make_text(const Ref<Font> &p_font, const String &p_text, int p_size, const Color &p_color) {
	Label *label = memnew(Label);
	label->set_text(p_text);
	label->add_theme_font_size_override("font_size", p_size);
	label->add_theme_color_override("font_color", p_color);
	if (p_font.is_valid()) {
		label->add_theme_font_override("font", p_font);
	}
	return label;
}

// N is deduced from the array, so a column grows with its list and the lengths may differ: here 8,
// 8 and 9 lines.
template <size_t N>
VBoxContainer *make_key_column(const Ref<Font> &p_font, const char *p_name, const char *const (&p_lines)[N]) {
	VBoxContainer *column = memnew(VBoxContainer);
	column->set_name(p_name);
	column->add_theme_constant_override("separation", 6);
	for (const char *line : p_lines) {
		// The literals hold UTF-8 bytes. The plain const char * constructor of String does not
		// decode them as UTF-8 and would garble the Chinese text.
		column->add_child(make_text(p_font, String::utf8(line), 15, PLAYER_HELP_CREAM));
	}
	return column;
}

} // namespace

Ref<StyleBoxTexture> Player::make_paper_stylebox(float p_opacity) const {
	Ref<StyleBoxTexture> style;
	style.instantiate();
	style->set_texture(make_wood_panel_texture());
	// The outer 12 pixels of the texture keep their size while the middle stretches, so the border
	// is not distorted on a large panel. The content margin of 14 keeps children clear of that
	// border.
	style->set_texture_margin_all(12.0f);
	style->set_content_margin_all(14.0f);
	style->set_modulate(Color(1.0f, 1.0f, 1.0f, p_opacity));
	return style;
}

Button *Player::make_album_button(const Ref<Font> &p_font, Node *p_parent, const String &p_name, const String &p_text) const {
	Button *button = memnew(Button);
	button->set_name(p_name);
	button->set_text(p_text);
	const char *const states[3] = { "normal", "hover", "pressed" };
	// The index selects both the texture and the style name, so the order of states must match
	// what make_button_texture expects. States not listed keep the theme's look.
	for (int state = 0; state < 3; state++) {
		Ref<StyleBoxTexture> style;
		style.instantiate();
		style->set_texture(make_button_texture(false, state));
		style->set_texture_margin_all(18.0f);
		style->set_content_margin(SIDE_LEFT, 20.0f);
		style->set_content_margin(SIDE_RIGHT, 20.0f);
		style->set_content_margin(SIDE_TOP, 9.0f);
		style->set_content_margin(SIDE_BOTTOM, 9.0f);
		button->add_theme_stylebox_override(states[state], style);
	}
	button->add_theme_font_size_override("font_size", 16);
	button->add_theme_color_override("font_color", PLAYER_HELP_CREAM);
	if (p_font.is_valid()) {
		button->add_theme_font_override("font", p_font);
	}
	// With a null parent the button is returned loose, and the caller must place or free it.
	if (p_parent) {
		p_parent->add_child(button);
	}
	return button;
}

void Player::build_help() {
	const Ref<Font> font = load_game_font();
	help_layer = memnew(CanvasLayer);
	help_layer->set_name("HelpLayer");
	help_layer->set_layer(10);
	add_child(help_layer);
	// Built hidden, so toggle_help can fill in the info line before anything is shown.
	help_layer->set_visible(false);

	ColorRect *backdrop = memnew(ColorRect);
	backdrop->set_anchors_preset(Control::PRESET_FULL_RECT);
	backdrop->set_color(Color(0.0f, 0.0f, 0.0f, 0.55f));
	// Stops clicks from reaching controls underneath. The backdrop is added before the panel, so
	// it lies behind it and does not cover the close button.
	backdrop->set_mouse_filter(Control::MOUSE_FILTER_STOP);
	help_layer->add_child(backdrop);

	PanelContainer *panel = memnew(PanelContainer);
	panel->set_name("HelpPanel");
	panel->set_anchors_preset(Control::PRESET_CENTER);
	// Offsets count from the centre anchor: -420 to 420 and -240 to 240 give an 840 by 480 panel
	// in the middle of the screen.
	panel->set_offset(SIDE_LEFT, -420.0f);
	panel->set_offset(SIDE_TOP, -240.0f);
	panel->set_offset(SIDE_RIGHT, 420.0f);
	panel->set_offset(SIDE_BOTTOM, 240.0f);
	panel->add_theme_stylebox_override("panel", make_paper_stylebox(0.97f));
	help_layer->add_child(panel);

	VBoxContainer *column = memnew(VBoxContainer);
	column->add_theme_constant_override("separation", 12);
	panel->add_child(column);

	Label *title = make_text(font, String::utf8("湖 畔 手 札 · 操 作"), 28, PLAYER_HELP_CREAM);
	title->set_horizontal_alignment(HORIZONTAL_ALIGNMENT_CENTER);
	title->add_theme_color_override("font_outline_color", INK_OUTLINE);
	title->add_theme_constant_override("outline_size", 2);
	column->add_child(title);

	// Starts empty and is kept as a member because its text is set again at each opening.
	help_info = make_text(font, String(), 14, Color(0.93f, 0.86f, 0.68f, 0.95f));
	help_info->set_name("HelpInfo");
	help_info->set_horizontal_alignment(HORIZONTAL_ALIGNMENT_CENTER);
	column->add_child(help_info);

	HBoxContainer *keys = memnew(HBoxContainer);
	keys->add_theme_constant_override("separation", 36);
	keys->set_alignment(BoxContainer::ALIGNMENT_CENTER);
	keys->add_child(make_key_column(font, "HelpColL", HELP_KEYS_LEFT));
	keys->add_child(make_key_column(font, "HelpColR", HELP_KEYS_RIGHT));
	// The box lays children out in the order they are added, so HelpColC stands on the right
	// despite its name.
	keys->add_child(make_key_column(font, "HelpColC", HELP_TIPS));
	column->add_child(keys);

	HBoxContainer *buttons = memnew(HBoxContainer);
	buttons->set_alignment(BoxContainer::ALIGNMENT_CENTER);
	column->add_child(buttons);
	Button *close = make_album_button(font, buttons, "HelpClose", String::utf8("收起 (F1)"));
	// Looked up by name when pressed, so close_help must be a bound method.
	close->connect("pressed", Callable(this, "close_help"));
}

void Player::toggle_help() {
	if (is_help_open) {
		close_help();
		return;
	}
	if (!help_layer) {
		build_help();
	}
	is_help_open = true;
	if (help_info) {
		// Read at each opening so that the day and phase are current; without a SkyCycle sibling a
		// fixed line is shown.
		if (SkyCycle *day_sky = find_sibling<SkyCycle>(this, "SkyCycle")) {
			help_info->set_text(String::utf8("第 ") + String::num_int64(day_sky->day_count) + String::utf8(" 天 · ") + day_sky->get_phase_name() +
					String::utf8(" · 冰钓 / 烤棉花糖 / 信箱 / 流星许愿都在这页"));
		} else {
			help_info->set_text(String::utf8("湖畔的慢日子 · 想到什么就去试试"));
		}
	}
	help_layer->set_visible(true);
	mouse_captured = false;
	// Drops movement collected before opening, so it cannot turn the view later.
	mouse_delta = Vector2();
	Input::get_singleton()->set_mouse_mode(Input::MOUSE_MODE_VISIBLE);
}

void Player::close_help() {
	is_help_open = false;
	if (help_layer) {
		help_layer->set_visible(false);
	}
	// The map, the sleep state and the album each hold the mouse back; capturing it while one of
	// them is active would take the pointer away from that screen.
	if (!is_map_open && !is_sleeping && !is_album_open) {
		_capture_mouse();
	}
}

} // namespace godot
