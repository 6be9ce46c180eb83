/*
 * Runs sleep as a timed state, advanced by each call of sleep_frame. start_sleep lays the figure
 * down and decides whether the morning belongs to a new day; sleep_frame holds it there and passes
 * the time step to update_sleep, which fades the overlay and moves the sky while the screen is
 * dark. stop_sleep ends it, either when sleep_time runs out or on an early key press.
 * build_sleep_overlay makes the nodes for the fade, and the other methods test them for null, so
 * sleep also runs without an overlay.
 */
#include "entities/player/player.h"

#include "interactables/bed.h"
#include "kit/lookup.h"
#include "world/sky_cycle.h"

#include <godot_cpp/classes/canvas_layer.hpp>
#include <godot_cpp/classes/color_rect.hpp>
#include <godot_cpp/classes/font.hpp>
#include <godot_cpp/classes/global_constants.hpp>
#include <godot_cpp/classes/input.hpp>
#include <godot_cpp/classes/label.hpp>
#include <godot_cpp/classes/resource_loader.hpp>
#include <godot_cpp/classes/scene_tree.hpp>
#include <godot_cpp/variant/typed_array.hpp>

#include <algorithm>
#include <cmath>

namespace godot {

namespace {

const float WAKE_TIME_OF_DAY = 0.28f;
// Seconds of sleep_time: clear until 0.9, darkening until 1.8, dark until 2.8, then clearing until
// 3.8. The last stretch must stay one second long, because update_sleep fades with 1 - s and does
// not divide by its length.
const float FADE_IN_START = 0.9f;
const float DARK_START = 1.8f;
const float FADE_OUT_START = 2.8f;
const float SLEEP_END = 3.8f;
const float EARLY_WAKE_AFTER = 0.6f;
const Color TITLE_COLOR(1.0f, 0.94f, 0.82f);
const Color SUBTITLE_COLOR(0.85f, 0.8f, 0.7f);

// Starts with alpha 0, so the text stays unseen until update_sleep raises it. The offsets are
// measured from the centre, giving a box 600 wide, and the caller must add the label to the tree.
Label *make_sleep_label(const Ref<Font> &p_font, float p_top, float p_bottom, int p_size, const Color &p_color) {
	Label *label = memnew(Label);
	label->set_anchors_preset(Control::PRESET_CENTER);
	label->set_offset(SIDE_LEFT, -300.0f);
	label->set_offset(SIDE_TOP, p_top);
	label->set_offset(SIDE_RIGHT, 300.0f);
	label->set_offset(SIDE_BOTTOM, p_bottom);
	label->set_horizontal_alignment(HORIZONTAL_ALIGNMENT_CENTER);
	label->add_theme_font_size_override("font_size", p_size);
	label->add_theme_color_override("font_color", Color(p_color.r, p_color.g, p_color.b, 0.0f));
	if (p_font.is_valid()) {
		label->add_theme_font_override("font", p_font);
	}
	return label;
}

} // namespace

void Player::build_sleep_overlay() {
	Ref<Font> font;
	if (ResourceLoader *loader = ResourceLoader::get_singleton()) {
		const String font_path = "res://assets/fonts/NotoSansSC-Regular.ttf";
		if (loader->exists(font_path)) {
			font = loader->load(font_path);
		}
	}
	sleep_layer = memnew(CanvasLayer);
	sleep_layer->set_layer(12);
	add_child(sleep_layer);
	sleep_shade = memnew(ColorRect);
	sleep_shade->set_anchors_preset(Control::PRESET_FULL_RECT);
	sleep_shade->set_color(Color(0.0f, 0.0f, 0.0f, 0.0f));
	// Otherwise this full-screen rectangle would take mouse events meant for what lies under it.
	sleep_shade->set_mouse_filter(Control::MOUSE_FILTER_IGNORE);
	sleep_layer->add_child(sleep_shade);
	sleep_title = make_sleep_label(font, -40.0f, 20.0f, 38, TITLE_COLOR);
	sleep_layer->add_child(sleep_title);
	sleep_subtitle = make_sleep_label(font, 30.0f, 70.0f, 22, SUBTITLE_COLOR);
	sleep_layer->add_child(sleep_subtitle);
	sleep_layer->set_visible(false);
}

void Player::start_sleep(const Vector3 &p_bed_pos, float p_yaw) {
	is_sleeping = true;
	sleep_bed_pos = p_bed_pos;
	sleep_bed_yaw = p_yaw;
	sleep_sky_done = false;
	wake_armed = false;
	sleep_time = 0.0f;
	set_global_position(p_bed_pos + Vector3(0.0f, 0.38f, 0.0f));
	set_velocity(Vector3());

	// Tipped onto its back about its own x axis, then turned to lie along the bed.
	const Basis lying = Basis(Vector3(0.0f, 1.0f, 0.0f), p_yaw + float(Math_PI) * 0.5f) * Basis(Vector3(1.0f, 0.0f, 0.0f), -float(Math_PI) * 0.5f);
	sleep_pose_basis = lying;
	// Picks the offset so that the point 0.9 up the figure's own y axis ends at 0.26 above the
	// player's origin, however the bed is turned.
	sleep_pose_offset = Vector3(0.0f, 0.26f, 0.0f) - lying.xform(Vector3(0.0f, 0.9f, 0.0f));
	if (model) {
		model->set_transform(Transform3D(sleep_pose_basis, sleep_pose_offset));
	}

	// Between midnight and the waking hour the night is already this day's.
	SkyCycle *day_sky = find_sibling<SkyCycle>(this, "SkyCycle");
	// Lying down at 0.9 gives 1, so the calendar moves on; at 0.1 it gives 0 and only the clock
	// changes.
	sleep_day_step = (!day_sky || day_sky->time_of_day > WAKE_TIME_OF_DAY) ? 1 : 0;
	sleep_wake_time = WAKE_TIME_OF_DAY;

	if (sleep_layer) {
		sleep_layer->set_visible(true);
		if (sleep_title) {
			sleep_title->set_text(String::utf8("—— 一夜好眠 ——"));
		}
		if (sleep_subtitle) {
			sleep_subtitle->set_text(String::utf8("星河长明，清晨破晓而来..."));
		}
	}
	if (ui_voice) {
		play_ui_sound(0);
	}
}

void Player::sleep_frame(double p_delta) {
	set_velocity(Vector3());
	move_and_slide();
	// The pose goes first because update_sleep may call stop_sleep, which stands the model up
	// again; done afterwards, it would lay a woken player back down.
	if (model) {
		model->set_transform(Transform3D(sleep_pose_basis, sleep_pose_offset + Vector3(0.0f, 0.018f * std::sin(1.55f * sleep_time), 0.0f)));
	}
	update_sleep(p_delta);
	if (!is_sleeping) {
		return;
	}
	// The press that lay the player down must be let go before another one wakes them.
	static const StringName interact("interact");
	static const StringName jump("jump");
	const bool held = action_or_key(interact, KEY_E) || action_or_key(jump, KEY_SPACE);
	if (held) {
		if (wake_armed && sleep_time > EARLY_WAKE_AFTER) {
			stop_sleep();
		}
	} else {
		wake_armed = true;
	}
}

void Player::update_sleep(double p_delta) {
	if (!is_sleeping) {
		return;
	}
	sleep_time += float(p_delta);
	const float t = sleep_time;
	float shade_alpha = 0.0f;
	float text_alpha = 0.0f;
	if (t < FADE_IN_START) {
	} else if (t < DARK_START) {
		shade_alpha = (t - FADE_IN_START) / (DARK_START - FADE_IN_START);
		text_alpha = shade_alpha;
	} else if (t < FADE_OUT_START) {
		shade_alpha = 1.0f;
		text_alpha = 1.0f;
		// This branch runs for about a second of frames, so the flag keeps the days from advancing
		// more than once.
		if (!sleep_sky_done) {
			sleep_sky_done = true;
			if (SkyCycle *day_sky = find_sibling<SkyCycle>(this, "SkyCycle")) {
				day_sky->time_of_day = sleep_wake_time;
				if (sleep_day_step > 0) {
					day_sky->advance_days(sleep_day_step);
				}
			}
		}
	} else if (t < SLEEP_END) {
		const float s = t - FADE_OUT_START;
		shade_alpha = 1.0f - s;
		text_alpha = std::max(0.0f, 1.0f - 1.5f * s);
	} else {
		stop_sleep();
		return;
	}
	if (sleep_shade) {
		sleep_shade->set_color(Color(0.04f, 0.04f, 0.06f, shade_alpha));
	}
	if (sleep_title) {
		sleep_title->add_theme_color_override("font_color", Color(TITLE_COLOR.r, TITLE_COLOR.g, TITLE_COLOR.b, text_alpha));
	}
	if (sleep_subtitle) {
		sleep_subtitle->add_theme_color_override("font_color", Color(SUBTITLE_COLOR.r, SUBTITLE_COLOR.g, SUBTITLE_COLOR.b, text_alpha));
	}
}

// Ends sleep once; a second call, even one made from a bed's wake_up, returns at once because
// is_sleeping is cleared first.
void Player::stop_sleep() {
	if (!is_sleeping) {
		return;
	}
	is_sleeping = false;
	sleep_time = 0.0f;
	sleep_sky_done = false;
	if (sleep_layer) {
		sleep_layer->set_visible(false);
		if (sleep_shade) {
			sleep_shade->set_color(Color(0.0f, 0.0f, 0.0f, 0.0f));
		}
	}
	// A bed that is not in use ignores the call; a sleeping one clears its flag.
	if (SceneTree *tree = get_tree()) {
		const TypedArray<Node> nodes = tree->get_nodes_in_group("interactables");
		for (int64_t i = 0; i < nodes.size(); i++) {
			Bed *bed = Object::cast_to<Bed>(nodes[i]);
			if (bed && bed->has_method("wake_up")) {
				bed->call("wake_up");
			}
		}
	}
	// Stands the player 1.25 from the stored bed position in the direction of its yaw: for a bed
	// at (2, 1, 5) with yaw 0 that is (2, 0.7, 6.25).
	set_global_position(Vector3(sleep_bed_pos.x + 1.25f * std::sin(sleep_bed_yaw), sleep_bed_pos.y - 0.3f, sleep_bed_pos.z + 1.25f * std::cos(sleep_bed_yaw)));
	if (model) {
		model->set_rotation(Vector3());
		model->set_position(Vector3());
	}
	if (hint_label) {
		hint_label->set_text(String::utf8("☀️ 清晨来临，精神焕发！"));
		hint_label->set_visible(true);
	}
	if (ui_voice) {
		play_ui_sound(2);
	}
}

} // namespace godot
