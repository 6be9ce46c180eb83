/*
 * Plays looping background layers and occasional animal calls, mixed each frame from the weather,
 * the night and where the player stands. Entering the tree starts jobs that synthesise clips,
 * becoming ready collects them and creates the players, and each process frame then runs the mix
 * until the node leaves the tree and drops its streams. Weather values are smoothed first and the
 * layer levels computed from them are smoothed again, so sudden changes fade in. One random
 * generator is handed through the call synthesis and then serves the pitches and waiting times.
 */
#include "world/ambience.h"

#include "kit/clips.h"
#include "kit/editor.h"
#include "kit/lookup.h"
#include "kit/random.h"
#include "world/sky_cycle.h"
#include "world/terrain_builder.h"
#include "world/terrain_placement.h"

#include <godot_cpp/classes/node3d.hpp>
#include <godot_cpp/core/class_db.hpp>
#include <godot_cpp/core/math.hpp>
#include <godot_cpp/core/object.hpp>
#include <godot_cpp/variant/utility_functions.hpp>

#include <cmath>

namespace godot {

namespace {

// 20·log10(x) written as a multiple of ln(x).
constexpr float DB_PER_NEPER = 8.685889f;

// A looping sound file: an MP3 gets its loop flag, a WAV loop mode forward; null when it is missing.
Ref<AudioStream> load_looping(const char *p_file) {
	Ref<AudioStream> stream = load_optional_sound(audio_asset_path(String::utf8(p_file)));
	enable_stream_looping(stream);
	return stream;
}

// p_rate is the share of the remaining gap closed per call, not per second: from 0 toward 1 at
// 0.05 the value becomes 0.05, then 0.0975.
float approach(float p_value, float p_target, float p_rate) {
	return p_value + (p_target - p_value) * p_rate;
}

} // namespace

// The new player becomes a child, so the tree owns it and frees it with this node.
AudioStreamPlayer *Ambience::_add_player(const char *p_name, const Ref<AudioStream> &p_stream, float p_volume_db) {
	AudioStreamPlayer *player = memnew(AudioStreamPlayer);
	player->set_name(p_name);
	player->set_stream(p_stream);
	player->set_volume_db(p_volume_db);
	add_child(player);
	return player;
}

// Jobs run only for sounds that build will have to synthesise: wind, rain and lapping water are
// skipped when their file exists, while the snow wind, the crickets and the calls have no file to
// look for.
void Ambience::start_clips() {
	if (!optional_sound_exists(audio_asset_path("wind_breeze.mp3"))) {
		wind_job.start([]() { return synth_wind(false); });
	}
	windsnow_job.start([]() { return synth_wind(true); });
	if (!optional_sound_exists(audio_asset_path("rain_gentle.mp3"))) {
		rain_job.start(&Ambience::synth_rain);
	}
	cricket_job.start(&Ambience::synth_cricket);
	// The job works on a copy of rng, so it shares no generator state with the node while it runs.
	calls_job.start([start = rng]() { return synth_calls(start); });
	if (!optional_sound_exists(audio_asset_path("water_lap.mp3"))) {
		lap_job.start(&Ambience::synth_water_lap);
	}
}

void Ambience::build() {
	wind_stream = load_looping("wind_breeze.mp3");
	if (wind_stream.is_null()) {
		wind_stream = take_clip_stream(
				wind_job, []() { return synth_wind(false); }, true);
	}
	windsnow_stream = take_clip_stream(
			windsnow_job, []() { return synth_wind(true); }, true);
	rain_stream = load_looping("rain_gentle.mp3");
	if (rain_stream.is_null()) {
		rain_stream = take_clip_stream(rain_job, &Ambience::synth_rain, true);
	}
	cricket_stream = take_clip_stream(cricket_job, &Ambience::synth_cricket, false);
	const CallClips calls = calls_job.take([start = rng]() { return synth_calls(start); });
	// The generator comes back with the clips; later draws for pitch and waiting times carry on
	// from the state synth_calls returned.
	rng = calls.rng;
	loon_stream = make_clip_stream(calls.loon, false);
	owl_stream = make_clip_stream(calls.owl, false);
	gull_stream = make_clip_stream(calls.gull, false);
	birds_stream = load_looping("birds_morning.mp3");
	lap_stream = load_looping("water_lap.mp3");
	if (lap_stream.is_null()) {
		lap_stream = take_clip_stream(lap_job, &Ambience::synth_water_lap, true);
	}
	// A loop whose file turned up after the node entered the tree has a job nobody needs.
	wind_job.forget();
	rain_job.forget();
	lap_job.forget();
	fire_stream = load_looping("cabin_fireplace_loop.wav");
	if (fire_stream.is_null()) {
		UtilityFunctions::push_warning(String::utf8("Ambience: 缺少 assets/audio/cabin_fireplace_loop.wav（用 tools/make_fireplace_loop.py 生成），退回原始 cabin_fireplace.mp3 ——它 RMS 只有 -50.8dB，基本听不见。"));
		fire_stream = load_looping("cabin_fireplace.mp3");
	}
	bgm_stream = load_looping("bgm_kalimba_night.wav");

	// The three arrays run in step: entry i of each belongs to the same layer, so a new layer
	// needs an entry at the same place in all of them.
	AudioStreamPlayer **loops[LAYER_COUNT] = { &wind_player, &windsnow_player, &rain_player, &birds_player, &lap_player, &fire_player };
	const Ref<AudioStream> *loop_streams[LAYER_COUNT] = { &wind_stream, &windsnow_stream, &rain_stream, &birds_stream, &lap_stream, &fire_stream };
	const char *loop_names[LAYER_COUNT] = { "Wind", "WindSnow", "RainLayer", "Birds", "WaterLap", "Fireplace" };
	for (int i = 0; i < LAYER_COUNT; i++) {
		AudioStreamPlayer *player = _add_player(loop_names[i], *loop_streams[i], -60.0f);
		// Started and paused at once, so _apply_layer only has to lift the pause, and a layer
		// resumes where it stopped instead of from its beginning.
		player->play();
		player->set_stream_paused(true);
		layer_paused[i] = true;
		*loops[i] = player;
	}
	// Without the music file there is no such player. The mix does not touch this volume, which
	// stays at -24 dB.
	if (bgm_stream.is_valid()) {
		bgm_player = _add_player("BGM", bgm_stream, -24.0f);
		bgm_player->play();
	}
	cricket_player = _add_player("Cricket", cricket_stream, -22.0f);
	loon_player = _add_player("Loon", loon_stream, -19.0f);
	owl_player = _add_player("Owl", owl_stream, -21.0f);
	gull_player = _add_player("Gull", gull_stream, -20.0f);
}

// Sets a layer's volume and pauses its player while it is too quiet to hear. The pause begins
// below -55 dB and ends above -50 dB, so a level hovering near one limit does not toggle it: at
// 0.0025, about -52 dB, the player stays as it was. Very small levels skip the logarithm, which
// has no finite value at 0.
void Ambience::_apply_layer(int p_layer, AudioStreamPlayer *p_player, float p_level) {
	if (!p_player) {
		return;
	}
	if (p_level > 0.0005f) {
		const float volume = DB_PER_NEPER * std::log(p_level);
		p_player->set_volume_db(volume);
		if (volume < -55.0f && !layer_paused[p_layer]) {
			p_player->set_stream_paused(true);
			layer_paused[p_layer] = true;
		} else if (volume > -50.0f && layer_paused[p_layer]) {
			p_player->set_stream_paused(false);
			layer_paused[p_layer] = false;
		}
	} else {
		p_player->set_volume_db(-60.0f);
		if (!layer_paused[p_layer]) {
			p_player->set_stream_paused(true);
			layer_paused[p_layer] = true;
		}
	}
}

void Ambience::mix(float p_delta) {
	// A node at the configured path wins over a sibling named SkyCycle.
	SkyCycle *sky_node = keep_or_find(sky, [this]() {
		SkyCycle *set_sky = Object::cast_to<SkyCycle>(get_node_or_null(sky_cycle_path));
		return set_sky ? set_sky : find_sibling<SkyCycle>(this, "SkyCycle");
	});
	Node3D *player_node = keep_neighbour(player, this, "Player", Lookup::BELOW_PARENT);
	TerrainBuilder *terrain_node = keep_terrain(terrain, this, Lookup::SIBLING, true);

	float n = 0.0f;
	// Without a sky it counts as full day, and the smoothed weather fades to clear instead of
	// jumping.
	if (sky_node) {
		n = sky_node->get_night_factor();
		const float snow = sky_node->get_snow_amount();
		const float rain = sky_node->get_rain_amount();
		snow_smooth = approach(snow_smooth, snow, 0.04f);
		rain_smooth = approach(rain_smooth, rain, 0.04f);
		wet_smooth = approach(wet_smooth, std::min(rain + snow, 1.0f), 0.04f);
	} else {
		snow_smooth = approach(snow_smooth, 0.0f, 0.04f);
		rain_smooth = approach(rain_smooth, 0.0f, 0.04f);
		wet_smooth = approach(wet_smooth, 0.0f, 0.04f);
	}
	const float m = Math::clamp(master, 0.0f, 1.0f);
	// A player outside the tree has no global position; it counts as absent for this frame.
	Node3D *listener = player_node && player_node->is_inside_tree() ? player_node : nullptr;
	const Vector3 p = listener ? listener->get_global_position() : Vector3();
	// Shelter cuts wind, rain and water to 0.12 of their level; the birds below drop only to 0.4 +
	// 0.6·0.12 = 0.472, and the fire is not reduced.
	const float s = sky_node && listener && sky_node->is_sheltered(p) ? 0.12f : 1.0f;

	// Wetness raises the wind from -18 dB at 0.15 and below to -12 dB at 1; 0.575 lies halfway and
	// gives -15 dB, a gain of about 0.178.
	const float g = std::pow(10.0f, (Math::clamp((wet_smooth - 0.15f) / 0.85f, 0.0f, 1.0f) * 6.0f - 18.0f) / 20.0f);
	const float wind_total = m * g * s;
	// The snow's share of the wind: 0.5 when snow and rain are equal, clear weather included, 1
	// once snow leads by a third and 0 once rain does. Both shares add up to wind_total.
	const float k = Math::clamp((snow_smooth - rain_smooth) * 1.5f + 0.5f, 0.0f, 1.0f);
	wind_level = approach(wind_level, (1.0f - k) * wind_total, 0.05f);
	windsnow_level = approach(windsnow_level, k * wind_total, 0.05f);

	// Snow muffles rain: 0.5 of each leaves 0.1, where the rain layer falls silent. Full rain
	// without snow gives y = 1 and -12 dB.
	const float x = std::max(rain_smooth - 0.8f * snow_smooth, 0.0f);
	const float y = (x - 0.1f) / 0.9f;
	const float y1 = std::min(y, 1.0f);
	const float rain_target = y >= 0.0f && y1 > 0.01f ? std::pow(10.0f, (y1 * 12.0f - 24.0f) / 20.0f) * m * s : 0.0f;
	rain_level = approach(rain_level, rain_target, 0.05f);

	// Birds need daylight and dry air together: a falls from 1 at night factor 0.1 to 0 at 0.35, b
	// from 1 at wetness 0.1 to 0 at 0.3, and either one at 0 silences them.
	const float a = Math::clamp(1.0f - 4.0f * (n - 0.1f), 0.0f, 1.0f);
	const float b = Math::clamp(1.0f - (wet_smooth - 0.1f) / 0.2f, 0.0f, 1.0f);
	const float birds_target = a * b > 0.01f ? a * b * 0.14125374f * m * (0.4f + 0.6f * s) : 0.0f;
	birds_level = approach(birds_level, birds_target, 0.04f);

	float lap_target = 0.0f;
	float fire_target = 0.0f;
	// With no listener both targets stay 0, so water and fire fade out.
	if (listener) {
		float lake = 0.0f;
		if (terrain_node) {
			lake = terrain_node->is_in_lake(p.x, p.z, 2.0f) ? 1.0f : (terrain_node->is_in_lake(p.x, p.z, 16.0f) ? 0.5f : 0.0f);
		} else {
			// Stands in for the lake when there is no terrain: a circle about (-6, 26), full
			// within 8 units, half at 16 and silent from 24.
			lake = Math::clamp(1.0f - (Vector2(p.x + 6.0f, p.z - 26.0f).length() - 8.0f) / 16.0f, 0.0f, 1.0f);
		}
		// Snow quiets the water as well, down to nothing from a smoothed amount of two thirds.
		const float c = Math::clamp(1.0f - 1.5f * snow_smooth, 0.0f, 1.0f) * lake;
		lap_target = c > 0.01f ? c * 0.158489317f * m * s : 0.0f;

		// Height is ignored. The fire is constant within 6.5 units and falls evenly to 0 at 20, so
		// 13.25 units gives half. Its peak level is above 1, which _apply_layer turns into a
		// positive volume in dB.
		const float d = Vector2(p.x - 9.16f, p.z - 9.99f).length();
		if (d < 6.5f) {
			fire_target = 2.11348891f * m;
		} else if (d < 20.0f) {
			const float f = 1.0f - (d - 6.5f) / 13.5f;
			fire_target = f > 0.01f ? f * 2.11348891f * m : 0.0f;
		}
	}
	lap_level = approach(lap_level, lap_target, 0.05f);
	fire_level = approach(fire_level, fire_target, 0.05f);

	// Runs for silent layers too, because a level still fading has to reach the point where its
	// player is paused.
	_apply_layer(LAYER_WIND, wind_player, wind_level);
	_apply_layer(LAYER_WIND_SNOW, windsnow_player, windsnow_level);
	_apply_layer(LAYER_RAIN, rain_player, rain_level);
	_apply_layer(LAYER_BIRDS, birds_player, birds_level);
	_apply_layer(LAYER_WATER_LAP, lap_player, lap_level);
	_apply_layer(LAYER_FIREPLACE, fire_player, fire_level);

	_mix_calls(p_delta, n, m, listener);
}

// Starts a one-shot call at a random pitch unless the last one is still sounding. A skipped call
// draws no number, yet the caller restarts its timer all the same. For the crickets a draw of 500
// gives 0.92 + 0.08 = 1.0.
void Ambience::_play_call(AudioStreamPlayer *p_player, float p_pitch_base, float p_pitch_step, float p_volume_db) {
	if (!p_player || p_player->is_playing()) {
		return;
	}
	const float r = float(rand_mod(rng, 1000));
	p_player->set_pitch_scale(p_pitch_base + p_pitch_step * r);
	p_player->set_volume_db(p_volume_db);
	p_player->play();
}

void Ambience::_mix_calls(float p_delta, float p_night, float p_master, Node3D *p_listener) {
	// The floor of 0.0001 keeps the logarithm finite at master 0, where the base becomes -80 dB.
	// It is applied when a call starts, so a change of master reaches the next call, not the one
	// sounding.
	const float base_db = DB_PER_NEPER * std::log(std::max(p_master, 0.0001f));
	const bool dry = wet_smooth < 0.3f;
	auto draw = [this]() { return float(rand_mod(rng, 1000)); };

	if (cricket_player && cricket_stream.is_valid()) {
		cricket_timer -= p_delta;
		if (p_night > 0.3f && dry) {
			if (cricket_timer <= 0.0f) {
				_play_call(cricket_player, 0.92f, 0.00016f, base_db - 22.0f);
				// The wait runs from the start of the chirp: a draw of 500 makes it 5.5 seconds.
				cricket_timer = 3.0f + 0.005f * draw();
			}
		} else {
			// By day or in wet weather an expired countdown is drawn again without a sound, and
			// the floor below keeps a chirp from coming the moment the conditions turn.
			if (cricket_timer <= 0.0f) {
				cricket_timer = 3.0f + 0.005f * draw();
			}
			// The countdown rests here until the night returns.
			cricket_timer = std::max(cricket_timer, 1.5f);
		}
	}

	loon_timer -= p_delta;
	owl_timer -= p_delta;
	if (p_night > 0.55f) {
		if (loon_timer <= 0.0f) {
			// In the wet the bird stays silent and tries again sooner: with a draw of 500, 19
			// seconds instead of the 40 after a call.
			if (dry) {
				_play_call(loon_player, 0.94f, 0.0001f, base_db - 19.0f);
				loon_timer = 26.0f + 0.028f * draw();
			} else {
				loon_timer = 5.0f + 0.028f * draw();
			}
		}
		if (owl_timer <= 0.0f) {
			if (dry) {
				_play_call(owl_player, 0.92f, 0.00012f, base_db - 21.0f);
				owl_timer = 19.0f + 0.02f * draw();
			} else {
				owl_timer = 5.0f + 0.02f * draw();
			}
		}
	} else {
		// Timers that run out by day are refilled; left to sink below 0, loon and owl would both
		// call on the first frame of night.
		if (loon_timer <= 0.0f) {
			loon_timer = 5.0f + 0.028f * draw();
		}
		if (owl_timer <= 0.0f) {
			owl_timer = 5.0f + 0.02f * draw();
		}
	}

	gull_timer -= p_delta;
	if (gull_timer <= 0.0f) {
		if (p_night < 0.35f && dry) {
			// Without a listener the lake counts as near. Too far away, the gull is silent but
			// still takes the full wait before the next check.
			bool near_lake = true;
			if (p_listener) {
				const Vector3 p = p_listener->get_global_position();
				near_lake = Vector2(p.x + 6.0f, p.z - 26.0f).length() < 75.0f;
			}
			if (near_lake) {
				_play_call(gull_player, 0.95f, 0.00011f, base_db - 20.0f);
			}
			gull_timer = 14.0f + 0.016f * draw();
		} else {
			gull_timer = 6.0f + 0.016f * draw();
		}
	}
}

void Ambience::set_sky_cycle_path(const NodePath &p_path) {
	sky_cycle_path = p_path;
	// Forgets the node found earlier, so the next mix looks up the new path.
	sky.clear();
}

void Ambience::_notification(int p_what) {
	switch (p_what) {
		case NOTIFICATION_ENTER_TREE: {
			if (builds_on_entering(this)) {
				start_clips();
			}
		} break;
		case NOTIFICATION_READY: {
			// In the editor nothing is built and the mix is not switched on; the exit branch
			// returns early to match.
			if (in_editor()) {
				return;
			}
			build();
			set_process(true);
		} break;
		case NOTIFICATION_PROCESS: {
			mix(float(get_process_delta_time()));
		} break;
		case NOTIFICATION_EXIT_TREE: {
			if (in_editor()) {
				return;
			}
			set_process(false);
			for (AudioStreamPlayer *p : { wind_player, windsnow_player, rain_player, cricket_player, loon_player, owl_player, gull_player, birds_player, lap_player, fire_player, bgm_player }) {
				// The music player is null when its file was missing, and all of them are null if
				// build has not run.
				if (p) {
					p->stop();
					p->set_stream(Ref<AudioStream>());
				}
			}
			// The members hold references of their own besides the players', so both must be
			// dropped before a stream can be freed.
			for (Ref<AudioStream> *stream : { &wind_stream, &windsnow_stream, &rain_stream, &cricket_stream, &loon_stream, &owl_stream, &gull_stream, &birds_stream, &lap_stream, &fire_stream, &bgm_stream }) {
				stream->unref();
			}
		} break;
		default:
			break;
	}
}

void Ambience::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_sky_cycle_path", "path"), &Ambience::set_sky_cycle_path);
	ClassDB::bind_method(D_METHOD("get_sky_cycle_path"), &Ambience::get_sky_cycle_path);
	ClassDB::bind_method(D_METHOD("set_master", "value"), &Ambience::set_master);
	ClassDB::bind_method(D_METHOD("get_master"), &Ambience::get_master);
	// The accessors are bound first because registering a property looks them up by name.
	ADD_PROPERTY(PropertyInfo(Variant::NODE_PATH, "sky_cycle_path"), "set_sky_cycle_path", "get_sky_cycle_path");
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "master", PROPERTY_HINT_RANGE, "0.0,1.0,0.01"), "set_master", "get_master");
}

} // namespace godot
