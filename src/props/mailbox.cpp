/*
 * This runs a mailbox that offers one letter for each day of the sky cycle. step notices a new day
 * and compares it with read_day, and the resulting read_today drives the prompt, the flag and what
 * interact does. open_letter marks the day as read, fills the overlay's labels and reports to the
 * director, and close_letter hides the overlay again. Both set a target for the door, which step
 * eases towards. The paper sound is begun as a job on entering the tree and collected in build.
 */
#include "props/mailbox.h"

#include "kit/clips.h"
#include "kit/easing.h"
#include "kit/editor.h"
#include "kit/font.h"
#include "kit/lookup.h"
#include "kit/mesh.h"
#include "kit/random.h"
#include "ui_styles.h"
#include "world/sky_cycle.h"

#include <godot_cpp/classes/center_container.hpp>
#include <godot_cpp/classes/color_rect.hpp>
#include <godot_cpp/classes/margin_container.hpp>
#include <godot_cpp/classes/panel_container.hpp>
#include <godot_cpp/classes/style_box_flat.hpp>
#include <godot_cpp/classes/style_box_texture.hpp>
#include <godot_cpp/classes/v_box_container.hpp>

#include <cmath>
#include <random>

namespace godot {

namespace {

const Color MAILBOX_POST_WOOD(0.44f, 0.31f, 0.18f);
const Color MAILBOX_SNOW_WHITE(0.92f, 0.95f, 1.0f);
const Color FLAG_RED(0.78f, 0.20f, 0.16f);
const Color OUTLINE(0.05f, 0.05f, 0.08f, 1.0f);
constexpr float FLAG_DOWN = -1.15f;

// letter_row yields 0 to 7, so its modulus and this array's size have to change together.
const char *const LINES[8] = {
	"今天湖面结了一层薄冰，踩上去会轻轻响。火堆边留了位置给你。",
	"早上有雾，码头上的灯还没灭。慢慢走，不着急。",
	"松鼠把松果藏到了柴堆后面。别告诉它，我看见啦。",
	"夜里星星很亮，北斗的勺子正对着湖心。",
	"炉子上的水开了，屋里都是木头和热茶的味道。",
	"院子里的雪又厚了一点，信箱差点打不开。",
	"昨天有颗流星划过。许愿这种事，要趁早。",
	"湖边的风把风筝线吹得嗡嗡响。记得收线，也记得抬头。",
};
const char *const HUNDREDTH_LETTER = "第一百封信。湖还在，屋子还在，火堆也还亮着。\n\n你从第一颗浆果走到今天，慢一点也没关系。\n\n往后的日子，也请多多关照。";

// Without a valid font the label keeps the one from its theme. The parent owns the label once it
// is added, and the returned pointer is just for further set-up.
Label *add_label(Node *p_parent, const Ref<Font> &p_font, int p_size, const Color &p_colour, int p_outline) {
	Label *label = memnew(Label);
	if (p_font.is_valid()) {
		label->add_theme_font_override("font", p_font);
	}
	label->add_theme_font_size_override("font_size", p_size);
	label->add_theme_color_override("font_color", p_colour);
	label->add_theme_color_override("font_outline_color", OUTLINE);
	label->add_theme_constant_override("outline_size", p_outline);
	p_parent->add_child(label);
	return label;
}

// A control that covers the screen would otherwise catch mouse input meant for what lies beneath
// it.
void fill_screen(Control *p_control) {
	p_control->set_anchors_preset(Control::PRESET_FULL_RECT);
	p_control->set_mouse_filter(Control::MOUSE_FILTER_IGNORE);
}

} // namespace

void Mailbox::_bind_methods() {
	bind_interactable_operations<Mailbox>();
	ClassDB::bind_method(D_METHOD("get_ui_open"), &Mailbox::get_ui_open);
	ClassDB::bind_method(D_METHOD("get_read_today"), &Mailbox::get_read_today);
	ClassDB::bind_method(D_METHOD("get_letter_day"), &Mailbox::get_letter_day);
	ClassDB::bind_method(D_METHOD("get_read_day"), &Mailbox::get_read_day);
	ClassDB::bind_method(D_METHOD("set_read_day", "day"), &Mailbox::set_read_day);
}

// The three texts match the three branches of interact and test the state in the same order, so
// the two should be changed together.
String Mailbox::get_prompt() const {
	if (ui_open) {
		return String::utf8("按 E 收起信");
	}
	return String::utf8(read_today ? "按 E 看看空信箱" : "按 E 读信");
}

// The point is given in local space, so it stays in front of the door however the mailbox is
// turned.
Vector3 Mailbox::get_interact_pos() const {
	return get_global_transform().xform(Vector3(0, 1.0f, 0.3f));
}

// Compares at once with the day step last took from the sky. When that day changes, step makes the
// same comparison again.
void Mailbox::set_read_day(int p_day) {
	read_day = p_day;
	read_today = p_day == letter_day;
}

int Mailbox::letter_row(int64_t p_day, int64_t p_weather) {
	// Days and weathers come from the save game too: take them in 64 bits so no value can overflow.
	const int64_t row = (7 * p_day + 3 * p_weather) % 8;
	// The remainder takes the sign of the dividend in C++: day -1 with weather 0 gives -7, which
	// becomes row 1.
	return static_cast<int>(row < 0 ? row + 8 : row);
}

String Mailbox::letter_text(int64_t p_day, int64_t p_weather) {
	// Day 100 has its own letter whatever the weather. The greeting and the closing line are put
	// around either kind.
	const String line = String::utf8(p_day == 100 ? HUNDREDTH_LETTER : LINES[letter_row(p_day, p_weather)]);
	return String::utf8("见字如面。\n\n") + line + String::utf8("\n\n今天也慢慢过。");
}

ClipSamples Mailbox::synth_rustle() {
	// The fixed seed makes the same rustle on each run.
	std::mt19937 noise(RUSTLE_SEED);
	float low = 0.0f;
	// The generator and the filter state are captured by reference and carry over from frame to
	// frame, so the result depends on the frames being made in order.
	return synth_samples(RUSTLE_FRAMES, [&noise, &low](int64_t p_frame) {
		const float t = clip_time(p_frame);
		// Half a sine wave: it rises to 1 at t = 0.15 and is back near 0 at 0.3. The fmin holds it
		// there, so anything later is practically silent.
		const float envelope = std::sin(std::fmin(t / 0.3f, 1.0f) * 3.14159f);
		const float n = rand_unit(noise) - 0.5f;
		// low follows the slow part of the noise. Taking it away from the noise leaves the sharp,
		// papery part.
		low += (n - low) * 0.35f;
		const float hiss = n - low;
		const float gate = std::sin(2.0f * std::sin(3100.0f * t) + 900.0f * t);
		// The crackle comes in short bursts while the gate is above 0.85. It draws a random number
		// just then, so another threshold also changes the noise in all frames after it.
		const float crackle = gate > 0.85f ? (rand_unit(noise) - 0.5f) * 0.8f : 0.0f;
		return sample_unit_clamp((0.5f * hiss + crackle) * envelope, 9000.0f);
	});
}

Ref<AudioStreamWAV> Mailbox::make_rustle() {
	return make_clip_stream(synth_rustle(), false);
}

void Mailbox::_notification(int p_what) {
	switch (p_what) {
		case NOTIFICATION_ENTER_TREE: {
			if (builds_on_entering(this)) {
				paper_job.start(&Mailbox::synth_rustle);
			}
		} break;
		case NOTIFICATION_READY: {
			if (in_editor()) {
				return;
			}
			// Either lookup may come up empty. step and open_letter test for that before use.
			sky.set(find_beside_parent<SkyCycle>(this, "SkyCycle"));
			player.set(find_beside_parent<Node3D>(this, "Player"));
			add_to_group("interactables");
			build();
			build_overlay();
			set_process(true);
		} break;
		case NOTIFICATION_PROCESS: {
			step(static_cast<float>(get_process_delta_time()));
		} break;
		default:
			break;
	}
}

void Mailbox::build() {
	const Ref<Shader> shader = load_toon_shader();
	add_toon_box(this, shader, Vector3(0.10f, 0.95f, 0.10f), Vector3(0, 0.47f, 0), MAILBOX_POST_WOOD);
	add_toon_box(this, shader, Vector3(0.32f, 0.23f, 0.40f), Vector3(0, 1.02f, 0), Color(0.58f, 0.42f, 0.24f));
	add_toon_box(this, shader, Vector3(0.34f, 0.03f, 0.42f), Vector3(0, 1.145f, 0), Color(0.42f, 0.36f, 0.28f));

	door = memnew(Node3D);
	door->set_name("Door");
	// The pivot lies at the door's lower edge and the panel is raised by half its height, so a
	// positive turn about X swings the top outwards and down.
	door->set_position(Vector3(0, 0.92f, 0.185f));
	add_child(door);
	add_toon_box(door, shader, Vector3(0.28f, 0.19f, 0.025f), Vector3(0, 0.095f, 0), MAILBOX_POST_WOOD);
	add_toon_box(door, shader, Vector3(0.05f, 0.05f, 0.02f), Vector3(0, 0.17f, 0.02f), Color(0.24f, 0.23f, 0.22f));

	envelope = add_toon_box(this, shader, Vector3(0.23f, 0.135f, 0.018f), Vector3(0, 1.01f, 0.145f), Color(0.94f, 0.91f, 0.83f));

	flag = memnew(Node3D);
	flag->set_name("Flag");
	// The pivot is near the foot of the stem, so turning it about Z tips the whole flag over
	// sideways.
	flag->set_position(Vector3(0.185f, 1.09f, 0.05f));
	add_child(flag);
	add_toon_box(flag, shader, Vector3(0.028f, 0.18f, 0.028f), Vector3(0, 0.08f, 0), FLAG_RED);
	add_toon_box(flag, shader, Vector3(0.10f, 0.035f, 0.02f), Vector3(0.06f, 0.15f, 0), FLAG_RED);

	paper_stream = take_clip_stream(paper_job, &Mailbox::synth_rustle, false);
	paper_voice = add_voice(this, "PaperVoice", paper_stream, -8.0f, 10.0f);

	// Both drifts hang under one node, so step can show them and change their height with a single
	// scale. They stay hidden until step has found enough snow.
	snow_drifts = memnew(Node3D);
	snow_drifts->set_name("SnowDrifts");
	add_child(snow_drifts);
	add_toon_sphere(snow_drifts, shader, Vector3(0.02f, 0.02f, 0.02f), MAILBOX_SNOW_WHITE, 0.30f)->set_scale(Vector3(1, 0.5f, 0.9f));
	add_toon_sphere(snow_drifts, shader, Vector3(0.28f, 0.02f, -0.12f), MAILBOX_SNOW_WHITE, 0.22f)->set_scale(Vector3(0.9f, 0.45f, 0.8f));
	snow_drifts->hide();
}

void Mailbox::build_overlay() {
	const Ref<Font> font = load_game_font();
	letter_layer = memnew(CanvasLayer);
	letter_layer->set_name("LetterLayer");
	letter_layer->set_layer(12);
	add_child(letter_layer);

	// Dimmer and letter both sit under this control, so showing or hiding it is all that opening
	// and closing needs.
	letter_root = memnew(Control);
	letter_root->set_name("LetterRoot");
	fill_screen(letter_root);
	letter_root->hide();
	letter_layer->add_child(letter_root);

	ColorRect *dimmer = memnew(ColorRect);
	dimmer->set_color(Color(0.02f, 0.02f, 0.02f, 0.3f));
	fill_screen(dimmer);
	// Added before the centred panel, since siblings draw in order and the dimming has to lie
	// behind the letter.
	letter_root->add_child(dimmer);

	CenterContainer *centre = memnew(CenterContainer);
	fill_screen(centre);
	letter_root->add_child(centre);

	PanelContainer *frame = memnew(PanelContainer);
	// The width has a lower limit, while the height is left to follow the length of the letter.
	frame->set_custom_minimum_size(Vector2(560, 0));
	Ref<StyleBoxTexture> wood = make_wood_panel_style(12.0f, 24.0f, Color(1, 1, 1, 0.99f));
	wood->set_h_axis_stretch_mode(StyleBoxTexture::AXIS_STRETCH_MODE_TILE_FIT);
	wood->set_v_axis_stretch_mode(StyleBoxTexture::AXIS_STRETCH_MODE_TILE_FIT);
	frame->add_theme_stylebox_override("panel", wood);
	centre->add_child(frame);

	MarginContainer *margins = memnew(MarginContainer);
	margins->add_theme_constant_override("margin_left", 22);
	margins->add_theme_constant_override("margin_right", 22);
	margins->add_theme_constant_override("margin_top", 18);
	margins->add_theme_constant_override("margin_bottom", 16);
	frame->add_child(margins);

	VBoxContainer *column = memnew(VBoxContainer);
	column->add_theme_constant_override("separation", 12);
	margins->add_child(column);

	// The title and body labels are kept in members because open_letter writes their text anew
	// each time.
	title_label = add_label(column, font, 22, Color(0.97f, 0.93f, 0.84f, 1), 0);
	title_label->set_horizontal_alignment(HORIZONTAL_ALIGNMENT_CENTER);

	PanelContainer *paper = memnew(PanelContainer);
	Ref<StyleBoxFlat> sheet;
	sheet.instantiate();
	sheet->set_bg_color(Color(0.94f, 0.90f, 0.81f, 1));
	sheet->set_corner_radius_all(8);
	sheet->set_border_color(Color(0.72f, 0.62f, 0.46f, 1));
	sheet->set_border_width_all(1);
	sheet->set_content_margin_all(22);
	sheet->set_shadow_color(Color(0, 0, 0, 0.25f));
	sheet->set_shadow_size(8);
	paper->add_theme_stylebox_override("panel", sheet);
	column->add_child(paper);

	VBoxContainer *writing = memnew(VBoxContainer);
	writing->add_theme_constant_override("separation", 14);
	paper->add_child(writing);
	body_label = add_label(writing, font, 18, Color(0.30f, 0.23f, 0.16f, 1), 0);
	body_label->set_autowrap_mode(TextServer::AUTOWRAP_WORD_SMART);
	// A wrapping label asks for hardly any width of its own, so the container could squeeze it to
	// a narrow column. The minimum height gives short letters a sheet of decent size.
	body_label->set_custom_minimum_size(Vector2(470, 150));
	body_label->set_vertical_alignment(VERTICAL_ALIGNMENT_TOP);
	signature_label = add_label(writing, font, 15, Color(0.38f, 0.29f, 0.20f, 1), 0);
	signature_label->set_horizontal_alignment(HORIZONTAL_ALIGNMENT_RIGHT);
	signature_label->set_text(String::utf8("—— 湖畔的风"));

	Label *close_hint = add_label(column, font, 15, Color(0.95f, 0.87f, 0.58f, 1), 1);
	close_hint->set_horizontal_alignment(HORIZONTAL_ALIGNMENT_CENTER);
	close_hint->set_text(String::utf8("按 E 收起信"));
}

void Mailbox::call_director(const char *p_method) const {
	// Looked up afresh on each call, so no pointer to the director is held between letters.
	call_if_present(find_beside_parent<Node>(this, "GameDirector"), p_method);
}

void Mailbox::rustle() {
	if (paper_voice && paper_stream.is_valid()) {
		paper_voice->play(0.0f);
	}
}

// Marks the letter as read before showing it. That changes the prompt at once and makes step lower
// the flag.
void Mailbox::open_letter() {
	ui_open = true;
	read_today = true;
	read_day = letter_day;
	door_target = 1.0f;
	if (envelope) {
		envelope->hide();
	}
	rustle();
	if (letter_root) {
		const SkyCycle *cycle = sky.get();
		// Without a sky the letter is that of day 1 with weather 0, which picks row 7.
		const int64_t day = cycle ? cycle->day_count : 1;
		const int64_t weather = cycle ? cycle->weather : 0;
		title_label->set_text(String::utf8("湖畔来信 · 第 ") + String::num_int64(day) + String::utf8(" 天"));
		body_label->set_text(letter_text(day, weather));
		letter_root->show();
	}
	// interact comes here just when today's letter is unread, so opening the box again on the same
	// day does not report twice.
	call_director("on_letter_read");
}

// read_today stays set, so the box counts as empty until the day changes.
void Mailbox::close_letter() {
	ui_open = false;
	door_target = 0.0f;
	rustle();
	if (letter_root) {
		letter_root->hide();
	}
}

void Mailbox::interact(const Vector3 &p_player_pos) {
	(void)p_player_pos;
	// This has to be tested first. An open letter is already marked as read, so in another order a
	// second press would show the empty-box hint and not close it.
	if (ui_open) {
		close_letter();
	} else if (!read_today) {
		open_letter();
	} else {
		flash_hint(this, String::utf8("信箱空了 · 明天再来吧"), 2.4f, Lookup::BESIDE_PARENT);
	}
}

void Mailbox::step(float p_delta) {
	const SkyCycle *cycle = sky.get();
	// Any difference counts, not just a later day, so a jump back to an earlier day is noticed as
	// well.
	if (cycle && cycle->day_count != letter_day) {
		letter_day = cycle->day_count;
		// With read_day 5, a change to day 6 makes the box unread and brings the envelope back,
		// while a change to day 5 finds it read and empty.
		read_today = read_day == letter_day;
		if (envelope) {
			envelope->set_visible(read_day != letter_day);
		}
	}

	door_open = ease_exp(door_open, door_target, 9.0f, p_delta);
	if (door) {
		// Fully open is 1.45 radians, about 83 degrees.
		door->set_rotation(Vector3(1.45f * door_open, 0, 0));
	}
	if (flag) {
		Vector3 turn = flag->get_rotation();
		// The flag's present angle is the starting point for the easing, so no separate field is
		// needed. It stands up while a letter waits and tips over once it is read.
		turn.z = ease_exp(turn.z, read_today ? FLAG_DOWN : 0.0f, 6.0f, p_delta);
		flag->set_rotation(turn);
	}
	if (snow_drifts) {
		const float snow = cycle ? cycle->snow_amount : 0.0f;
		snow_drifts->set_visible(cycle && snow > 0.2f);
		// The height starts at 0.48 where the snow first shows, at 0.2, and reaches full size at
		// 1. The clamp holds it there for larger amounts.
		snow_drifts->set_scale(Vector3(1, 0.35f + 0.65f * std::fmin(std::fmax(snow, 0.0f), 1.0f), 1));
	}

	if (ui_open) {
		if (const Node3D *reader = player.get()) {
			// Leaving takes the same way out as pressing E, with the rustle and the closing door.
			// With no player found, the letter stays open until interact closes it.
			if (reader->get_global_position().distance_to(get_global_position()) > WALK_AWAY_DISTANCE) {
				close_letter();
			}
		}
	}
}

} // namespace godot
