/*
 * Advances the fishing state machine by one step per process frame and settles how a cast ends.
 * The process notification turns polled keys into press and release edges, hands them to the step
 * for the current state, and then lets the ice flag, ripple and line follow the result. A released
 * charge goes to cast_line, a bite leads from waiting to reeling, and update_reel ends in
 * land_fish or fish_escaped. Both ways end in the idle state, with reset_line putting the gear
 * away. The steps share state_timer, whose meaning depends on the state, so show_message and the
 * state changes have to agree on its value.
 */
#include "systems/fishing_system.h"

#include "entities/player/player.h"
#include "kit/editor.h"
#include "kit/lookup.h"
#include "kit/random.h"
#include "props/ice_hole.h"
#include "world/sky_cycle.h"
#include "world/terrain_builder.h"
#include "world/terrain_placement.h"

#include <godot_cpp/classes/audio_stream_player.hpp>
#include <godot_cpp/classes/input.hpp>
#include <godot_cpp/classes/label.hpp>
#include <godot_cpp/classes/node3d.hpp>
#include <godot_cpp/core/class_db.hpp>

#include <algorithm>
#include <cmath>

namespace godot {

namespace {

struct Species {
	const char *name;
	Color tint;
	bool night;
};

// The row number is the species index used by pick_species, is_night_species, catch_counts and
// best_sizes, so rows cannot be reordered without changing those too.
const Species SPECIES[FishingSystem::SPECIES_COUNT] = {
	{ "青鳞鱼", Color(0.1f, 0.16f, 0.28f, 0.85f), false },
	{ "红尾鲤", Color(0.42f, 0.16f, 0.24f, 0.88f), false },
	{ "月影鲈", Color(0.2f, 0.28f, 0.52f, 0.82f), true },
	{ "夜鳗", Color(0.14f, 0.22f, 0.2f, 0.92f), true },
	{ "金鳞鱼", Color(0.62f, 0.5f, 0.14f, 0.95f), false },
	{ "冰纹鳟", Color(0.48f, 0.68f, 0.8f, 0.88f), false },
};

// An index outside the table falls back to row 0, so -1 and 6 both give the first species instead
// of reading past the array.
const Species &species_entry(int p_species) {
	return SPECIES[p_species >= 0 && p_species < FishingSystem::SPECIES_COUNT ? p_species : 0];
}

// Seconds of holding F for a full charge: half a second gives about 0.45.
constexpr float FULL_CHARGE_TIME = 1.1f;
constexpr float WALK_AWAY_DISTANCE = 6.0f;
// Used both as the length of the landing state and as the divisor that turns the time left into
// flight progress, so the fish arrives just as the state ends.
constexpr float LANDING_TIME = 0.9f;
constexpr float RESET_COOLDOWN = 0.25f;

bool key_down(Input *p_input, Key p_key) {
	return p_input && p_input->is_key_pressed(p_key);
}

} // namespace

// The names are stored as UTF-8 bytes. Building the String from the plain pointer would read them
// as Latin-1 and garble them.
String FishingSystem::species_name(int p_species) {
	return String::utf8(species_entry(p_species).name);
}

Color FishingSystem::species_tint(int p_species) {
	return species_entry(p_species).tint;
}

bool FishingSystem::is_night_species(int p_species) {
	return p_species == 2 || p_species == 3;
}

// Rolls in a fixed order, and each roll sees what the earlier ones left over. Index 4 takes 6%.
// With snow above 0.35, index 5 takes a quarter of the remaining 94%, which is 23.5%. The rest is
// split by day or night: on a snowless day index 0 gets 0.94 × 0.66, about 62%, and index 1 about
// 32%. The snow draw is skipped without snow, so the weather also changes how many numbers are
// taken from the generator.
int FishingSystem::pick_species(bool p_night) {
	if (rand_unit(rng) < 0.06f) {
		return 4;
	}
	if (sky && sky->snow_amount > 0.35f && rand_unit(rng) < 0.25f) {
		return 5;
	}
	if (p_night) {
		return rand_unit(rng) < 0.638f ? 2 : 3;
	}
	return rand_unit(rng) < 0.66f ? 0 : 1;
}

int FishingSystem::debug_pick_species(bool p_night) {
	return pick_species(p_night);
}

void FishingSystem::close_book() {
	book_open = false;
	if (book_ui) {
		book_ui->set_visible(false);
	}
}

// The panel is built on the first opening and kept afterwards. The text is refreshed on each
// opening because land_fish leaves it alone while the book is closed.
void FishingSystem::open_book() {
	book_open = true;
	if (!book_ui) {
		build_book_ui();
	}
	if (book_label) {
		refresh_book_text();
	}
	if (book_ui) {
		book_ui->set_visible(true);
	}
}

// One player serves all the fishing sounds, so a new sound cuts off one that is still running.
void FishingSystem::play_sound(const Ref<AudioStream> &p_stream, float p_volume_db) {
	if (!voice || p_stream.is_null()) {
		return;
	}
	voice->set_stream(p_stream);
	voice->set_volume_db(p_volume_db);
	voice->play(0.0);
}

// Also overwrites state_timer, which times the landing and escape states. The caller must
// therefore pass a duration that suits the state it is in. The label is hidden later by
// _charging_step, once the timer has run out in the idle state.
void FishingSystem::show_message(const String &p_text, float p_seconds) {
	if (message_label) {
		message_label->set_text(p_text);
		message_label->set_visible(true);
	}
	state_timer = p_seconds;
}

// Puts the gear away and returns to idle, but leaves the message label and state_timer alone so a
// catch or escape text can outlive the cast. The rod is hidden later by _update_line.
void FishingSystem::reset_line() {
	state = STATE_IDLE;
	charging = false;
	charge = 0.0f;
	// F may still be down from the press that reeled the line in. Without this flag and the
	// cooldown the same press would start a new charge at once.
	need_release = true;
	release_cooldown = RESET_COOLDOWN;
	if (bobber) {
		bobber->set_visible(false);
	}
	if (fish_model) {
		fish_model->set_visible(false);
	}
	if (line) {
		line->set_visible(false);
	}
	_hide_prompt();
	_set_reel_widgets_visible(false);
}

void FishingSystem::start_bite() {
	state = STATE_REELING;
	play_sound(sound_bite, -7.0f);
	_show_prompt(String::utf8("咬钩了！按住 鼠标左键 控力，保持在绿区！"));
	_set_reel_widgets_visible(true);
}

// Books the catch in the tallies, saves, and then announces it. The state must be set before
// show_message, whose timer drives the landing animation.
void FishingSystem::land_fish() {
	caught_count += 1;
	state = STATE_LANDING;
	state_timer = LANDING_TIME;
	// Directly connected handlers run inside this call. They see the raised caught_count, but
	// catch_counts and best_sizes do not include this fish yet.
	emit_signal("fish_caught");
	play_sound(sound_catch, -6.0f);
	_set_reel_widgets_visible(false);
	_hide_prompt();

	const int index = std::clamp(species, 0, SPECIES_COUNT - 1);
	const float previous = best_sizes[index];
	// Stops at the largest value instead of overflowing into a negative count.
	if (catch_counts[index] < INT32_MAX) {
		catch_counts[index] += 1;
	}
	// Strictly greater, so equalling the old best is no record. A species with a stored best of 0
	// sets one with its first fish of positive size.
	const bool record = fish_size > previous;
	if (record) {
		best_sizes[index] = fish_size;
	}
	save_records();
	if (book_open && book_label) {
		refresh_book_text();
	}

	String text = String::utf8("钓到一条") + species_name(species) + " " + String::num(fish_size, 1) + String::utf8("cm！（累计 ") + itos(caught_count) + String::utf8(" 条）");
	if (record) {
		text += String::utf8(" 🏅新纪录！");
	}
	// The same duration as the state, because show_message writes it to state_timer.
	show_message(text, LANDING_TIME);
}

// reset_line comes first since it sets the idle state, which is then replaced. The 1.2 seconds
// given to show_message serve as the length of the escape pause as well as the message time.
void FishingSystem::fish_escaped() {
	reset_line();
	state = STATE_ESCAPED;
	play_sound(sound_escape, -8.0f);
	show_message(String::utf8("鱼跑了……"), 1.2f);
}

// One frame of the reel: moves the tension, lets the zone wander, scores the overlap, places the
// fish, float and bars, and finally checks for an end. Holding the button lifts the tension from 0
// to 1 in about 1.2 seconds, or 0.95 with a strong fish; letting go drops it in about 1.4.
void FishingSystem::update_reel(bool p_mouse_held, float p_dt) {
	const float pull_speed = strong_fish ? 1.05f : 0.85f;
	const float drift_scale = strong_fish ? 2.6f : 1.4f;
	const float swim_speed = strong_fish ? 2.4f : 1.7f;

	tension = std::clamp(tension + (p_mouse_held ? pull_speed : -0.7f) * p_dt, 0.0f, 1.0f);
	// The drift takes the raw draw: a result of exactly 1 is kept.
	const float u = static_cast<float>(rand_next_bits(rng)) * 0x1p-32f;
	// A random kick centred on zero is added and the sum is damped, so the zone wanders but tends
	// back to the middle. At 60 frames a second a normal fish kicks by at most about 0.026 and the
	// damping keeps 98.5% of the drift per frame.
	zone_drift = ((u - 0.5f) * drift_scale * p_dt * 2.2f + zone_drift) * (1.0f - 0.9f * p_dt);
	// Keeps the whole zone inside the bar with a 0.02 margin: a half width of 0.16 limits the
	// centre to 0.18 to 0.82. The half width must not exceed 0.48, or the bounds passed to clamp
	// would cross.
	zone_center = std::clamp(0.5f + zone_drift, zone_half_width + 0.02f, 1.0f - zone_half_width - 0.02f);

	// Progress gained is kept when the marker leaves the zone. Time outside is forgiven at half
	// speed, so one second outside takes two seconds inside to work off.
	if (tension >= zone_center - zone_half_width && tension <= zone_center + zone_half_width) {
		hold_progress += p_dt;
		escape_timer = std::max(escape_timer - 0.5f * p_dt, 0.0f);
	} else {
		escape_timer += p_dt;
	}

	swim_phase += swim_speed * p_dt;
	const float phi = swim_phase;
	// The circle's radius breathes between 0.8 and 4.4 around the float. Turning the model by the
	// negative orbit angle keeps its +z end pointing along the path.
	const float r = 2.6f + 1.8f * std::sin(1.3f * phi);
	if (fish_model) {
		fish_model->set_global_position(Vector3(spot.x + r * std::cos(0.9f * phi), spot.y - 0.85f, spot.z + r * std::sin(0.9f * phi)));
		fish_model->set_rotation(Vector3(0.0f, -0.9f * phi, 0.0f));
	}
	if (bobber) {
		bobber->set_global_position(Vector3(spot.x, spot.y + 0.05f * std::sin(3.0f * phi) - 0.06f, spot.z));
	}

	if (zone_bar) {
		// Maps 0 to 1 onto -180 to 180 pixels: a centre of 0.5 with half width 0.16 gives -57.6 to
		// 57.6.
		zone_bar->set_offset(SIDE_LEFT, (zone_center - zone_half_width) * 360.0f - 180.0f);
		zone_bar->set_offset(SIDE_RIGHT, (zone_center + zone_half_width) * 360.0f - 180.0f);
		zone_bar->set_offset(SIDE_TOP, -66.0f);
		zone_bar->set_offset(SIDE_BOTTOM, -46.0f);
	}
	if (marker_bar) {
		// Eight pixels wide and centred on the tension, so 0.5 gives -4 to 4. It sticks out four
		// pixels above and below the strip.
		marker_bar->set_offset(SIDE_LEFT, 360.0f * tension - 184.0f);
		marker_bar->set_offset(SIDE_RIGHT, 360.0f * tension - 176.0f);
		marker_bar->set_offset(SIDE_TOP, -70.0f);
		marker_bar->set_offset(SIDE_BOTTOM, -42.0f);
	}
	if (progress_bar) {
		progress_bar->set_offset(SIDE_LEFT, -180.0f);
		// The bar grows from the left edge; half the required time puts its right end at 0.
		// hold_required must not be zero.
		progress_bar->set_offset(SIDE_RIGHT, hold_progress / hold_required * 360.0f - 180.0f);
		progress_bar->set_offset(SIDE_TOP, -78.0f);
		progress_bar->set_offset(SIDE_BOTTOM, -72.0f);
	}

	if (hold_progress >= hold_required) {
		land_fish();
	} else if (escape_timer >= escape_limit) {
		fish_escaped();
	}
}

// Toggles the book on the press, not while B is held. The old key state is updated during a reel
// too, so a B held through its end does not open the book late.
void FishingSystem::_book_key() {
	const bool b_down = key_down(Input::get_singleton(), KEY_B);
	if (b_down && !b_was_down && state != STATE_REELING) {
		if (book_open) {
			close_book();
		} else {
			open_book();
		}
	}
	b_was_down = b_down;
}

// A found player ends the search for good. Terrain and sky are looked up in the same pass, and may
// be null when this returns true.
bool FishingSystem::_find_links() {
	if (player) {
		return true;
	}
	if (!get_parent()) {
		return false;
	}
	player = find_below_parent<Player>(this, "Player");
	terrain = find_terrain(this, Lookup::SIBLING, true);
	sky = find_sibling<SkyCycle>(this, "SkyCycle");
	return player != nullptr;
}

// The idle state: runs down a leftover message, then offers, builds or releases a charge. The
// message countdown comes before the shore test so that it also ends when the player walks inland.
void FishingSystem::_charging_step(bool p_f_down, bool p_f_released, float p_dt) {
	if (message_label && message_label->is_visible()) {
		state_timer -= p_dt;
		if (state_timer <= 0.0f) {
			message_label->set_visible(false);
		}
	}
	near_shore = check_near_shore(player->get_global_position());
	if (!near_shore) {
		if (prompt_label && prompt_label->is_visible()) {
			prompt_label->set_visible(false);
		}
		charging = false;
		charge = 0.0f;
		refusal_timer = 0.0f;
		return;
	}
	// While this runs, the reason for a refused cast stays in the prompt line; starting a new
	// charge cuts it short.
	if (refusal_timer > 0.0f) {
		refusal_timer -= p_dt;
	}
	if (p_f_down && !need_release && release_cooldown <= 0.0f) {
		refusal_timer = 0.0f;
		if (!charging) {
			charging = true;
			charge = 0.0f;
		}
		charge = std::min(charge + p_dt / FULL_CHARGE_TIME, 1.0f);
		_show_prompt(String::utf8(charge >= 0.999f ? "蓄满力！松手抛竿" : "蓄力中……松手抛竿"));
		return;
	}
	if (p_f_released) {
		if (charging && !need_release && release_cooldown <= 0.0f) {
			// The charge is copied before it is cleared. Returning after the cast keeps the
			// charging prompt below from overwriting the line.
			const float c = charge;
			charging = false;
			charge = 0.0f;
			cast_line(c);
			return;
		}
		charging = false;
		charge = 0.0f;
	}
	if (refusal_timer <= 0.0f) {
		_show_prompt(String::utf8("长按 F 蓄力抛钩 (松开抛出)"));
	}
}

// Pressing F or moving more than 6 units from the casting place gives the cast up. Otherwise the
// fish circles at a radius of 1.5 to 4.5 until bite_timer runs out.
void FishingSystem::_waiting_step(bool p_f_pressed, float p_dt) {
	if (p_f_pressed) {
		reset_line();
		return;
	}
	if (player->get_global_position().distance_to(cast_origin) > WALK_AWAY_DISTANCE) {
		reset_line();
		return;
	}
	swim_phase += 1.1f * p_dt;
	const float phi = swim_phase;
	const float r = 3.0f + 1.5f * std::sin(0.7f * phi);
	if (fish_model) {
		fish_model->set_global_position(Vector3(spot.x + r * std::cos(phi), spot.y - 0.85f, spot.z + r * std::sin(phi)));
		fish_model->set_rotation(Vector3(0.0f, -phi, 0.0f));
	}
	bite_timer -= p_dt;
	if (bite_timer <= 0.0f) {
		start_bite();
	}
}

// p runs from 0 at the water to 1 at the player. With 0.45 seconds left it is 0.5, and the fish is
// halfway and at the top of its 2.2 high arc. The target is read anew on each frame, so the fish
// follows a walking player.
void FishingSystem::_landing_step(float p_dt) {
	state_timer -= p_dt;
	const float t = state_timer / LANDING_TIME;
	const float p = t < 0.0f ? 1.0f : 1.0f - std::min(t, 1.0f);
	if (fish_model) {
		const Vector3 target = player->get_global_position() + Vector3(0.0f, 1.0f, 0.0f);
		fish_model->set_global_position(spot + (target - spot) * p + Vector3(0.0f, 2.2f * std::sin(3.14159f * p), 0.0f));
		fish_model->set_rotation(Vector3(9.4f * p, 0.0f, 0.0f));
	}
	if (state_timer <= 0.0f) {
		reset_line();
		if (message_label && message_label->is_visible()) {
			// In the idle state the timer counts for the message, which therefore stays 1.6
			// seconds beyond the landing.
			state_timer = 1.6f;
		}
	}
}

void FishingSystem::_escaped_step(float p_dt) {
	state_timer -= p_dt;
	if (state_timer <= 0.0f) {
		state = STATE_IDLE;
	}
}

// Runs after the state step, so the frame that ends a cast also clears the flag and tells the
// hole. The idle and escaped states do not count as fishing in it.
void FishingSystem::_update_ice_flag() {
	const bool in_hole = at_ice_hole && (state == STATE_WAITING || state == STATE_REELING || state == STATE_LANDING);
	if (!in_hole) {
		at_ice_hole = false;
	}
	if (ice_hole) {
		ice_hole->fishing = in_hole;
	}
}

void FishingSystem::_bind_methods() {
	ClassDB::bind_method(D_METHOD("is_charging"), &FishingSystem::is_charging);
	ClassDB::bind_method(D_METHOD("is_near_shore"), &FishingSystem::is_near_shore);
	ClassDB::bind_method(D_METHOD("get_caught_count"), &FishingSystem::get_caught_count);
	ClassDB::bind_method(D_METHOD("get_current_species"), &FishingSystem::get_current_species);
	ClassDB::bind_method(D_METHOD("debug_pick_species", "night"), &FishingSystem::debug_pick_species);
	ClassDB::bind_method(D_METHOD("get_state"), &FishingSystem::get_state);
	ClassDB::bind_method(D_METHOD("close_book"), &FishingSystem::close_book);
	ClassDB::bind_method(D_METHOD("open_book"), &FishingSystem::open_book);
	ClassDB::bind_method(D_METHOD("get_bobber_light_energy"), &FishingSystem::get_bobber_light_energy);
	ClassDB::bind_method(D_METHOD("get_bobber_light_visible"), &FishingSystem::get_bobber_light_visible);
	ADD_SIGNAL(MethodInfo("fish_caught"));
}

void FishingSystem::_notification(int p_what) {
	switch (p_what) {
		case NOTIFICATION_READY: {
			if (in_editor()) {
				return;
			}
			build_ui();
			build_cast_ripple();
			build_rod();
			load_records();
			// Processing is switched on here and not in the editor, where the early return leaves
			// the widgets and gear unbuilt.
			set_process(true);
		} break;
		case NOTIFICATION_EXIT_TREE: {
			if (in_editor()) {
				return;
			}
			save_records();
			if (voice) {
				voice->stop();
				// The player holds its own reference to the stream, so it is detached before the
				// system drops its four.
				voice->set_stream(Ref<AudioStream>());
			}
			sound_cast.unref();
			sound_bite.unref();
			sound_catch.unref();
			sound_escape.unref();
		} break;
		case NOTIFICATION_PROCESS: {
			const float dt = float(get_process_delta_time());
			// Handled before the player lookup, so the book opens even when there is no player
			// yet.
			_book_key();
			if (!_find_links()) {
				return;
			}
			clock += dt;
			_update_bobber_light();

			Input *input = Input::get_singleton();
			const bool f_down = key_down(input, KEY_F);
			const bool f_pressed = f_down && !f_was_down;
			const bool f_released = !f_down && f_was_down;
			if (f_down) {
				f_was_down = true;
			} else {
				f_was_down = false;
				// Cleared before the state step runs, so a charge may begin with the next press
				// once the cooldown is over.
				need_release = false;
			}
			const bool mouse_down = input && input->is_mouse_button_pressed(MOUSE_BUTTON_LEFT);
			if (release_cooldown > 0.0f) {
				release_cooldown -= dt;
			}

			// One step per frame: a state set inside a step gets its own step on the next frame.
			switch (state) {
				case STATE_IDLE:
					_charging_step(f_down, f_released, dt);
					break;
				case STATE_WAITING:
					_waiting_step(f_pressed, dt);
					break;
				case STATE_REELING:
					update_reel(mouse_down, dt);
					break;
				case STATE_LANDING:
					_landing_step(dt);
					break;
				case STATE_ESCAPED:
					_escaped_step(dt);
					break;
				default:
					break;
			}
			// These three follow the step so that they already see the state it has set.
			_update_ice_flag();
			_update_ripple(dt);
			_update_line(dt);
		} break;
	}
}

} // namespace godot
