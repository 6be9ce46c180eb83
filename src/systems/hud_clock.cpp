/*
 * Builds the clock pill and keeps it in step with a SkyCycle node. READY creates the widgets and
 * fills them once, and from then on each process frame calls refresh, which finds the sky, derives
 * the displayed values from its time and day count, and passes the moon phase on to draw_icon. The
 * cached values and icon_key hold what is on screen, so unchanged frames stop after a comparison.
 */
#include "systems/hud_clock.h"

#include "kit/editor.h"
#include "kit/font.h"
#include "ui_styles.h"
#include "world/sky_cycle.h"

#include <godot_cpp/classes/h_box_container.hpp>
#include <godot_cpp/classes/image.hpp>
#include <godot_cpp/classes/label.hpp>
#include <godot_cpp/classes/panel_container.hpp>
#include <godot_cpp/classes/texture_rect.hpp>
#include <godot_cpp/core/class_db.hpp>
#include <godot_cpp/core/math.hpp>

#include <cmath>

namespace godot {

namespace {

// Ordered by eighths of the lunar cycle: index 0 is the new moon and index 4 the full moon,
// matching the shapes draw_icon produces for phases 0 and 0.5.
const char *const MOON_NAMES[8] = { "新月", "娥眉月", "上弦月", "盈凸月", "满月", "亏凸月", "下弦月", "残月" };

// A remainder in [0, p_n) also for a negative value, so it always indexes a table.
int wrap_index(long p_value, int p_n) {
	// C++ gives the remainder the sign of the dividend: -1 % 8 is -1, which the next line turns
	// into 7.
	const long r = p_value % p_n;
	return int(r < 0 ? r + p_n : r);
}

String two_digits(int p_value) {
	return String::num_int64(p_value).pad_zeros(2);
}

} // namespace

void HUDClock::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_sky_cycle_path", "path"), &HUDClock::set_sky_cycle_path);
	ClassDB::bind_method(D_METHOD("get_sky_cycle_path"), &HUDClock::get_sky_cycle_path);
	ADD_PROPERTY(PropertyInfo(Variant::NODE_PATH, "sky_cycle_path"), "set_sky_cycle_path", "get_sky_cycle_path");
}

void HUDClock::_notification(int p_what) {
	switch (p_what) {
		case NOTIFICATION_READY: {
			if (in_editor()) {
				return;
			}
			_build();
			refresh();
			set_process(true);
		} break;
		case NOTIFICATION_PROCESS: {
			refresh();
		} break;
		default:
			break;
	}
}

void HUDClock::set_sky_cycle_path(const NodePath &p_path) {
	sky_cycle_path = p_path;
}

String HUDClock::moon_name(int p_index) {
	return String::utf8(MOON_NAMES[wrap_index(p_index, 8)]);
}

void HUDClock::_build() {
	PanelContainer *pill = memnew(PanelContainer);
	pill->set_name("ClockPill");
	pill->set_anchors_preset(Control::PRESET_CENTER_TOP);
	pill->set_offset(SIDE_TOP, 10.0f);
	pill->add_theme_stylebox_override("panel", make_wood_panel_style(12.0f, 14.0f, Color(1.0f, 1.0f, 1.0f, 0.96f)));
	add_child(pill);

	row = memnew(HBoxContainer);
	row->set_alignment(BoxContainer::ALIGNMENT_CENTER);
	row->add_theme_constant_override("separation", 10);
	pill->add_child(row);

	icon = memnew(TextureRect);
	icon->set_custom_minimum_size(Vector2(34.0f, 34.0f));
	icon->set_stretch_mode(TextureRect::STRETCH_KEEP_ASPECT_CENTERED);
	row->add_child(icon);

	label = memnew(Label);
	label->set_horizontal_alignment(HORIZONTAL_ALIGNMENT_CENTER);
	label->add_theme_font_size_override("font_size", 30);
	const Ref<Font> font = load_game_font();
	if (font.is_valid()) {
		label->add_theme_font_override("font", font);
	}
	label->add_theme_color_override("font_color", Color(0.97f, 0.93f, 0.84f, 1.0f));
	label->add_theme_color_override("font_outline_color", Color(0.28f, 0.2f, 0.12f, 1.0f));
	label->add_theme_constant_override("outline_size", 4);
	row->add_child(label);
}

void HUDClock::refresh() {
	if (!label) {
		return;
	}
	// The sky is looked up by path only when the kept reference yields nothing, so a sky that
	// appears late or is replaced is picked up by a later frame.
	SkyCycle *sky_node = sky.get();
	if (!sky_node) {
		sky_node = Object::cast_to<SkyCycle>(get_node_or_null(sky_cycle_path));
		sky.set(sky_node);
	}
	if (!sky_node) {
		if (row) {
			row->set_visible(false);
		}
		return;
	}
	row->set_visible(true);

	// The sky keeps its clock in [0, 1); a value outside it still reads as a time of that day.
	const float t = sky_node->time_of_day;
	// A time of 0.75 gives 1080 minutes, shown as 18:00; -0.25 gives -360, which wraps to the same
	// 1080. The fmod comes before the cast so that a huge value still fits a long.
	const double day_minutes = std::isfinite(t) ? std::trunc(double(t * 1440.0f)) : 0.0;
	const int minutes = wrap_index(long(std::fmod(day_minutes, 1440.0)), 1440);
	// A daily sine wave between 11 and 23 degrees: 11 at midnight, 17 at 06:00, 23 at noon and 17
	// again at 18:00.
	const int temperature = int(std::lround(std::sin((t - 0.25f) * float(Math_TAU)) * 6.0f + 17.0f));
	const int day = sky_node->day_count;
	// The moon repeats after eight days. Day 1 gives 0.5, a full moon; day 5 reaches 1.0, which
	// wraps to 0, the new moon; day 9 is full again. Widening to 64 bits keeps the subtraction
	// from overflowing.
	const float phase = std::fmod(float(int64_t(day) - 1) * 0.125f + 0.5f, 1.0f);
	const int moon_index = wrap_index(std::lround(phase * 8.0f), 8);
	const String phase_name = sky_node->get_phase_name();

	// The caches start at -1 and minutes lie in 0 to 1439, so the first refresh is certain to
	// write the text.
	if (minutes != cached_minutes || day != cached_day || temperature != cached_temperature || moon_index != cached_moon_index || phase_name != cached_phase_name) {
		cached_minutes = minutes;
		cached_day = day;
		cached_temperature = temperature;
		cached_moon_index = moon_index;
		cached_phase_name = phase_name;
		const String separator = String::utf8("  ·  ");
		label->set_text(two_digits(minutes / 60) + ":" + two_digits(minutes % 60) + separator + phase_name + separator + moon_name(moon_index) + String::utf8("  ·  第 ") + String::num_int64(day) + String::utf8(" 天  ·  ") + String::num_int64(temperature) + String::utf8("°C"));
	}
	draw_icon(phase);
}

// Paints the moon for a phase where 0 is new and 0.5 is full. The phase is compared in steps of
// 1/256; one day moves it by 32 steps, so the image is redrawn when the day changes.
void HUDClock::draw_icon(float p_phase) {
	const int key = int(std::lround(p_phase * 256.0f));
	if (key == icon_key && icon_texture.is_valid()) {
		return;
	}
	icon_key = key;
	Ref<Image> image = Image::create_empty(ICON_SIZE, ICON_SIZE, false, Image::FORMAT_RGBA8);
	const float c = std::cos(float(Math_TAU) * p_phase);
	for (int y = 0; y < ICON_SIZE; y++) {
		// Maps pixel centres to -1..1 across the disc; with 64 pixels the first centre is at
		// -0.984 and the last at 0.984.
		const float v = 2.0f * (float(y) + 0.5f) / float(ICON_SIZE) - 1.0f;
		for (int x = 0; x < ICON_SIZE; x++) {
			const float u = 2.0f * (float(x) + 0.5f) / float(ICON_SIZE) - 1.0f;
			const float d = std::sqrt(u * u + v * v);
			// Fades the rim over 1/24 of the radius, about 1.3 pixels. Pixels outside the disc are
			// skipped and keep the transparent fill of the empty image.
			const float e = (1.0f - d) * 24.0f;
			if (e <= 0.0f) {
				continue;
			}
			const float alpha = std::min(1.0f, e);
			const float w = std::sqrt(std::max(1.0f - v * v, 0.0f));
			// On each row w is half the disc's width, and w * c is where light meets shadow. At
			// phase 0, c is 1 and no pixel is lit; at 0.25, c is 0 and the right half is lit; at
			// 0.5, c is -1 and the whole disc is lit; at 0.75 the left half is.
			const bool lit = p_phase < 0.5f ? u > w * c : u < -w * c;
			image->set_pixel(x, y, lit ? Color(0.95f, 0.93f, 0.86f, alpha) : Color(0.24f, 0.28f, 0.38f, alpha));
		}
	}
	icon_texture = ImageTexture::create_from_image(image);
	if (icon) {
		icon->set_texture(icon_texture);
	}
}

} // namespace godot
