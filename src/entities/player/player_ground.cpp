/*
 * Turns the player's movement into footstep sounds, tracks, body stains and bush rustle.
 * update_steps handles landing, rolling, and walking or skating in that order, with an early
 * return after the first two; it asks surface_kind what lies underfoot and passes the answer on to
 * the sound and footprint calls. Steps and rustles are spaced by distance travelled rather than by
 * time, through accumulators that are reset at each trigger. snow_amount and mud_amount carry the
 * stains between calls, and update_body_stains makes them visible.
 */
#include "entities/player/player.h"

#include "kit/lookup.h"
#include "kit/random.h"
#include "world/footprint_manager.h"
#include "world/sky_cycle.h"
#include "world/terrain_builder.h"
#include "world/terrain_placement.h"

#include <godot_cpp/classes/audio_stream_player.hpp>
#include <godot_cpp/classes/node3d.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace godot {

namespace {

float planar_distance(float p_x, float p_z, float p_cx, float p_cz) {
	return std::hypot(p_x - p_cx, p_z - p_cz);
}

// The unit vector to the right of the facing, for the pair of skate blades.
Vector3 blade_side(const Vector3 &p_facing) {
	// Normalizing a zero vector gives no direction, so world +X stands in; it is also the result
	// for a facing of (0, 0, -1).
	if (!p_facing.is_finite() || p_facing.length_squared() == 0.0f) {
		return Vector3(1.0f, 0.0f, 0.0f);
	}
	const Vector3 f = p_facing.normalized();
	return Vector3(-f.z, 0.0f, f.x);
}

} // namespace

// The first match wins, so the order is the rule. Ice beats everything, the fixed wood and stone
// areas keep their sound in rain and snow, and weather covers field, path and grass. Snow is
// tested before wet, so it wins when both amounts exceed 0.15.
int Player::surface_kind() {
	if (on_ice) {
		return SURFACE_ICE;
	}
	const Vector3 p = get_global_position();
	// A disc test with a height limit: at (15, 12) the distance is hypot(3, 4) = 5, inside 7, but
	// the player must also be above 0.52, so standing lower at the same spot falls through to the
	// later tests.
	if (planar_distance(p.x, p.z, 12.0f, 8.0f) < 7.0f && p.y > 0.52f) {
		return SURFACE_WOOD;
	}
	if (std::fabs(p.z - 26.0f) < 2.3f && p.x > -21.5f && p.x < 9.5f) {
		return SURFACE_STONE;
	}
	if (planar_distance(p.x, p.z, 32.0f, 62.0f) < 4.0f && p.y > -0.2f) {
		return SURFACE_WOOD;
	}
	if (p.x > -6.95f && p.x < -5.05f && p.z > -11.8f && p.z < -6.5f && p.y > -0.5f) {
		return SURFACE_WOOD;
	}
	if (SkyCycle *weather = find_sibling<SkyCycle>(this, "SkyCycle")) {
		if (weather->weather == 4 || weather->snow_amount > 0.15f) {
			return SURFACE_SNOW;
		}
		if (weather->weather == 2 || weather->weather == 3 || weather->rain_amount > 0.15f) {
			return SURFACE_WET;
		}
	}
	TerrainBuilder *ground = keep_terrain(terrain, this, Lookup::SIBLING, true);
	if (!ground) {
		return SURFACE_GRASS;
	}
	if (ground->is_in_flat_rect(p.x, p.z)) {
		return SURFACE_FIELD;
	}
	if (ground->distance_to_path(p.x, p.z) < 1.45f) {
		return SURFACE_DIRT;
	}
	return SURFACE_GRASS;
}

// Steps through the loaded variants in turn and writes the next position back through r_index.
// Without any loaded variant it returns p_single, which may itself be null, so callers check the
// result.
Ref<AudioStream> Player::_next_variant(Ref<AudioStream> *p_slots, int &r_index, const Ref<AudioStream> &p_single) const {
	int loaded = 0;
	for (int i = 0; i < STEP_VARIANTS; i++) {
		loaded += p_slots[i].is_valid() ? 1 : 0;
	}
	if (loaded == 0) {
		return p_single;
	}
	// The double modulo also brings a negative index into range: -1 with 3 loaded gives (-1 + 3) %
	// 3 = 2.
	const int i = ((r_index % loaded) + loaded) % loaded;
	r_index = (i + 1) % loaded;
	// A missing file leaves a gap among the slots; the i-th loaded one is played.
	int seen = 0;
	for (int slot = 0; slot < STEP_VARIANTS; slot++) {
		// seen advances only on valid slots because && stops early. With slots 0, 2 and 3 loaded
		// and i = 1, slot 0 is counted, slot 1 skipped and slot 2 returned.
		if (p_slots[slot].is_valid() && seen++ == i) {
			return p_slots[slot];
		}
	}
	return p_single;
}

void Player::play_step_sound(int p_kind, float p_pitch) {
	if (!steps_player) {
		return;
	}
	Ref<AudioStream> stream;
	float volume_db = -11.0f;
	float pitch = p_pitch;
	switch (p_kind) {
		case SURFACE_SNOW: {
			// A low pitch picks this one variant directly and leaves snow_variant_index where it
			// was.
			if (p_pitch < 0.9f && snow_step_variants[1].is_valid()) {
				stream = snow_step_variants[1];
				volume_db = -10.5f;
			} else {
				stream = _next_variant(snow_step_variants, snow_variant_index, snow_step_sound);
				volume_db = -12.5f;
			}
		} break;
		case SURFACE_WET: {
			stream = puddle_step_sound;
		} break;
		case SURFACE_STONE: {
			stream = _next_variant(stone_step_variants, stone_variant_index, stone_step_sound);
			volume_db = -11.0f;
		} break;
		case SURFACE_WOOD: {
			stream = _next_variant(wood_step_variants, wood_variant_index, wood_step_sound);
			volume_db = -10.0f;
		} break;
		case SURFACE_FIELD: {
			stream = pitch_step_sound;
			volume_db = -12.0f;
		} break;
		case SURFACE_DIRT: {
			stream = dirt_step_sound;
			volume_db = -10.0f;
		} break;
		case SURFACE_ICE: {
			stream = stone_step_variants[3].is_valid() ? stone_step_variants[3] : stone_step_sound;
			volume_db = -11.5f;
		} break;
		default: {
			stream = grass_step_sound;
		} break;
	}
	if (on_ice) {
		pitch *= 1.35f;
	}
	// Leaving before steps_player is touched lets a sound that is still playing run on.
	if (stream.is_null()) {
		return;
	}
	steps_player->set_stream(stream);
	steps_player->set_pitch_scale(pitch);
	steps_player->set_volume_db(volume_db);
	steps_player->play(0.0f);
}

void Player::play_surface_sound(int p_kind) {
	if (!steps_player) {
		return;
	}
	const int r = std::rand() % 10;
	// r is 0 to 9, so the pitch spans 0.91 to 1.00. Snow, wet, field and the default keep it; the
	// other kinds set a fixed pitch.
	float pitch = 0.96f + float(r - 5) * 0.01f;
	float volume_db = -8.0f;
	Ref<AudioStream> stream;
	// Returns the first loaded stream in order of preference, or null if there is none.
	auto first = [](std::initializer_list<Ref<AudioStream>> p_streams) {
		for (const Ref<AudioStream> &candidate : p_streams) {
			if (candidate.is_valid()) {
				return candidate;
			}
		}
		return Ref<AudioStream>();
	};
	switch (p_kind) {
		case SURFACE_SNOW: {
			stream = first({ land_snow_sound, snow_step_variants[1], snow_step_sound });
		} break;
		case SURFACE_WET: {
			stream = land_wet_sound;
			volume_db = -7.5f;
		} break;
		case SURFACE_STONE: {
			stream = first({ stone_step_sound, dirt_step_sound });
			pitch = 0.86f;
		} break;
		case SURFACE_WOOD: {
			stream = wood_step_sound;
			pitch = 0.84f;
			volume_db = -7.5f;
		} break;
		case SURFACE_FIELD: {
			stream = pitch_land_sound;
			volume_db = -8.5f;
		} break;
		case SURFACE_DIRT: {
			stream = first({ dirt_step_sound, land_thud_sound });
			pitch = 0.88f;
		} break;
		case SURFACE_ICE: {
			stream = first({ stone_step_variants[3], stone_step_sound });
			pitch = 1.25f;
		} break;
		default: {
			stream = land_thud_sound;
		} break;
	}
	if (stream.is_null()) {
		return;
	}
	steps_player->set_stream(stream);
	steps_player->set_pitch_scale(pitch);
	steps_player->set_volume_db(volume_db);
	steps_player->play(0.0f);
}

void Player::spawn_footprint(int p_type, const Vector3 &p_position, float p_yaw, float p_scale, int p_surface) {
	if (FootprintManager *prints = FootprintManager::instance) {
		prints->spawn_footprint(p_type, p_position, p_yaw, p_scale, p_surface);
	}
}

void Player::update_steps(bool p_on_floor, double p_delta) {
	if (!steps_player || !p_on_floor) {
		return;
	}
	const Vector3 p = get_global_position();
	const float yaw = std::atan2(facing.x, facing.z);

	// was_on_floor is only read here. The caller has to update it after this call, or each call on
	// the floor would count as another landing.
	if (!was_on_floor) {
		ice_spin = false;
		ice_spin_angle = 0.0;
		landing_trample_time = TRAMPLE_TIME;
		step_distance = 0.0;
		landing_position = p;
		const int kind = surface_kind();
		play_surface_sound(kind);
		pad_rumble(0.22f, 0.3f, 0.11f);
		if (on_ice) {
			const Vector3 side = blade_side(facing);
			spawn_footprint(7, p - side * 0.18f, yaw - 0.15f, 1.15f, kind);
			spawn_footprint(8, p + side * 0.18f, yaw + 0.15f, 1.15f, kind);
		} else {
			spawn_footprint(FootprintManager::TYPE_HUMAN_TRACK, p, yaw, 1.15f, kind);
		}
		return;
	}

	const Vector3 vel = get_velocity();
	const double speed = std::sqrt(double(vel.x) * vel.x + double(vel.z) * vel.z);
	// Below this speed nothing accumulates and stains do not wear off, so standing still keeps
	// both as they are.
	if (speed < 0.3) {
		return;
	}
	const int kind = surface_kind();

	if (is_rolling) {
		roll_track_distance += speed * p_delta;
		if (roll_track_distance >= 0.75) {
			roll_track_distance = 0.0;
			spawn_footprint(FootprintManager::TYPE_ROLL_TRACK, p, yaw, 1.0f, kind);
			play_step_sound(kind, 0.9f + 0.15f * rand_unit(rng));
		}
		// At 0.45 per second a clean body is fully coated after about 2.2 s of rolling. Rain and a
		// wet or dirt surface share one else-if, so mud grows by one coat per call at most.
		const float coat = 0.45f * float(p_delta);
		SkyCycle *weather = find_sibling<SkyCycle>(this, "SkyCycle");
		if (weather && weather->snow_amount > 0.15f) {
			snow_amount = std::min(1.0f, snow_amount + coat);
		}
		if (weather && weather->rain_amount > 0.2f) {
			mud_amount = std::min(1.0f, mud_amount + coat);
		} else if (kind == SURFACE_WET || kind == SURFACE_DIRT) {
			mud_amount = std::min(1.0f, mud_amount + coat);
		}
		update_body_stains(p_delta);
		return;
	}

	if (snow_amount > 0.0f || mud_amount > 0.0f) {
		// Stains wear off while moving: full snow takes 50 s, full mud about 67 s.
		snow_amount = std::max(0.0f, snow_amount - 0.02f * float(p_delta));
		mud_amount = std::max(0.0f, mud_amount - 0.015f * float(p_delta));
		update_body_stains(p_delta);
	}
	const double dist = speed * p_delta;
	double step_length = 1.7;
	if (on_ice) {
		if (skate_track_distance + dist >= 0.95) {
			// The side flips before it is used, so successive blade marks alternate left and
			// right.
			skate_track_side = !skate_track_side;
			skate_track_distance = 0.0;
			const Vector3 side = blade_side(facing);
			if (skate_track_side) {
				spawn_footprint(7, p - side * 0.22f, yaw - 0.24f, 1.0f, kind);
			} else {
				spawn_footprint(8, p + side * 0.22f, yaw + 0.24f, 1.0f, kind);
			}
		} else {
			skate_track_distance += dist;
		}
		step_length = 1.35;
	} else {
		skate_track_distance = 0.0;
	}
	step_distance += dist;
	// At speed 3 and 60 calls per second each call adds 0.05, so a step comes about every 34 calls
	// on land and every 27 on ice. The ice steps leave no print here because the blade marks above
	// have their own spacing.
	if (step_distance >= step_length) {
		step_distance = 0.0;
		play_step_sound(kind, 0.92f + 0.16f * rand_unit(rng));
		if (!on_ice) {
			spawn_footprint(FootprintManager::TYPE_HUMAN_TRACK, p, yaw, 0.95f, kind);
		}
	}
}

void Player::update_body_stains(double) {
	if (!body_stains) {
		return;
	}
	if (mud_stain_material.is_valid()) {
		mud_stain_material->set_albedo(Color(0.44f, 0.38f, 0.3f, std::min(std::max(1.25f * mud_amount, 0.0f), 0.92f)));
	}
	if (snow_stain_material.is_valid()) {
		snow_stain_material->set_albedo(Color(0.96f, 0.98f, 1.0f, std::min(std::max(1.25f * snow_amount, 0.0f), 0.95f)));
	}
	// Snow truncates while mud below compares fractions. At an amount of 0.3 (12 * 0.3 = 3.6) snow
	// shows patches 0 to 2, each at full size, while mud also shows patch 3 at scale 0.6, so mud
	// patches grow in gradually.
	const int snow_patches = int(12.0f * snow_amount);
	for (int i = 0; i < 12; i++) {
		if (Node3D *patch = Object::cast_to<Node3D>(body_stains->get_node_or_null(NodePath(vformat("Snow_%d", i))))) {
			const bool shown = i < snow_patches;
			patch->set_visible(shown);
			if (shown) {
				const float s = std::min(std::max((snow_amount - float(i) / 12.0f) * 12.0f, 0.15f), 1.05f);
				patch->set_scale(Vector3(s, s, s));
			}
		}
		if (Node3D *patch = Object::cast_to<Node3D>(body_stains->get_node_or_null(NodePath(vformat("Mud_%d", i))))) {
			const bool shown = float(i) < 12.0f * mud_amount;
			patch->set_visible(shown);
			if (shown) {
				const float s = std::min(std::max((mud_amount - float(i) / 12.0f) * 12.0f, 0.15f), 1.08f);
				patch->set_scale(Vector3(s, s, s));
			}
		}
	}
}

void Player::update_rustle(bool p_in_bush) {
	if (!rustle_player) {
		return;
	}
	const Vector3 vel = get_velocity();
	const double s = std::sqrt(double(vel.x) * vel.x + double(vel.z) * vel.z);
	// The elapsed time is the physics step, so the distance is right only when this runs once per
	// physics frame.
	const double dt = get_physics_process_delta_time();
	float volume_db = 0.0f;
	if (p_in_bush) {
		if (s <= 0.35) {
			rustle_accum = 0.0;
			return;
		}
		rustle_accum += s * dt;
		if (rustle_accum < 0.7) {
			return;
		}
		volume_db = -12.0f;
	} else {
		const Vector3 p = get_global_position();
		const bool grassy_spot = planar_distance(p.x, p.z, -20.0f, -6.0f) < 5.5f || planar_distance(p.x, p.z, 36.0f, 16.0f) < 5.5f;
		// surface_kind comes last so its lookups run only inside the two grassy discs and at
		// speed. Rain or snow changes the surface there and so silences the rustle.
		if (!(s > 0.8 && grassy_spot && surface_kind() == SURFACE_GRASS)) {
			rustle_accum = 0.0;
			return;
		}
		// Both branches share rustle_accum, so distance gathered in a bush carries over when the
		// player steps straight into grass.
		rustle_accum += s * dt;
		if (rustle_accum < 0.95) {
			return;
		}
		volume_db = -14.0f;
	}
	rustle_accum = 0.0;
	if (rustle_sound.is_null()) {
		return;
	}
	rustle_player->set_stream(rustle_sound);
	rustle_player->set_pitch_scale(0.92f + 0.16f * rand_unit(rng));
	rustle_player->set_volume_db(volume_db);
	rustle_player->play(0.0f);
}

} // namespace godot
