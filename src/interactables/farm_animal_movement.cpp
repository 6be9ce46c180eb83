/*
 * Moves and poses a farm animal by one step per call of update_behaviour. A step casts a ray down
 * to find the ground, advances the night cycle and the blend between standing and lying, then runs
 * the idle, graze or walk state unless the animal is mostly at rest. Walking is delegated to
 * _walk_step, whose outcome decides the following state. The steps share anim_time, which drives
 * the sine motions, rest_amount, which weights the lying pose, and state_timer, which counts down
 * in the current state. target_xz comes from pick_wander_target and steers the walk.
 */
#include "interactables/farm_animal.h"

#include "kit/lookup.h"
#include "world/footprint_manager.h"

#include <godot_cpp/classes/physics_direct_space_state3d.hpp>
#include <godot_cpp/classes/physics_ray_query_parameters3d.hpp>
#include <godot_cpp/classes/world3d.hpp>
#include <godot_cpp/variant/dictionary.hpp>

#include <algorithm>
#include <cmath>

namespace godot {

namespace {

float farm_animal_movement_clamp01(float p_value) {
	return std::clamp(p_value, 0.0f, 1.0f);
}

// p_fraction is a share of the remaining gap, not a distance: 0.15 closes 15 percent per call, so
// repeated calls slow down as they near the target.
Vector3 move_toward(const Vector3 &p_value, const Vector3 &p_target, float p_fraction) {
	return p_value + (p_target - p_value) * p_fraction;
}

// The side a lying animal turns its head to: kitten and cow one way, puppy and sheep the other.
float head_turn_side(int p_kind) {
	return (p_kind == FarmAnimal::KIND_KITTEN || p_kind == FarmAnimal::KIND_COW) ? 1.0f : -1.0f;
}

} // namespace

float FarmAnimal::probe_ground(float p_x, float p_z) const {
	Ref<World3D> world = get_world_3d();
	return _probe_ground(world.is_valid() ? world->get_direct_space_state() : nullptr, p_x, p_z);
}

// Gives the height of the first hit on collision mask 1 between y 8 and y -12. Without a space or
// a hit it returns NO_GROUND, which callers recognise by comparing with 1e8.
float FarmAnimal::_probe_ground(PhysicsDirectSpaceState3D *p_space, float p_x, float p_z) const {
	if (!p_space) {
		return NO_GROUND;
	}
	const Vector3 from(p_x, 8.0f, p_z);
	const Vector3 to(p_x, -12.0f, p_z);
	// The query object is made by the first probe and afterwards only gets new end points, so
	// repeated probes don't allocate another one.
	if (ground_query.is_null()) {
		ground_query = PhysicsRayQueryParameters3D::create(from, to, 1);
	} else {
		ground_query->set_from(from);
		ground_query->set_to(to);
	}
	const Dictionary hit = p_space->intersect_ray(ground_query);
	if (hit.is_empty()) {
		return NO_GROUND;
	}
	static const Variant position_key("position");
	return Vector3(hit[position_key]).y;
}

void FarmAnimal::pick_wander_target() {
	// If all twelve attempts fail, target_xz keeps its previous value.
	for (int attempt = 0; attempt < 12; attempt++) {
		const float u1 = draw();
		const float u2 = draw();
		const float angle = 6.2831f * u1;
		// The distance from home starts at 2, so targets don't crowd the centre: with
		// wander_radius 6 and u2 0.5 it is 4.
		const float radius = 2.0f + (wander_radius - 2.0f) * u2;
		const Vector2 candidate = home_xz + Vector2(std::cos(angle) * radius, std::sin(angle) * radius);
		if (candidate.distance_to(Vector2(KEEP_OUT_X, KEEP_OUT_Z)) < KEEP_OUT_TARGET_RADIUS) {
			continue;
		}
		const float h = probe_ground(candidate.x, candidate.y);
		// The negated form also rejects a NaN height, besides a missed ray and ground at or below
		// the shore.
		if (!(h < 1e8f && h > SHORE_HEIGHT)) {
			continue;
		}
		if (h < ground_reference + 1.5f) {
			target_xz = candidate;
			return;
		}
	}
}

void FarmAnimal::update_behaviour(float p_delta, float p_night, float p_precipitation) {
	if (!body_root) {
		return;
	}
	Ref<World3D> world = get_world_3d();
	PhysicsDirectSpaceState3D *space = world.is_valid() ? world->get_direct_space_state() : nullptr;
	Vector3 position = get_global_position();
	const float ground = _probe_ground(space, position.x, position.z);
	if (ground < 1e8f) {
		// Until the animal is grounded, the reference follows the probe, so the next test passes
		// and the animal snaps down. After that the reference stays put here: with a reference of
		// 0.2, ground at 1.6 is followed, while 1.8 leaves the height unchanged.
		if (!grounded) {
			ground_reference = ground;
		}
		if (ground < ground_reference + 1.5f) {
			position.y = ground;
			set_global_position(position);
			grounded = true;
		}
	} else if (!grounded) {
		// An animal that has not yet found ground does nothing at all. Once grounded, a missed ray
		// just keeps the last height and the step goes on.
		return;
	}
	anim_time += p_delta;
	_update_night_cycle(p_delta, p_night, p_precipitation);
	_pose_lying_and_breathing(p_delta);
	// Returning here freezes state_timer, so an animal that gets up continues its state with the
	// time it had left.
	if (rest_amount > 0.85f) {
		return;
	}
	state_timer -= p_delta;
	const float t = anim_time;
	switch (state) {
		case STATE_IDLE: {
			if (head_pivot) {
				// Replaces the head pose that _pose_lying_and_breathing set earlier in this step,
				// which is why that call has to come first.
				head_pivot->set_rotation(Vector3(0.08f * std::cos(0.85f * t), 0.22f * std::sin(1.3f * t), 0.0f));
				head_pivot->set_position(head_base_position);
			}
			if (state_timer <= 0.0f) {
				_decide_after_idle();
			}
		} break;
		case STATE_GRAZE: {
			if (head_pivot) {
				const float nibble = 0.035f * std::sin(6.5f * t);
				const Vector3 &hb = head_base_position;
				head_pivot->set_position(move_toward(head_pivot->get_position(), Vector3(hb.x, hb.y - 0.3f - nibble, hb.z + 0.08f), farm_animal_movement_clamp01(5.0f * p_delta)));
				head_pivot->set_rotation(Vector3(0.18f + nibble, 0.0f, 0.0f));
			}
			if (state_timer <= 0.0f) {
				_start_walk();
			}
		} break;
		case STATE_WALK: {
			if (head_pivot) {
				head_pivot->set_rotation(move_toward(head_pivot->get_rotation(), Vector3(), 0.15f));
			}
			switch (_walk_step(space, p_delta, p_night, position)) {
				case STEP_ARRIVED:
					state = STATE_IDLE;
					state_timer = _is_small() ? 0.6f + 1.0f * draw() : 0.9f + 1.3f * draw();
					break;
				case STEP_PLAYER_NEAR:
					state = STATE_IDLE;
					state_timer = 1.0f;
					break;
				// The target is replaced at once, because the straight line to the old one runs
				// into the keep-out circle.
				case STEP_KEEP_OUT_AHEAD:
					state = STATE_IDLE;
					state_timer = 0.5f;
					pick_wander_target();
					break;
				case STEP_NO_GROUND_AHEAD:
					state = STATE_IDLE;
					state_timer = 0.8f;
					break;
				case STEP_MOVED:
					break;
			}
		} break;
		default:
			break;
	}
	update_glow_trail(p_delta);
}

// Blends from standing at r 0 to lying at r 1. Positions and scales follow r directly, while leg
// and head rotations ease towards their goal over several steps.
void FarmAnimal::_pose_lying_and_breathing(float p_delta) {
	const float r = rest_amount;
	const float t = anim_time;
	const float drop = _lying_drop();
	// The clamp matters for frames longer than 0.25 seconds, where the fraction would pass 1 and
	// overshoot.
	const float k4 = farm_animal_movement_clamp01(4.0f * p_delta);
	body_root->set_position(Vector3(0.0f, -drop * r, 0.0f));
	// Front legs fold back, hind legs forward, each pair splayed.
	const Vector3 lying[4] = {
		Vector3(-1.25f * r, -0.12f * r, 0.0f),
		Vector3(-1.25f * r, 0.12f * r, 0.0f),
		Vector3(1.15f * r, -0.12f * r, 0.0f),
		Vector3(1.15f * r, 0.12f * r, 0.0f),
	};
	for (int i = 0; i < 4; i++) {
		if (legs[i]) {
			legs[i]->set_rotation(move_toward(legs[i]->get_rotation(), lying[i], k4));
			legs[i]->set_scale(Vector3(1.0f, 1.0f - 0.65f * r, 1.0f));
		}
	}
	if (head_pivot) {
		const Vector3 &hb = head_base_position;
		const float side = head_turn_side(kind);
		head_pivot->set_position(Vector3(hb.x, hb.y - (0.45f * drop + 0.1f) * r, hb.z + 0.04f * r));
		head_pivot->set_rotation(move_toward(head_pivot->get_rotation(), Vector3(0.24f * r, side * 0.2f * r, side * 0.08f * r), k4));
	}
	// Faster breaths standing than lying; wider and flatter when lying.
	const float breath = (1.0f + 0.022f * std::sin(2.6f * t)) * (1.0f - r) + (1.0f + 0.024f * std::sin(1.35f * t)) * r;
	// Breathing scales only x and y. Fully lying, the body is 6 percent wider and 18 percent lower
	// before the breath is applied.
	body_root->set_scale(Vector3(body_base_scale.x * breath * (1.0f + 0.06f * r), body_base_scale.y * breath * (1.0f - 0.18f * r), body_base_scale.z * (1.0f + 0.02f * r)));
	if (!tail) {
		return;
	}
	const Vector3 &tb = tail_base_rotation;
	if (r > 0.6f) {
		tail->set_rotation(move_toward(tail->get_rotation(), tb, 0.15f));
		return;
	}
	switch (kind) {
		case KIND_KITTEN:
			tail->set_rotation(Vector3(tb.x + 0.12f * std::sin(2.0f * t), tb.y + 0.22f * std::sin(2.4f * t), tb.z));
			break;
		case KIND_PUPPY:
			tail->set_rotation(Vector3(tb.x, tb.y + 0.42f * std::sin(7.5f * t), tb.z));
			break;
		default:
			// Cow and sheep swish in bursts.
			tail->set_rotation(std::fabs(std::sin(1.5f * t)) > 0.65f ? Vector3(tb.x, tb.y + 0.28f * std::sin(8.0f * t), tb.z) : tb);
			break;
	}
}

// Found as any node, then taken only as a Node3D: a child "Player" of another class hides one deeper
// down. A parent's children have names of their own, so a node that is still the parent's child named
// "Player" is the one the lookup by that name finds; any other is looked up again.
Node *FarmAnimal::_find_player() {
	static const NodePath player_path("Player");
	static const StringName player_name("Player");
	const Node *parent = get_parent();
	Node *kept = player_seen.get();
	if (kept && parent && kept->get_parent() == parent && kept->get_name() == player_name) {
		return kept;
	}
	Node *found = find_below_parent<Node>(this, player_path);
	player_seen.set(found);
	return found;
}

// The checks run from arrival to player, keep-out circle and ground ahead. The animal moves only
// when all of them pass, so every other outcome leaves its position and heading alone.
FarmAnimal::StepOutcome FarmAnimal::_walk_step(PhysicsDirectSpaceState3D *p_space, float p_delta, float p_night, Vector3 p_position) {
	const Vector2 here(p_position.x, p_position.z);
	const Vector2 to_target = target_xz - here;
	const float distance = to_target.length();
	// Keeps the division by distance below away from zero. The timer runs on below zero during a
	// walk, so one begun with 2 seconds is given up after about 9.
	if (distance < 0.35f || state_timer < -7.0f) {
		return STEP_ARRIVED;
	}
	if (const Node3D *player = Object::cast_to<Node3D>(_find_player())) {
		const Vector3 seen = player->get_global_position();
		if (Vector2(seen.x, seen.z).distance_to(here) < _stop_distance()) {
			return STEP_PLAYER_NEAR;
		}
	}
	const Vector2 dir = to_target / distance;
	if ((here + dir * 0.8f).distance_to(Vector2(KEEP_OUT_X, KEEP_OUT_Z)) < KEEP_OUT_WALK_RADIUS) {
		return STEP_KEEP_OUT_AHEAD;
	}
	const float ahead = _probe_ground(p_space, p_position.x + 0.6f * dir.x, p_position.z + 0.6f * dir.y);
	if (ahead > 1e8f || ahead < SHORE_HEIGHT) {
		return STEP_NO_GROUND_AHEAD;
	}
	// Night and snow multiply: with walk_speed 1, night and full snow give 0.78 * 0.65, about
	// 0.51.
	const float speed = walk_speed * (p_night > 0.45f ? 0.78f : 1.0f) * (1.0f - 0.35f * farm_animal_movement_clamp01(snow_amount));
	p_position.x += dir.x * speed * p_delta;
	p_position.z += dir.y * speed * p_delta;
	// The height is unchanged here; the next update_behaviour snaps it to the ground at the new
	// spot.
	set_global_position(p_position);

	const float heading = std::atan2(dir.x, dir.y);
	const float current = body_root->get_rotation().y;
	// An infinite angle would never leave the wrapping loops below, so a non-finite one counts as
	// no difference.
	float diff = std::isfinite(current) ? heading - current : 0.0f;
	// Wrapping picks the shorter turn: from -3.0 to 3.0 the difference 6.0 becomes about -0.28.
	while (diff > 3.14159f) {
		diff -= 6.2831f;
	}
	while (diff < -3.14159f) {
		diff += 6.2831f;
	}
	body_root->set_rotation(Vector3(0.0f, current + diff * farm_animal_movement_clamp01(6.0f * p_delta), 0.0f));

	step_distance += speed * p_delta;
	if (step_distance >= _stride()) {
		step_distance = 0.0f;
		if (FootprintManager *prints = FootprintManager::instance) {
			const float scale = _footprint_scale();
			// The offset is applied at right angles to dir, and its sign flips after each print,
			// so prints alternate left and right of the path.
			const float offset = (footprint_side ? 0.12f : -0.12f) * scale;
			prints->spawn_footprint(_footprint_type(), Vector3(p_position.x - dir.y * offset, p_position.y, p_position.z + dir.x * offset), heading, scale, -1);
			footprint_side = !footprint_side;
		}
	}

	leg_phase += p_delta * walk_speed * 9.0f;
	const float swing = 0.55f * std::sin(leg_phase);
	for (int i = 0; i < 4; i++) {
		if (legs[i]) {
			// Even and odd legs swing against each other, replacing the rotation the lying pose
			// gave them earlier in the step.
			legs[i]->set_rotation(Vector3((i % 2 == 0) ? swing : -swing, 0.0f, 0.0f));
		}
	}
	return STEP_MOVED;
}

} // namespace godot
