// Where the line may be cast and where the float comes to rest.

#include "systems/fishing_system.h"

#include "entities/player/player.h"
#include "kit/lookup.h"
#include "kit/random.h"
#include "props/ice_hole.h"
#include "world/sky_cycle.h"
#include "world/terrain_builder.h"

#include <godot_cpp/classes/mesh_instance3d.hpp>
#include <godot_cpp/classes/node3d.hpp>
#include <godot_cpp/classes/standard_material3d.hpp>
#include <godot_cpp/variant/vector2.hpp>

#include <cmath>
#include <cstring>

namespace godot {

namespace {

constexpr float SHORE_DEPTH = 0.6f;
constexpr float WADING_DEPTH = 0.25f;
constexpr float WADING_HEIGHT = 0.35f;
constexpr float SPOT_DEPTH = 0.85f;
constexpr float SEARCH_STEP = 0.3f;
constexpr float DOCK_FLOOR = 1.2f;
constexpr float SHORE_FLOOR = 1.8f;
constexpr float DOCK_CAP = 8.0f;
// Above this snow amount the lake counts as frozen for casting, and the ice hole is the one place
// left to fish.
constexpr float FISHING_CAST_ICE_SNOW = 0.84f;
constexpr float ICE_REACH = 3.6f;
constexpr float REFUSAL_COOLDOWN = 0.35f;
// Long enough to read the reason; a new charge replaces it at once.
constexpr float REFUSAL_SHOWN = 2.0f;

// The lake's lobes, nearest first wins; the last one is the home bay by the dock.
const Vector2 LAKE_POINTS[4] = { Vector2(-14.0f, 66.0f), Vector2(16.0f, 56.0f), Vector2(-15.0f, 8.0f), Vector2(-6.0f, 26.0f) };

// A box around the dock: z from 23.5 to 28.5, x from -20 to 8, and above y 0.
bool on_dock(const Vector3 &p_position) {
	return std::abs(p_position.z - 26.0f) < 2.5f && p_position.x > -20.0f && p_position.x < 8.0f && p_position.y > 0.0f;
}

float depth_at(const TerrainBuilder *p_terrain, float p_x, float p_z) {
	return p_terrain->water_level - p_terrain->height_at(p_x, p_z);
}

Vector2 rotated(const Vector2 &p_v, float p_angle) {
	return p_v.rotated(p_angle);
}

float fishing_cast_horizontal_distance(const Vector2 &p_a, float p_x, float p_z) {
	return p_a.distance_to(Vector2(p_x, p_z));
}

// Copies the raw bits, so inputs can be compared exactly, with no tolerance and no trouble from
// NaN, which is unequal to itself as a float.
uint32_t float_bits(float p_value) {
	uint32_t bits;
	std::memcpy(&bits, &p_value, sizeof(bits));
	return bits;
}

} // namespace

// Remembers the last answer, because the full test can take up to 96 height samples. The query has
// to hold every input _shore_test depends on: position, water level, the terrain's height inputs
// and identity, and boating. An input added to the test but not here would leave a stale answer in
// use.
bool FishingSystem::check_near_shore(const Vector3 &p_position) const {
	ShoreQuery query;
	query.bits[0] = float_bits(p_position.x);
	query.bits[1] = float_bits(p_position.y);
	query.bits[2] = float_bits(p_position.z);
	query.bits[3] = float_bits(water_level);
	if (terrain) {
		const std::array<float, 17> ground = terrain->height_field_inputs();
		for (size_t i = 0; i < ground.size(); i++) {
			query.bits[4 + i] = float_bits(ground[i]);
		}
		query.terrain_id = terrain->get_instance_id();
	}
	query.boating = player && player->is_boating;
	if (!last_shore_known || !(query == last_shore_query)) {
		last_shore_query = query;
		last_shore_answer = _shore_test(p_position, query.boating);
		last_shore_known = true;
	}
	return last_shore_answer;
}

bool FishingSystem::_shore_test(const Vector3 &p_position, bool p_boating) const {
	if (on_dock(p_position)) {
		return true;
	}
	if (terrain) {
		// On foot, over water deeper than 0.25, the player must be within 0.35 of the surface.
		// This rules out standing high above the lake; a boat is exempt.
		if (!p_boating && depth_at(terrain, p_position.x, p_position.z) > WADING_DEPTH && std::abs(p_position.y - water_level) > WADING_HEIGHT) {
			return false;
		}
		// Samples six rings, 1 to 6 units out, in 16 directions 22.5 degrees apart. One point with
		// 0.6 of water is enough.
		for (int i = 1; i <= 6; i++) {
			for (int j = 0; j < 16; j++) {
				const float angle = float(j) * float(Math_PI) / 8.0f;
				const float x = p_position.x + float(i) * std::cos(angle);
				const float z = p_position.z + float(i) * std::sin(angle);
				if (depth_at(terrain, x, z) >= SHORE_DEPTH) {
					return true;
				}
			}
		}
		return false;
	}
	if (p_position.y <= water_level) {
		return false;
	}
	// Without a terrain the shore is estimated from fixed shapes: a ring around each of three
	// lobes, then an ellipse for the home bay.
	const float d0 = fishing_cast_horizontal_distance(LAKE_POINTS[0], p_position.x, p_position.z);
	const float d1 = fishing_cast_horizontal_distance(LAKE_POINTS[1], p_position.x, p_position.z);
	const float d2 = fishing_cast_horizontal_distance(LAKE_POINTS[2], p_position.x, p_position.z);
	if ((d0 >= 34.0f && d0 <= 46.0f) || (d1 >= 24.0f && d1 <= 36.0f) || (d2 >= 16.0f && d2 <= 27.0f)) {
		return true;
	}
	// Scaled so that 1 is the ellipse's edge: at x 7, z 26 ex is 13 / 13 = 1 and ez is 0, which
	// lies within the 0.7 to 1.3 band.
	const float ex = (p_position.x + 6.0f) / 13.0f;
	const float ez = (p_position.z - 26.0f) / 18.0f;
	const float e = std::sqrt(ex * ex + ez * ez);
	return e >= 0.7f && e <= 1.3f;
}

// cast_line has already moved to the waiting state when it refuses, so this puts the state back
// and clears the charge.
void FishingSystem::_refuse_cast(const String &p_text) {
	state = STATE_IDLE;
	charging = false;
	charge = 0.0f;
	release_cooldown = REFUSAL_COOLDOWN;
	refusal_timer = REFUSAL_SHOWN;
	_show_prompt(p_text);
}

// Picks the landing spot first and the fish after it, so a refused cast returns before any fish is
// drawn. player must be set; the other nodes are checked before use.
void FishingSystem::cast_line(float p_charge) {
	state = STATE_WAITING;
	if (player->is_boating && !boat_hint_shown) {
		// The flag is set only if the hint was really shown; otherwise the next cast from a boat
		// tries again.
		if (flash_hint(this, String::utf8("船上也能抛竿：按住 F 蓄力，松手抛出"), 4.0f, Lookup::SIBLING)) {
			boat_hint_shown = true;
		}
	}
	cast_flick = 1.0f;
	play_sound(sound_cast, -8.0f);

	const Vector3 origin = player->get_global_position();
	cast_origin = origin;
	const bool dock = on_dock(origin);
	if (!ice_hole) {
		ice_hole = find_sibling<IceHole>(this, "IceHole");
	}

	// Cleared on each cast, since the previous one may have been at the hole.
	at_ice_hole = false;
	if (sky && sky->snow_amount > FISHING_CAST_ICE_SNOW && ice_hole && ice_hole->is_visible() && terrain && terrain->height_at(origin.x, origin.z) < water_level + 0.05f) {
		const Vector3 hole = ice_hole->get_global_position();
		const float d = Vector2(origin.x, origin.z).distance_to(Vector2(hole.x, hole.z));
		if (d > ICE_REACH) {
			_refuse_cast(String::utf8("冰面封住了 · 去冰洞边下竿吧"));
			return;
		}
		at_ice_hole = true;
	}

	Vector2 f(player->facing.x, player->facing.z);
	f = f.length_squared() > 0.001f ? f.normalized() : Vector2(0.0f, 1.0f);
	// A negative charge gives the shortest cast, 3.2. A charge of 0.5 gives 3.2 + 4.9 = 8.1, and 1
	// or more gives 13.
	const float distance = p_charge < 0.0f ? 3.2f : 3.2f + 9.8f * std::min(p_charge, 1.0f);

	const Vector2 here(origin.x, origin.z);
	Vector2 lake = LAKE_POINTS[0] - here;
	for (int i = 1; i < 4; i++) {
		const Vector2 candidate = LAKE_POINTS[i] - here;
		if (candidate.length_squared() < lake.length_squared()) {
			lake = candidate;
		}
	}
	lake = lake.length_squared() > 0.0001f ? lake.normalized() : Vector2(0.0f, -1.0f);

	bool found = false;
	Vector2 sample;
	if (at_ice_hole) {
		spot = ice_hole->get_global_position() + Vector3(0.0f, 0.05f, 0.0f);
	} else if (terrain) {
		// Walks back toward the player from the full distance in steps of 0.3 and stops at the
		// first point at least 0.85 deep, so the float lands as far out as the charge and the
		// water allow.
		auto march = [&](const Vector2 &p_dir, float p_from, float p_floor) {
			for (float r = p_from; r >= p_floor; r -= SEARCH_STEP) {
				const Vector2 point = here + p_dir * r;
				if (depth_at(terrain, point.x, point.y) >= SPOT_DEPTH) {
					sample = point;
					return true;
				}
			}
			return false;
		};
		if (dock) {
			found = march(f, std::min(distance, DOCK_CAP), DOCK_FLOOR) || march(lake, std::min(distance, DOCK_CAP), DOCK_FLOOR);
		} else {
			// In order of preference: where the player faces, then bending toward the nearest
			// lobe, then fanned out by about 20 and 40 degrees to either side. The first direction
			// with deep water wins.
			const Vector2 directions[12] = {
				f,
				(0.7f * f + 0.3f * lake).normalized(),
				(0.4f * f + 0.6f * lake).normalized(),
				lake,
				rotated(f, 0.35f),
				rotated(f, -0.35f),
				rotated(lake, 0.35f),
				rotated(lake, -0.35f),
				rotated(f, 0.7f),
				rotated(f, -0.7f),
				rotated(lake, 0.7f),
				rotated(lake, -0.7f),
			};
			for (const Vector2 &direction : directions) {
				// A zero direction would test the player's own position at every step.
				if (direction.length_squared() < 1e-6f) {
					continue;
				}
				if (march(direction, distance, SHORE_FLOOR)) {
					found = true;
					break;
				}
			}
		}
		if (!found) {
			_refuse_cast(String::utf8("⚠️ 此处无法下竿，请面朝水深足够的水面！"));
			return;
		}
		spot = Vector3(sample.x, water_level + 0.05f, sample.y);
	} else {
		_refuse_cast(String::utf8("⚠️ 此处无法下竿，请面朝水深足够的水面！"));
		return;
	}

	species = pick_species(sky && sky->get_night_factor() > 0.5f);
	// At the hole, half the casts swap the drawn species for number 5.
	if (at_ice_hole && rand_unit(rng) < 0.5f) {
		species = 5;
	}

	float model_scale = 0.8f;
	strong_fish = false;
	// Species 4 is always strong, and 1 and 3 are strong in 40 percent of cases. A draw of 0.5
	// makes species 4 measure 40 + 12.5 = 52.5.
	if (species == 4) {
		strong_fish = true;
		fish_size = 40.0f + 25.0f * rand_unit(rng);
		model_scale = 1.25f;
	} else if (species == 1 || species == 3) {
		if (rand_unit(rng) < 0.4f) {
			strong_fish = true;
			fish_size = 48.0f + 30.0f * rand_unit(rng);
			model_scale = 1.5f;
		} else {
			fish_size = 16.0f + 18.0f * rand_unit(rng);
		}
	} else if (species == 5) {
		fish_size = 20.0f + 20.0f * rand_unit(rng);
	} else {
		fish_size = 16.0f + 18.0f * rand_unit(rng);
	}
	// A strong fish is harder in three ways: a narrower zone, a longer hold and less time before
	// it escapes.
	zone_half_width = strong_fish ? 0.10f : 0.16f;
	hold_required = strong_fish ? 5.0f : 3.0f;
	escape_limit = strong_fish ? 1.6f : 2.5f;
	_apply_fish_look(model_scale);

	// A draw of 0.5 gives a wait of 4, cut to 2.2 at the ice hole.
	bite_timer = 2.0f + 4.0f * rand_unit(rng);
	if (at_ice_hole) {
		bite_timer *= 0.55f;
	}
	swim_phase = 6.28f * rand_unit(rng);
	// Clears what the previous fight left behind.
	tension = 0.0f;
	hold_progress = 0.0f;
	escape_timer = 0.0f;
	zone_drift = 0.0f;

	if (bobber) {
		bobber->set_global_position(spot);
		bobber->set_visible(true);
	}
	if (fish_model) {
		fish_model->set_visible(true);
	}
	// Drawn 0.02 below the height of a float on open water.
	start_ripple(Vector3(spot.x, water_level + 0.03f, spot.z));
	_show_prompt(String::utf8(at_ice_hole ? "冰洞里传来动静……（再按 F 收竿）" : "鱼影靠近浮漂中……（再按 F 收竿）"));
}

} // namespace godot
