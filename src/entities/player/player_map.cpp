/*
 * Builds a chart of the world over the screen, follows the pointer on it and teleports the player
 * to the clicked point. build_map creates the whole control tree and leaves it hidden; after that
 * toggle_map opens and closes it and switches the mouse mode to suit. Chart and world are tied by
 * one linear mapping: a coordinate divided by MAP_SPAN plus 0.5 is the fraction across the chart,
 * and the input handler applies the inverse. A click runs from _on_map_gui_input to teleport_to,
 * which moves the player and closes the map through toggle_map. Signals are connected by method
 * name, so the handlers must stay bound to the class under those names.
 */
#include "entities/player/player.h"

#include "kit/font.h"
#include "kit/lookup.h"
#include "world/terrain_builder.h"
#include "world/terrain_placement.h"

#include <godot_cpp/classes/button.hpp>
#include <godot_cpp/classes/canvas_layer.hpp>
#include <godot_cpp/classes/color_rect.hpp>
#include <godot_cpp/classes/font.hpp>
#include <godot_cpp/classes/global_constants.hpp>
#include <godot_cpp/classes/image.hpp>
#include <godot_cpp/classes/image_texture.hpp>
#include <godot_cpp/classes/input.hpp>
#include <godot_cpp/classes/input_event_mouse_button.hpp>
#include <godot_cpp/classes/input_event_mouse_motion.hpp>
#include <godot_cpp/classes/label.hpp>
#include <godot_cpp/classes/panel.hpp>
#include <godot_cpp/classes/panel_container.hpp>
#include <godot_cpp/classes/style_box_flat.hpp>
#include <godot_cpp/classes/texture_rect.hpp>

#include <algorithm>
#include <cmath>

namespace godot {

namespace {

// World units across the chart, with the origin in the middle, so it covers -110 to 110 on both
// axes. At 440 pixels one pixel is half a unit.
const float MAP_SPAN = 220.0f;
const float CHART_SIZE = 440.0f;
// Stands for no aim. It lies far off the chart, so the first pointer motion always differs enough
// from it to rewrite the info line.
const Vector2 NO_AIM(-9999.0f, -9999.0f);
const Color MARK_INK(0.24f, 0.17f, 0.1f, 1.0f);

// x and z are world coordinates; make_map_label turns them into pixels and centres the text there.
struct PlaceLabel {
	const char *text;
	float x, z;
	Color colour;
};

const PlaceLabel PLACES[7] = {
	{ "🏡 家园", 12.0f, 20.5f, Color(1.0f, 0.95f, 0.86f, 1.0f) },
	{ "🌱 菜园", 14.0f, 12.2f, Color(0.78f, 0.95f, 0.66f, 1.0f) },
	{ "🐄 牧场", 22.0f, -14.5f, Color(1.0f, 0.92f, 0.7f, 1.0f) },
	{ "⚽ 球场", 60.0f, -49.5f, Color(1.0f, 1.0f, 1.0f, 1.0f) },
	{ "🌉 石桥", -6.0f, 32.5f, Color(1.0f, 1.0f, 1.0f, 1.0f) },
	{ "💦 瀑布", 97.0f, 87.0f, Color(0.8f, 0.93f, 1.0f, 1.0f) },
	{ "🎣 湖畔", -2.0f, 44.5f, Color(0.8f, 0.93f, 1.0f, 1.0f) },
};

struct Mark {
	const char *node;
	const char *text;
	float x, z;
	Color dot;
	// Pixels from the marked point to the top left of the text. It is set per mark because
	// neighbours are close: dock and ice hole are 2.2 units apart in x, only 4.4 pixels, so one
	// text goes left and the other right.
	Vector2 label_offset;
};

const Mark MARKS[4] = {
	{ "Mark_Cabin", "木屋", 12.0f, 8.0f, Color(0.86f, 0.56f, 0.24f, 1.0f), Vector2(9.0f, -8.0f) },
	{ "Mark_Dock", "码头", -6.0f, -9.1f, Color(0.34f, 0.55f, 0.76f, 1.0f), Vector2(-36.0f, -13.0f) },
	{ "Mark_Camp", "营地", -8.6f, -13.5f, Color(0.8f, 0.36f, 0.2f, 1.0f), Vector2(-38.0f, 6.0f) },
	{ "Mark_IceHole", "冰洞", -3.8f, -9.5f, Color(0.52f, 0.78f, 0.92f, 1.0f), Vector2(9.0f, 7.0f) },
};

// Where world (x, z) sits on a chart of p_size, kept 2 % inside its border.
Vector2 chart_point(float p_x, float p_z, Vector2 p_size) {
	// A control that has not been laid out can report a zero size, so the design size stands in
	// for it.
	if (!(p_size.x > 0.0f) || !(p_size.y > 0.0f)) {
		p_size = Vector2(CHART_SIZE, CHART_SIZE);
	}
	// For x = 12 the fraction is 12 / 220 + 0.5 = 0.5545, or pixel 244 of 440. For x = 150 it
	// would be 1.18, which is held at 0.98 or pixel 431.2, so a player beyond the chart still
	// shows at its edge.
	return Vector2(std::min(std::max(p_x / MAP_SPAN + 0.5f, 0.02f), 0.98f) * p_size.x, std::min(std::max(p_z / MAP_SPAN + 0.5f, 0.02f), 0.98f) * p_size.y);
}

String one_decimal(float p_value) {
	// Always one decimal, "-4.0" rather than "-4".
	return vformat("%.1f", double(p_value));
}

// The suffix is passed as UTF-8 bytes and converted here. Height is left out, as the chart has
// only x and z.
String position_line(const Vector3 &p_position, const char *p_suffix) {
	return String::utf8("🧭 当前位置: X=") + one_decimal(p_position.x) + ", Z=" + one_decimal(p_position.z) + String::utf8(p_suffix);
}

// Each call makes a new box, so a caller can add a shadow or border without changing other
// controls.
Ref<StyleBoxFlat> flat_box(const Color &p_background, int p_radius) {
	Ref<StyleBoxFlat> box;
	box.instantiate();
	box->set_bg_color(p_background);
	box->set_corner_radius_all(p_radius);
	return box;
}

Ref<StyleBoxFlat> bordered_box(const Color &p_background, const Color &p_border, int p_border_width, int p_radius) {
	Ref<StyleBoxFlat> box = flat_box(p_background, p_radius);
	box->set_border_color(p_border);
	box->set_border_width_all(p_border_width);
	return box;
}

void place(Control *p_control, const Vector2 &p_position, const Vector2 &p_size) {
	p_control->set_position(p_position);
	// A zero size means the control keeps its own, which suits labels that fit their text.
	if (p_size != Vector2()) {
		p_control->set_size(p_size);
	}
}

ColorRect *make_rect(const Color &p_colour, const Vector2 &p_position, const Vector2 &p_size) {
	ColorRect *rect = memnew(ColorRect);
	rect->set_color(p_colour);
	// These rectangles lie above the chart. A ColorRect stops the mouse by default and would
	// swallow motion and clicks meant for the chart.
	rect->set_mouse_filter(Control::MOUSE_FILTER_IGNORE);
	place(rect, p_position, p_size);
	return rect;
}

Label *make_map_text(const Ref<Font> &p_font, const String &p_text, int p_size, const Color &p_colour) {
	Label *label = memnew(Label);
	label->set_text(p_text);
	label->add_theme_font_size_override("font_size", p_size);
	label->add_theme_color_override("font_color", p_colour);
	label->set_mouse_filter(Control::MOUSE_FILTER_IGNORE);
	if (p_font.is_valid()) {
		label->add_theme_font_override("font", p_font);
	}
	return label;
}

// Without focus a clicked button cannot be pressed again by Space or Enter, so keys used in play
// do not trigger it.
Button *make_map_button(const Ref<Font> &p_font, const String &p_text, int p_size) {
	Button *button = memnew(Button);
	button->set_text(p_text);
	button->add_theme_font_size_override("font_size", p_size);
	button->set_focus_mode(Control::FOCUS_NONE);
	button->set_default_cursor_shape(Control::CURSOR_POINTING_HAND);
	button->set_mouse_filter(Control::MOUSE_FILTER_STOP);
	if (p_font.is_valid()) {
		button->add_theme_font_override("font", p_font);
	}
	return button;
}

} // namespace

void Player::make_map_label(const Ref<Font> &p_font, Control *p_parent, const String &p_text, const Color &p_color, float p_x, float p_z) const {
	Label *label = make_map_text(p_font, p_text, 13, p_color);
	label->set_horizontal_alignment(HORIZONTAL_ALIGNMENT_CENTER);
	label->add_theme_color_override("font_outline_color", Color(0.12f, 0.1f, 0.08f, 0.92f));
	label->add_theme_constant_override("outline_size", 5);
	// Unlike chart_point this does not clamp, so the coordinates must lie inside the span. The
	// waterfall at (97, 87) lands on pixel (414, 394); the next line shifts the 96 by 18 box by
	// half its size to centre it there.
	const Vector2 at((p_x / MAP_SPAN + 0.5f) * CHART_SIZE, (p_z / MAP_SPAN + 0.5f) * CHART_SIZE);
	place(label, at + Vector2(-48.0f, -9.0f), Vector2(96.0f, 18.0f));
	p_parent->add_child(label);
}

// The order of add_child calls matters: later siblings are drawn on top and are offered the mouse
// first. Call this once, since a second call would overwrite the stored pointers and leave the
// first tree in place. The layer becomes a child of the player and is freed with it.
void Player::build_map() {
	const Ref<Font> font = load_game_font();
	map_layer = memnew(CanvasLayer);
	map_layer->set_layer(10);
	add_child(map_layer);

	ColorRect *backdrop = memnew(ColorRect);
	backdrop->set_anchors_preset(Control::PRESET_FULL_RECT);
	backdrop->set_color(Color(0.06f, 0.07f, 0.06f, 0.7f));
	// Stops clicks from passing through to controls below, and lets a left click outside the frame
	// close the map.
	backdrop->set_mouse_filter(Control::MOUSE_FILTER_STOP);
	backdrop->set_default_cursor_shape(Control::CURSOR_ARROW);
	backdrop->connect("gui_input", Callable(this, "_on_map_bg_gui_input"));
	map_layer->add_child(backdrop);

	map_frame = memnew(Control);
	map_frame->set_anchors_preset(Control::PRESET_CENTER);
	// Around a centred anchor these offsets give a fixed frame of 540 by 620 pixels, whatever the
	// window size. The positions of its children rely on those numbers.
	map_frame->set_offset(SIDE_LEFT, -270.0f);
	map_frame->set_offset(SIDE_RIGHT, 270.0f);
	map_frame->set_offset(SIDE_TOP, -310.0f);
	map_frame->set_offset(SIDE_BOTTOM, 310.0f);
	// A click on the frame must end here; if it reached the backdrop it would close the map.
	map_frame->set_mouse_filter(Control::MOUSE_FILTER_STOP);
	map_layer->add_child(map_frame);

	PanelContainer *sheet = memnew(PanelContainer);
	sheet->set_anchors_preset(Control::PRESET_FULL_RECT);
	Ref<StyleBoxFlat> sheet_style = bordered_box(Color(0.955f, 0.925f, 0.86f, 0.99f), Color(0.45f, 0.33f, 0.2f, 0.99f), 7, 20);
	sheet_style->set_shadow_color(Color(0.1f, 0.08f, 0.06f, 0.45f));
	sheet_style->set_shadow_size(30);
	sheet_style->set_shadow_offset(Vector2(0.0f, 12.0f));
	sheet->add_theme_stylebox_override("panel", sheet_style);
	map_frame->add_child(sheet);

	Panel *rule = memnew(Panel);
	rule->set_anchors_preset(Control::PRESET_FULL_RECT);
	rule->set_offset(SIDE_LEFT, 11.0f);
	rule->set_offset(SIDE_TOP, 11.0f);
	rule->set_offset(SIDE_RIGHT, -11.0f);
	rule->set_offset(SIDE_BOTTOM, -11.0f);
	// This outline covers the whole sheet, so it has to let the mouse through.
	rule->set_mouse_filter(Control::MOUSE_FILTER_IGNORE);
	rule->add_theme_stylebox_override("panel", bordered_box(Color(0.0f, 0.0f, 0.0f, 0.0f), Color(0.28f, 0.2f, 0.12f, 0.55f), 2, 12));
	map_frame->add_child(rule);

	Button *cross = make_map_button(font, String::utf8("✕"), 16);
	place(cross, Vector2(494.0f, 14.0f), Vector2(32.0f, 32.0f));
	cross->add_theme_stylebox_override("normal", flat_box(Color(0.85f, 0.4f, 0.3f, 0.15f), 16));
	cross->add_theme_stylebox_override("hover", flat_box(Color(0.85f, 0.4f, 0.3f, 0.9f), 16));
	cross->add_theme_stylebox_override("pressed", flat_box(Color(0.85f, 0.4f, 0.3f, 0.9f), 16));
	cross->add_theme_color_override("font_color", Color(0.55f, 0.38f, 0.28f, 1.0f));
	cross->add_theme_color_override("font_hover_color", Color(1.0f, 1.0f, 1.0f, 1.0f));
	cross->connect("pressed", Callable(this, "toggle_map"));
	map_frame->add_child(cross);

	Label *badge = make_map_text(font, String::utf8(" 🧭 探险手记 · 苍湖舆图 "), 12, MARK_INK);
	badge->set_horizontal_alignment(HORIZONTAL_ALIGNMENT_CENTER);
	// The radius is far above half the height, and Godot shrinks it to fit, which rounds the ends
	// fully.
	badge->add_theme_stylebox_override("normal", bordered_box(Color(0.62f, 0.47f, 0.3f, 0.96f), Color(0.28f, 0.2f, 0.12f, 0.9f), 2, 999));
	place(badge, Vector2(195.0f, 14.0f), Vector2(150.0f, 22.0f));
	map_frame->add_child(badge);

	Label *heading = make_map_text(font, String::utf8("✦ 苍湖旷野全景舆图 ✦"), 20, Color(0.24f, 0.18f, 0.12f, 1.0f));
	heading->set_horizontal_alignment(HORIZONTAL_ALIGNMENT_CENTER);
	place(heading, Vector2(0.0f, 38.0f), Vector2(540.0f, 30.0f));
	map_frame->add_child(heading);

	Label *instruction = make_map_text(font, String::utf8("移动瞄准星，轻触舆图任意位置即可瞬息漫游传送"), 12, Color(0.55f, 0.48f, 0.4f, 1.0f));
	instruction->set_horizontal_alignment(HORIZONTAL_ALIGNMENT_CENTER);
	place(instruction, Vector2(0.0f, 68.0f), Vector2(540.0f, 20.0f));
	map_frame->add_child(instruction);

	Control *holder = memnew(Control);
	// A margin of 50 on both sides centres the 440 pixel chart in the 540 pixel frame. Positions
	// inside the holder are chart pixels.
	place(holder, Vector2(50.0f, 92.0f), Vector2(CHART_SIZE, CHART_SIZE));
	map_frame->add_child(holder);

	PanelContainer *mat = memnew(PanelContainer);
	place(mat, Vector2(-4.0f, -4.0f), Vector2(448.0f, 448.0f));
	mat->add_theme_stylebox_override("panel", bordered_box(Color(0.92f, 0.89f, 0.82f, 1.0f), Color(0.55f, 0.42f, 0.28f, 1.0f), 3, 22));
	holder->add_child(mat);

	TextureRect *chart = memnew(TextureRect);
	chart->set_texture(ImageTexture::create_from_image(paint_map_chart()));
	chart->set_stretch_mode(TextureRect::STRETCH_SCALE);
	// Without this the texture's own size would be the control's minimum and could override the
	// size set by place below, so it has to come first.
	chart->set_expand_mode(TextureRect::EXPAND_IGNORE_SIZE);
	place(chart, Vector2(), Vector2(CHART_SIZE, CHART_SIZE));
	chart->set_mouse_filter(Control::MOUSE_FILTER_STOP);
	chart->set_default_cursor_shape(Control::CURSOR_POINTING_HAND);
	chart->connect("gui_input", Callable(this, "_on_map_gui_input"));
	chart->connect("mouse_exited", Callable(this, "_on_map_mouse_exited"));
	holder->add_child(chart);
	map_chart = chart;

	for (const PlaceLabel &label : PLACES) {
		make_map_label(font, holder, String::utf8(label.text), label.colour, label.x, label.z);
	}

	// The marker has no size of its own: its origin is the exact point and its children are offset
	// by half their size. It stays hidden until toggle_map has placed it.
	map_player_marker = memnew(Control);
	map_player_marker->set_mouse_filter(Control::MOUSE_FILTER_IGNORE);
	map_player_marker->set_visible(false);
	map_player_marker->add_child(make_rect(Color(0.92f, 0.28f, 0.2f, 1.0f), Vector2(-6.0f, -6.0f), Vector2(12.0f, 12.0f)));
	map_player_marker->add_child(make_rect(Color(1.0f, 0.95f, 0.6f, 1.0f), Vector2(-3.0f, -3.0f), Vector2(6.0f, 6.0f)));
	Label *traveller = make_map_text(font, String::utf8("📍 旅人"), 11, Color(0.85f, 0.2f, 0.15f, 1.0f));
	place(traveller, Vector2(-18.0f, -24.0f), Vector2());
	map_player_marker->add_child(traveller);
	holder->add_child(map_player_marker);

	for (const Mark &mark : MARKS) {
		Control *node = memnew(Control);
		node->set_name(mark.node);
		node->set_mouse_filter(Control::MOUSE_FILTER_IGNORE);
		place(node, chart_point(mark.x, mark.z, Vector2(CHART_SIZE, CHART_SIZE)), Vector2());
		node->add_child(make_rect(mark.dot, Vector2(-4.0f, -4.0f), Vector2(8.0f, 8.0f)));
		Label *text = make_map_text(font, String::utf8(mark.text), 11, MARK_INK);
		place(text, mark.label_offset, Vector2());
		node->add_child(text);
		holder->add_child(node);
	}

	Control *compass = memnew(Control);
	compass->set_name("Compass");
	compass->set_mouse_filter(Control::MOUSE_FILTER_IGNORE);
	place(compass, Vector2(396.0f, 14.0f), Vector2());
	for (int k = 0; k < 4; k++) {
		ColorRect *bar = make_rect(Color(0.28f, 0.2f, 0.12f, 0.55f), Vector2(-1.0f, -11.0f), Vector2(2.0f, 22.0f));
		// The pivot is the middle of the 2 by 22 bar. Turns of 0, 45, 90 and 135 degrees make an
		// eight-pointed star; a fifth bar at 180 would cover the first.
		bar->set_pivot_offset(Vector2(1.0f, 11.0f));
		bar->set_rotation(float(k) * float(Math_PI) / 4.0f);
		compass->add_child(bar);
	}
	// North is up, which is negative z, because a smaller z gives a smaller chart y.
	Label *north = make_map_text(font, "N", 12, Color(0.28f, 0.2f, 0.12f, 1.0f));
	place(north, Vector2(-5.0f, -28.0f), Vector2());
	compass->add_child(north);
	holder->add_child(compass);

	map_crosshair = memnew(Control);
	// The crosshair sits right under the pointer. If it took the mouse, the chart would lose its
	// motion events and report the pointer as gone.
	map_crosshair->set_mouse_filter(Control::MOUSE_FILTER_IGNORE);
	map_crosshair->set_visible(false);
	PanelContainer *ring = memnew(PanelContainer);
	ring->set_mouse_filter(Control::MOUSE_FILTER_IGNORE);
	place(ring, Vector2(-16.0f, -16.0f), Vector2(32.0f, 32.0f));
	Ref<StyleBoxFlat> ring_style = bordered_box(Color(0.98f, 0.85f, 0.35f, 0.16f), Color(1.0f, 0.88f, 0.38f, 0.95f), 2, 16);
	ring_style->set_shadow_color(Color(0.95f, 0.65f, 0.18f, 0.55f));
	ring_style->set_shadow_size(8);
	ring->add_theme_stylebox_override("panel", ring_style);
	map_crosshair->add_child(ring);
	map_crosshair->add_child(make_rect(Color(1.0f, 0.32f, 0.22f, 1.0f), Vector2(-2.5f, -2.5f), Vector2(5.0f, 5.0f)));
	// The ticks run from 18 to 23 pixels from the centre, 2 pixels outside the ring's radius of
	// 16.
	const Color tick(1.0f, 0.88f, 0.38f, 0.9f);
	map_crosshair->add_child(make_rect(tick, Vector2(-1.0f, -23.0f), Vector2(2.0f, 5.0f)));
	map_crosshair->add_child(make_rect(tick, Vector2(-1.0f, 18.0f), Vector2(2.0f, 5.0f)));
	map_crosshair->add_child(make_rect(tick, Vector2(-23.0f, -1.0f), Vector2(5.0f, 2.0f)));
	map_crosshair->add_child(make_rect(tick, Vector2(18.0f, -1.0f), Vector2(5.0f, 2.0f)));
	holder->add_child(map_crosshair);

	map_info_label = make_map_text(font, String::utf8("🧭 当前位置: X=0.0, Z=0.0  ·  移动瞄准星轻触瞬息漫游"), 12, Color(0.48f, 0.38f, 0.28f, 1.0f));
	map_info_label->set_horizontal_alignment(HORIZONTAL_ALIGNMENT_CENTER);
	place(map_info_label, Vector2(0.0f, 538.0f), Vector2(540.0f, 22.0f));
	map_frame->add_child(map_info_label);

	Button *roll_up = make_map_button(font, String::utf8("✦ 卷起舆图 (M / ESC) ✦"), 13);
	place(roll_up, Vector2(160.0f, 568.0f), Vector2(220.0f, 36.0f));
	const Ref<StyleBoxFlat> rest = bordered_box(Color(0.62f, 0.47f, 0.3f, 0.99f), Color(0.28f, 0.2f, 0.12f, 1.0f), 2, 18);
	const Ref<StyleBoxFlat> lit = bordered_box(Color(0.72f, 0.58f, 0.38f, 1.0f), Color(1.0f, 0.92f, 0.62f, 1.0f), 1, 18);
	roll_up->add_theme_stylebox_override("normal", rest);
	roll_up->add_theme_stylebox_override("pressed", rest);
	roll_up->add_theme_stylebox_override("hover", lit);
	roll_up->add_theme_stylebox_override("focus", lit);
	roll_up->add_theme_color_override("font_color", Color(1.0f, 0.97f, 0.92f, 1.0f));
	roll_up->add_theme_color_override("font_hover_color", Color(1.0f, 1.0f, 1.0f, 1.0f));
	roll_up->connect("pressed", Callable(this, "toggle_map"));
	map_frame->add_child(roll_up);

	// toggle_map goes by is_map_open and not by the layer, so that flag must be false while the
	// layer is hidden here.
	map_layer->set_visible(false);
}

// One switch for the key, both buttons, the backdrop and teleport_to. It does nothing until
// build_map has made the layer.
void Player::toggle_map() {
	if (!map_layer) {
		return;
	}
	if (!is_map_open) {
		is_map_open = true;
		// Forgets the last aim so that the first motion after opening replaces the position text,
		// even at the same spot.
		map_aim = NO_AIM;
		const Vector3 position = get_global_position();
		if (map_player_marker && map_chart) {
			map_player_marker->set_position(chart_point(position.x, position.z, map_chart->get_size()));
			map_player_marker->set_visible(true);
		}
		if (map_info_label) {
			map_info_label->set_text(position_line(position, "  ·  移动瞄准星轻触瞬息漫游"));
		}
		if (map_crosshair) {
			map_crosshair->set_visible(false);
		}
		map_layer->set_visible(true);
		// The crosshair takes the place of the system cursor. The mode is hidden and not captured
		// because a captured mouse gives no usable position on the chart.
		Input::get_singleton()->set_mouse_mode(Input::MOUSE_MODE_HIDDEN);
		// With this off, _input no longer adds motion to mouse_delta, so the camera rests while
		// the map is open.
		mouse_captured = false;
		if (ui_voice) {
			play_ui_sound(2);
		}
		return;
	}
	is_map_open = false;
	map_layer->set_visible(false);
	Input::get_singleton()->set_mouse_mode(Input::MOUSE_MODE_CAPTURED);
	// Drops leftover motion so that the view does not jump when mouse look resumes.
	mouse_delta = Vector2();
	mouse_captured = true;
	// The click that closed the map is not a new press for mouse look.
	mouse_press_latch = true;
	if (ui_voice) {
		play_ui_sound(1);
	}
}

void Player::_on_map_bg_gui_input(const Ref<InputEvent> &p_event) {
	Ref<InputEventMouseButton> button = p_event;
	// Only the press counts. Acting on the release too would toggle twice in one click.
	if (button.is_valid() && button->is_pressed() && button->get_button_index() == MOUSE_BUTTON_LEFT) {
		toggle_map();
	}
}

void Player::_on_map_gui_input(const Ref<InputEvent> &p_event) {
	Ref<InputEventMouseMotion> motion = p_event;
	if (motion.is_valid()) {
		const Vector2 at = motion->get_position();
		if (map_crosshair) {
			// Event positions are local to the chart. They fit the crosshair unchanged because the
			// chart sits at the origin of the holder, the parent of both.
			map_crosshair->set_position(at);
			if (!map_crosshair->is_visible()) {
				map_crosshair->set_visible(true);
			}
		}
		if (!map_chart || !map_info_label) {
			return;
		}
		const Vector2 size = map_chart->get_size();
		if (!(size.x > 0.0f) || !(size.y > 0.0f)) {
			return;
		}
		// The inverse of chart_point without its clamp: pixel 330 of 440 is 0.75, less 0.5 is
		// 0.25, times 220 gives 55.
		const float x = (at.x / size.x - 0.5f) * MAP_SPAN;
		const float z = (at.y / size.y - 0.5f) * MAP_SPAN;
		// Skips rebuilding the text for moves under half a unit, about one pixel at the design
		// size. The y of map_aim holds the world z.
		if (std::fabs(x - map_aim.x) >= 0.5f || std::fabs(z - map_aim.y) >= 0.5f) {
			map_aim = Vector2(x, z);
			map_info_label->set_text(String::utf8("🎯 准星指向: X=") + one_decimal(x) + ", Z=" + one_decimal(z) + String::utf8("  ·  轻触瞬息漫游"));
		}
		return;
	}
	Ref<InputEventMouseButton> button = p_event;
	if (!button.is_valid() || !button->is_pressed() || button->get_button_index() != MOUSE_BUTTON_LEFT || !map_chart) {
		return;
	}
	const Vector2 size = map_chart->get_size();
	if (!(size.x > 0.0f) || !(size.y > 0.0f)) {
		return;
	}
	// The target is worked out afresh from the click, because map_aim can lag behind the pointer
	// by almost half a unit.
	const Vector2 at = button->get_position();
	const float x = (at.x / size.x - 0.5f) * MAP_SPAN;
	const float z = (at.y / size.y - 0.5f) * MAP_SPAN;
	TerrainBuilder *ground = keep_terrain(terrain, this, Lookup::SIBLING, true);
	// teleport_to adds another 0.35, so the player arrives 0.7 above the ground, or at 1.2 when
	// there is no terrain to ask.
	const float y = ground ? ground->height_at(x, z) + 0.35f : 0.85f;
	teleport_to(Vector3(x, y, z));
}

void Player::_on_map_mouse_exited() {
	if (map_crosshair) {
		map_crosshair->set_visible(false);
	}
	// Clearing the aim makes the info line update again when the pointer returns to the same
	// place.
	map_aim = NO_AIM;
	if (map_info_label) {
		map_info_label->set_text(position_line(get_global_position(), "  ·  轻触舆图任意处瞬息漫游"));
	}
}

// Works with the map open or closed. The lift puts the player slightly above the requested point,
// and the cleared velocity keeps earlier running or falling speed from carrying over.
void Player::teleport_to(const Vector3 &p_position) {
	set_global_position(p_position + Vector3(0.0f, 0.35f, 0.0f));
	set_velocity(Vector3());
	if (is_map_open) {
		toggle_map();
	}
	if (hint_label) {
		hint_label->set_text(String::utf8("✨ 已传送至目标位置"));
		hint_label->set_visible(true);
		// _update_hint_hold hides the message after these three seconds, unless an interaction
		// target needs the label by then.
		hint_timer = 3.0f;
	}
	if (ui_voice) {
		// Comes after toggle_map, so on the shared voice this sound replaces the closing sound
		// just started there.
		play_ui_sound(2);
	}
}

} // namespace godot
