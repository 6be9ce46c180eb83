/*
 * Sets an animal up, runs its frame timers and decides its night rest, its move out of idling and
 * its feeding. READY takes the home point, seeds the generator, builds the model and prepares the
 * voice. The process frame reads the sky, passes the values to the weather effects and then to the
 * behaviour, and last counts down the hop and the meal. Feeding just sets those two timers, which
 * the frame and the prompt read. Random choices share one generator, so an added or removed draw
 * shifts those after it.
 */
#include "interactables/farm_animal.h"

#include "kit/clips.h"
#include "kit/editor.h"
#include "kit/lookup.h"
#include "kit/random.h"
#include "world/sky_cycle.h"

#include <godot_cpp/core/class_db.hpp>
#include <godot_cpp/core/math.hpp>

#include <algorithm>
#include <cmath>

namespace godot {

namespace {

struct KindValues {
	float lying_drop;
	float stop_distance;
	float stride;
	int footprint_type;
	float footprint_scale;
};

// Kitten, puppy, cow, sheep. The footprint types are the manager's TYPE_PAW (3) and TYPE_HOOF (2).
constexpr KindValues KIND_VALUES[4] = {
	{ 0.14f, 1.1f, 0.36f, 3, 0.72f },
	{ 0.18f, 1.1f, 0.48f, 3, 0.9f },
	{ 0.36f, 1.85f, 0.85f, 2, 1.05f },
	{ 0.30f, 1.45f, 0.65f, 2, 0.82f },
};

// An out-of-range kind takes the nearest row: -1 reads the kitten's, 7 the sheep's. The rows
// therefore have to follow the order of Kind.
const KindValues &values_of(int p_kind) {
	return KIND_VALUES[std::clamp(p_kind, 0, 3)];
}

// The low 32 bits of llround(p_value · p_factor), the product in double precision; 0 for a position no
// 64-bit integer holds.
uint32_t rounded_bits(float p_value, double p_factor) {
	const double product = static_cast<double>(p_value) * p_factor;
	// llround has no dependable result for NaN, infinity or a product past the 64-bit range, so
	// those give 0; 9.0e18 lies just under the limit of about 9.22e18.
	if (!std::isfinite(product) || std::fabs(product) > 9.0e18) {
		return 0;
	}
	return static_cast<uint32_t>(static_cast<uint64_t>(std::llround(product)));
}

} // namespace

float FarmAnimal::_lying_drop() const {
	return values_of(kind).lying_drop;
}

float FarmAnimal::_stop_distance() const {
	return values_of(kind).stop_distance;
}

float FarmAnimal::_stride() const {
	return values_of(kind).stride;
}

int FarmAnimal::_footprint_type() const {
	return values_of(kind).footprint_type;
}

float FarmAnimal::_footprint_scale() const {
	return values_of(kind).footprint_scale;
}

void FarmAnimal::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_kind", "k"), &FarmAnimal::set_kind);
	ClassDB::bind_method(D_METHOD("get_kind"), &FarmAnimal::get_kind);
	ClassDB::bind_method(D_METHOD("get_prompt"), &FarmAnimal::get_prompt);
	ClassDB::bind_method(D_METHOD("get_interact_pos"), &FarmAnimal::get_interact_pos);
	ClassDB::bind_method(D_METHOD("get_interact_distance"), &FarmAnimal::get_interact_distance);
	ClassDB::bind_method(D_METHOD("interact", "player_pos"), &FarmAnimal::interact);
	ADD_PROPERTY(PropertyInfo(Variant::INT, "kind", PROPERTY_HINT_RANGE, "0,3,1"), "set_kind", "get_kind");
	ADD_SIGNAL(MethodInfo("animal_fed"));
}

void FarmAnimal::_notification(int p_what) {
	switch (p_what) {
		case NOTIFICATION_ENTER_TREE: {
			if (builds_on_entering(this) && kind == KIND_SHEEP) {
				// READY takes the clip from this job, so the kind has to be set before the animal
				// enters the tree.
				voice_job.start(&FarmAnimal::synth_baa);
			}
		} break;
		case NOTIFICATION_READY: {
			if (in_editor()) {
				return;
			}
			const Vector3 position = get_global_position();
			home_xz = Vector2(position.x, position.z);
			target_xz = home_xz;
			// The seed has to be set before the draws below and before _setup_voice, whose bark
			// and meow also draw from the generator.
			rng.seed(seed_for(position.x, position.z, kind));
			walk_speed = _is_small() ? 1.65f : 0.95f;
			night_resting = draw() < 0.55f;
			night_timer = 15.0f + 25.0f * draw();
			build_model();
			add_to_group("farm_animals");
			add_to_group("interactables");
			_setup_voice();
			set_process(true);
		} break;
		case NOTIFICATION_PROCESS: {
			float night = 0.0f;
			float precipitation = 0.0f;
			if (const SkyCycle *weather = keep_neighbour(sky, this, "SkyCycle", Lookup::SIBLING)) {
				night = weather->get_night_factor();
				snow_amount = weather->snow_amount;
				precipitation = std::clamp(weather->rain_amount + weather->snow_amount, 0.0f, 1.0f);
			}
			const float delta = static_cast<float>(get_process_delta_time());
			_update_weather_effects(delta, night);
			update_behaviour(delta, night, precipitation);
			if (hop_timer > 0.0f) {
				hop_timer = std::max(0.0f, hop_timer - delta);
				if (body_root) {
					// Half a sine wave: with 0.3 s of the 0.6 s left the height is 0.22 · sin(π/2)
					// = 0.22 m, and at zero it is back to about 0, so the end of the hop needs no
					// reset.
					body_root->set_position(Vector3(0.0f, 0.22f * std::sin((1.0f - hop_timer / HOP_SECONDS) * static_cast<float>(Math_PI)), 0.0f));
				}
			}
			if (eat_timer > 0.0f) {
				eat_timer = std::max(0.0f, eat_timer - delta);
			}
		} break;
		default:
			break;
	}
}

String FarmAnimal::kind_name(int p_kind) {
	switch (p_kind) {
		case KIND_PUPPY:
			return String::utf8("小狗");
		case KIND_COW:
			return String::utf8("奶牛");
		case KIND_KITTEN:
			return String::utf8("小猫");
		default:
			return String::utf8("绵羊");
	}
}

uint32_t FarmAnimal::seed_for(float p_x, float p_z, int p_kind) {
	const uint32_t a = rounded_bits(p_x, 73856093.0);
	const uint32_t b = rounded_bits(p_z, 19349663.0);
	// At the origin both products are 0 and the seed is the kind itself, so animals of different
	// kinds on one spot still get different seeds.
	return a ^ static_cast<uint32_t>(p_kind) ^ (b << 13);
}

void FarmAnimal::set_kind(int p_kind) {
	kind = std::clamp(p_kind, 0, 3);
}

int FarmAnimal::get_kind() const {
	return kind;
}

String FarmAnimal::get_prompt() const {
	if (eat_timer > 0.0f) {
		return String::utf8("❤ ") + kind_name(kind) + String::utf8("开心进食中…");
	}
	return String::utf8("按 E 喂") + kind_name(kind);
}

Vector3 FarmAnimal::get_interact_pos() const {
	return get_global_position() + Vector3(0.0f, 0.6f, 0.0f);
}

float FarmAnimal::get_interact_distance() const {
	return 2.6f;
}

void FarmAnimal::interact(const Vector3 &) {
	if (eat_timer > 0.0f) {
		return;
	}
	eat_timer = EAT_SECONDS;
	hop_timer = HOP_SECONDS;
	if (voice_player && voice_stream.is_valid()) {
		voice_player->play(0.0f);
	}
	emit_signal("animal_fed");
}

float FarmAnimal::draw() {
	return rand_unit(rng);
}

// Moves rest_amount toward lying or standing. Above a night of 0.45 the night_resting flag decides
// and precipitation is ignored; otherwise the flag is cleared and precipitation above 0.5 decides.
// night_timer runs down at night alone, so its remainder carries over to the next night. Lying
// down fully takes 1 / 1.5 = 0.67 s, getting up 1 / 2.2 = 0.45 s.
void FarmAnimal::_update_night_cycle(float p_delta, float p_night, float p_precipitation) {
	bool wants_to_lie = false;
	if (p_night > 0.45f) {
		night_timer -= p_delta;
		if (night_timer <= 0.0f) {
			// A lapsed timer takes two draws whichever branch follows: 70% switch between resting
			// and being up, the others keep their state for another 15 to 40 s.
			const float u = draw();
			if (night_resting) {
				if (u < 0.7f) {
					night_resting = false;
					night_timer = 18.0f + 28.0f * draw();
				} else {
					night_timer = 15.0f + 25.0f * draw();
				}
			} else if (u < 0.7f) {
				night_resting = true;
				night_timer = 22.0f + 35.0f * draw();
			} else {
				night_timer = 15.0f + 25.0f * draw();
			}
		}
		wants_to_lie = night_resting;
	} else {
		night_resting = false;
		wants_to_lie = p_precipitation > 0.5f;
	}
	if (wants_to_lie) {
		rest_amount = std::min(1.0f, rest_amount + 1.5f * p_delta);
	} else {
		rest_amount = std::max(0.0f, rest_amount - 2.2f * p_delta);
	}
}

void FarmAnimal::_start_walk() {
	pick_wander_target();
	state = STATE_WALK;
}

// Kitten and puppy walk with a chance of 80% or wait another 0.8 to 1.7 s with the state
// unchanged; cow and sheep walk with 70% or graze for 1.6 to 3.4 s.
void FarmAnimal::_decide_after_idle() {
	const float u = draw();
	if (_is_small()) {
		if (u < 0.8f) {
			_start_walk();
		} else {
			state_timer = 0.8f + 0.9f * draw();
		}
	} else if (u < 0.7f) {
		_start_walk();
	} else {
		state = STATE_GRAZE;
		state_timer = 1.6f + 1.8f * draw();
	}
}

} // namespace godot
