/*
 * Keeps the time of day as a fraction of a day, a day counter and a five-state weather chain, and
 * sets up the sky node that shows them. Entering the tree can start two sound clip jobs; READY
 * then finds the scene's nodes by path, runs the builders and turns on frame processing.
 * _advance_clock moves the time, calls step_weather when the current hold runs out, and eases
 * cloud, rain and snow toward the targets that set_weather wrote. The queries at the end work from
 * those same members and from the shelter boxes.
 */
#include "world/sky_cycle.h"
#include "kit/editor.h"
#include "kit/random.h"
#include "world/ice_surface.h"
#include "world/sky_cycle_parts.h"

#include <godot_cpp/classes/sky.hpp>
#include <godot_cpp/classes/world_environment.hpp>

#include <godot_cpp/core/class_db.hpp>
#include <godot_cpp/core/math.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace godot {

// ADD_PROPERTY looks up its setter and getter by name, so the accessors have to be bound before
// the properties that use them.
void SkyCycle::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_sun_path", "p_path"), &SkyCycle::set_sun_path);
	ClassDB::bind_method(D_METHOD("get_sun_path"), &SkyCycle::get_sun_path);
	ClassDB::bind_method(D_METHOD("set_env_path", "p_path"), &SkyCycle::set_env_path);
	ClassDB::bind_method(D_METHOD("get_env_path"), &SkyCycle::get_env_path);
	ClassDB::bind_method(D_METHOD("set_fireflies_path", "p_path"), &SkyCycle::set_fireflies_path);
	ClassDB::bind_method(D_METHOD("get_fireflies_path"), &SkyCycle::get_fireflies_path);
	ClassDB::bind_method(D_METHOD("set_fireflies_b_path", "p_path"), &SkyCycle::set_fireflies_b_path);
	ClassDB::bind_method(D_METHOD("get_fireflies_b_path"), &SkyCycle::get_fireflies_b_path);
	ClassDB::bind_method(D_METHOD("set_fireflies_c_path", "p_path"), &SkyCycle::set_fireflies_c_path);
	ClassDB::bind_method(D_METHOD("get_fireflies_c_path"), &SkyCycle::get_fireflies_c_path);
	ClassDB::bind_method(D_METHOD("set_time_of_day", "p_t"), &SkyCycle::set_time_of_day);
	ClassDB::bind_method(D_METHOD("get_time_of_day"), &SkyCycle::get_time_of_day);
	ClassDB::bind_method(D_METHOD("set_day_length", "p_secs"), &SkyCycle::set_day_length);
	ClassDB::bind_method(D_METHOD("get_day_length"), &SkyCycle::get_day_length);
	ClassDB::bind_method(D_METHOD("get_day_count"), &SkyCycle::get_day_count);
	ClassDB::bind_method(D_METHOD("is_sheltered", "world_pos"), &SkyCycle::is_sheltered);
	ClassDB::bind_method(D_METHOD("get_phase_name"), &SkyCycle::get_phase_name);
	ClassDB::bind_method(D_METHOD("get_moon_phase"), &SkyCycle::get_moon_phase);
	ClassDB::bind_method(D_METHOD("get_night_factor"), &SkyCycle::get_night_factor);
	ClassDB::bind_method(D_METHOD("get_constellation_count"), &SkyCycle::get_constellation_count);
	ClassDB::bind_method(D_METHOD("get_galaxy_above_horizon"), &SkyCycle::get_galaxy_above_horizon);
	ClassDB::bind_method(D_METHOD("get_galaxy_tone_count"), &SkyCycle::get_galaxy_tone_count);
	ClassDB::bind_method(D_METHOD("get_constellation_line_count"), &SkyCycle::get_constellation_line_count);
	ClassDB::bind_method(D_METHOD("get_meteor_flash"), &SkyCycle::get_meteor_flash);
	ClassDB::bind_method(D_METHOD("get_meteor_count"), &SkyCycle::get_meteor_count);
	ClassDB::bind_method(D_METHOD("get_rain_amount"), &SkyCycle::get_rain_amount);
	ClassDB::bind_method(D_METHOD("get_rainbow_fade"), &SkyCycle::get_rainbow_fade);
	ClassDB::bind_method(D_METHOD("get_aurora_fade"), &SkyCycle::get_aurora_fade);
	ClassDB::bind_method(D_METHOD("get_snow_amount"), &SkyCycle::get_snow_amount);
	ClassDB::bind_method(D_METHOD("set_day_count", "p_day"), &SkyCycle::set_day_count);
	ClassDB::bind_method(D_METHOD("get_weather"), &SkyCycle::get_weather);
	ClassDB::bind_method(D_METHOD("set_weather", "p_weather"), &SkyCycle::set_weather);
	ClassDB::bind_method(D_METHOD("get_cloud"), &SkyCycle::get_cloud);
	ClassDB::bind_method(D_METHOD("set_cloud", "p_cloud"), &SkyCycle::set_cloud);
	ClassDB::bind_method(D_METHOD("get_cloud_target"), &SkyCycle::get_cloud_target);
	ClassDB::bind_method(D_METHOD("set_cloud_target", "p_target"), &SkyCycle::set_cloud_target);
	// set_rain, like set_snow and set_cloud, overwrites the present amount, while the target
	// setters change only where it is heading. An amount set alone drifts back to its target.
	ClassDB::bind_method(D_METHOD("set_rain", "p_rain"), &SkyCycle::set_rain);
	ClassDB::bind_method(D_METHOD("get_rain_target"), &SkyCycle::get_rain_target);
	ClassDB::bind_method(D_METHOD("set_rain_target", "p_target"), &SkyCycle::set_rain_target);
	ClassDB::bind_method(D_METHOD("set_snow", "p_snow"), &SkyCycle::set_snow);
	ClassDB::bind_method(D_METHOD("get_snow_target"), &SkyCycle::get_snow_target);
	ClassDB::bind_method(D_METHOD("set_snow_target", "p_target"), &SkyCycle::set_snow_target);

	ADD_PROPERTY(PropertyInfo(Variant::NODE_PATH, "sun_path"), "set_sun_path", "get_sun_path");
	ADD_PROPERTY(PropertyInfo(Variant::NODE_PATH, "env_path"), "set_env_path", "get_env_path");
	ADD_PROPERTY(PropertyInfo(Variant::NODE_PATH, "fireflies_path"), "set_fireflies_path", "get_fireflies_path");
	ADD_PROPERTY(PropertyInfo(Variant::NODE_PATH, "fireflies_b_path"), "set_fireflies_b_path", "get_fireflies_b_path");
	ADD_PROPERTY(PropertyInfo(Variant::NODE_PATH, "fireflies_c_path"), "set_fireflies_c_path", "get_fireflies_c_path");
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "time_of_day"), "set_time_of_day", "get_time_of_day");
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "day_length"), "set_day_length", "get_day_length");
	// The empty setter makes day_count read-only as a property; scripts change it through the
	// bound set_day_count method.
	ADD_PROPERTY(PropertyInfo(Variant::INT, "day_count"), "", "get_day_count");
}

void SkyCycle::_notification(int p_what) {
	switch (p_what) {
		case NOTIFICATION_ENTER_TREE: {
			if (builds_on_entering(this)) {
				// ENTER_TREE comes before READY, so these jobs are started before
				// build_underwater_ambience and build_lightning run. Both synth functions are
				// static and take nothing from this node.
				underwater_ambience_job.start(&SkyCycle::synth_underwater_ambience);
				thunder_job.start(&SkyCycle::synth_thunder);
			}
		} break;
		case NOTIFICATION_READY: {
			// In the editor nothing below runs: the node pointers stay null, no sky nodes are
			// built and processing is not turned on here.
			if (in_editor()) {
				return;
			}
			// A path that leads nowhere and a node of another class both end as null, so code that
			// uses these pointers must test them.
			sun = Object::cast_to<DirectionalLight3D>(get_node_or_null(sun_path));
			if (WorldEnvironment *world_env = Object::cast_to<WorldEnvironment>(get_node_or_null(env_path))) {
				environment = world_env->get_environment();
				if (environment.is_valid() && environment->get_sky().is_valid()) {
					// Assigning between Ref types casts, so a sky with any material other than a
					// ProceduralSkyMaterial leaves sky_material null.
					sky_material = environment->get_sky()->get_material();
				}
			}
			fireflies = Object::cast_to<CPUParticles3D>(get_node_or_null(fireflies_path));
			fireflies_b = Object::cast_to<CPUParticles3D>(get_node_or_null(fireflies_b_path));
			fireflies_c = Object::cast_to<CPUParticles3D>(get_node_or_null(fireflies_c_path));

			// The order fixes the node tree and which builder finds what the one before made.
			build_rain();
			build_snow();
			build_precip_shelter();
			build_stars();
			build_moon();
			build_moon_path();
			build_snow_glints();
			build_underwater_fx();
			build_underwater_ambience();
			build_lightning();
			build_rainbow();
			build_aurora();

			if (_debug_switch("VELMO_FORCE_METEOR")) {
				meteor_countdown = 0.4f;
			}
			// The frozen lakes' walkable plane lives under the sky, where the terrain looks for it.
			IceSurface *ice = memnew(IceSurface);
			ice->set_name("IceSurface");
			add_child(ice);
			update_sky();
			// The class handles the process notification instead of overriding _process, so
			// processing has to be switched on by hand. It comes last, when the nodes that a frame
			// drives have been built.
			set_process(true);
		} break;
		case NOTIFICATION_PROCESS: {
			_process_frame(float(get_process_delta_time()));
		} break;
		default:
			break;
	}
}

// p_dt is in seconds and day_length must be above 0: at 240 s, one second adds 0.00417. A single
// subtraction wraps the time, so a step must be shorter than a whole day. From 0.998, one second
// leads to 0.00217 on the next day.
void SkyCycle::_advance_clock(float p_dt) {
	const float t = time_of_day + p_dt / day_length;
	if (t >= 1.0f) {
		time_of_day = t - 1.0f;
		advance_days(1);
	} else {
		time_of_day = t;
	}
	weather_hold -= p_dt;
	if (weather_hold <= 0.0f) {
		step_weather();
	}
	// Easing follows the weather step, so a newly chosen state takes effect in the same frame.
	// Cloud and rain need about 5.6 s for a full 0 to 1, snow about 22 s, and move_toward stops at
	// the target without overshooting.
	cloud = Math::move_toward(cloud, cloud_target, 0.18f * p_dt);
	rain_amount = Math::move_toward(rain_amount, rain_target, 0.18f * p_dt);
	snow_amount = Math::move_toward(snow_amount, snow_target, 0.045f * p_dt);
}

void SkyCycle::advance_days(int p_days) {
	// The sum is made in 64 bits, so it cannot overflow before the clamp. Day 16777210 plus 10
	// stops at 16777216; a negative p_days moves the count back.
	day_count = int(std::clamp<int64_t>(int64_t(day_count) + p_days, INT32_MIN, MAX_DAY_COUNT));
}

// Picks the next state from the current one alone. Rain, light (2) or heavy (3), never clears at
// once: it leads to the other rain or to cloud (1).
void SkyCycle::step_weather() {
	// One chain for the whole program, never reseeded: the weather repeats from run to run.
	static std::mt19937 rng(4242u);
	const float u = rand_unit(rng);
	int next = 0;
	switch (weather) {
		case 0:
			next = u < 0.55f ? 1 : 0;
			break;
		case 1:
			// The thresholds are cumulative: 40 % light rain, 25 % clear, 25 % heavy rain, 10 %
			// snow. A draw of 0.7 fails the first two tests, passes the third and gives 3. The
			// chain enters snow only from here.
			next = u < 0.40f ? 2 : (u < 0.65f ? 0 : (u < 0.90f ? 3 : 4));
			break;
		case 2:
			next = u < 0.5f ? 3 : 1;
			break;
		case 3:
			next = u < 0.6f ? 2 : 1;
			break;
		default:
			next = u < 0.6f ? 1 : 0;
			break;
	}
	// Must come before weather_hold is drawn below, because set_weather resets the hold to 30 s.
	set_weather(next);
	static const float HOLD_MIN[5] = { 35.0f, 20.0f, 18.0f, 14.0f, 45.0f };
	static const float HOLD_MAX[5] = { 60.0f, 40.0f, 30.0f, 24.0f, 85.0f };
	// next is 0 to 4 on every path, which keeps it inside both tables. This is the step's second
	// draw from rng; adding or dropping a draw would shift all the weather after it.
	weather_hold = rand_range(rng, HOLD_MIN[next], HOLD_MAX[next]);
}

// time_of_day is public and written directly, so no setter could mark the memo stale; each call
// compares the time instead. If the night value ever came to depend on something else, that would
// have to join the comparison.
float SkyCycle::get_night_factor() const {
	uint32_t bits;
	// Copying the bytes is the well-defined way to read a float's bits, and comparing bits lets
	// even a NaN match itself.
	std::memcpy(&bits, &time_of_day, sizeof(bits));
	if (!night_memo_valid || bits != night_memo_time_bits) {
		night_memo = sky_light(*this).night;
		night_memo_time_bits = bits;
		night_memo_valid = true;
	}
	return night_memo;
}

String SkyCycle::get_phase_name() const {
	// From 0.8 on no branch matches and phase stays 0, so the night runs on across the wrap at 1.0
	// until 0.2.
	int phase = 0;
	if (time_of_day < 0.2f) {
		phase = 0;
	} else if (time_of_day < 0.3f) {
		phase = 1;
	} else if (time_of_day < 0.7f) {
		phase = 2;
	} else if (time_of_day < 0.8f) {
		phase = 3;
	}
	// Any value outside 0 to 3 counts as snow, as in the default branch of set_weather, and the
	// index below stays in range.
	const int sky = weather >= 0 && weather <= 3 ? weather : 4;
	// Every name joined once: the clock asks every frame.
	static const std::vector<String> names = [] {
		const char *const phases[4] = { "黑夜", "清晨", "白天", "傍晚" };
		const char *const skies[5] = { "晴", "多云", "小雨", "大雨", "雪" };
		std::vector<String> joined;
		for (const char *phase_text : phases) {
			for (const char *sky_text : skies) {
				// String::utf8 is needed because the plain constructor reads bytes as Latin-1 and
				// would garble these names.
				joined.push_back(String::utf8(phase_text) + String::utf8(" · ") + String::utf8(sky_text));
			}
		}
		return joined;
	}();
	// The list holds five skies for each phase in turn: time 0.75 with weather 1 gives 3 * 5 + 1 =
	// 16, and the highest index is 19 of 20 entries.
	return names[size_t(phase * 5 + sky)];
}

// Moves by an eighth a day and repeats every eight days: day 1 gives 0.5, day 2 gives 0.625, day 5
// wraps to 0 and day 9 is back at 0.5. From day 1 on the result lies in [0, 1).
float SkyCycle::get_moon_phase() const {
	return std::fmod(float(day_count - 1) * 0.125f + 0.5f, 1.0f);
}

// Writes only targets, so the sky changes gradually in _advance_clock. Going from heavy rain to
// snow, the rain takes about 5.6 s to stop while the snow is still building up. The hold of 30 s
// keeps the chain from replacing a state set from outside straight away.
void SkyCycle::set_weather(int p_weather) {
	weather = p_weather;
	weather_hold = 30.0f;
	switch (p_weather) {
		case 0:
			cloud_target = 0.0f;
			rain_target = 0.0f;
			snow_target = 0.0f;
			break;
		case 1:
			cloud_target = 0.85f;
			rain_target = 0.0f;
			snow_target = 0.0f;
			break;
		case 2:
			cloud_target = 0.92f;
			rain_target = 0.45f;
			snow_target = 0.0f;
			break;
		case 3:
			cloud_target = 1.0f;
			rain_target = 1.0f;
			snow_target = 0.0f;
			break;
		default:
			cloud_target = 0.95f;
			rain_target = 0.0f;
			snow_target = 1.0f;
			break;
	}
}

// Answers false while no shelter box is registered. The boxes are tested in the cabin's own frame,
// so the point is moved there first.
bool SkyCycle::is_sheltered(const Vector3 &p_world_pos) const {
	if (shelter_count <= 0) {
		return false;
	}
	Vector3 d = p_world_pos - shelter_origin;
	// Undoes the cabin's turn about the vertical axis. Height needs only the origin's offset,
	// since the cabin stands upright.
	float x = shelter_cos * d.x - shelter_sin * d.z;
	float z = shelter_sin * d.x + shelter_cos * d.z;
	float y = d.y;
	// Capped at the length of shelter_boxes, so a larger count cannot read past the array.
	int count = shelter_count < 3 ? shelter_count : 3;
	for (int i = 0; i < count; i++) {
		const ShelterBox &b = shelter_boxes[i];
		// max.y is the height at the ridge, and the roof drops by the slope for each metre away
		// from it. With max.y 4, slope_x 0.5 and slope_z 0, a point 2 m from the ridge has its
		// ceiling at 3. A slope of 0 leaves that axis flat.
		float ceiling = b.max.y - std::fabs(x - b.ridge_x) * b.slope_x - std::fabs(z - b.ridge_z) * b.slope_z;
		// The comparisons are strict, so a point exactly on a wall, the floor or the roof counts
		// as outside.
		if (b.min.x < x && x < b.max.x && b.min.z < z && z < b.max.z && b.min.y < y && y < ceiling) {
			return true;
		}
	}
	return false;
}

} // namespace godot
