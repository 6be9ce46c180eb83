/*
 * Moves a character body through the physics space and works out what it stands on, slides along
 * or bumps into. move_and_slide drives one frame: it clears the last results, then hands the
 * velocity to the grounded or floating loop, which calls _move_and_collide until the motion is
 * spent or _max_slides is reached. Each result goes through _set_collision_direction, which sorts
 * contacts into floor, wall and ceiling and updates _state and the stored normals that later steps
 * read. Floor snapping reuses the same motion test.
 */
#include <godot_cpp/classes/character_body3d.hpp>
#include <godot_cpp/classes/engine.hpp>
#include <godot_cpp/core/math.hpp>

#include "servers/physics/physics_space.hpp"

#include <algorithm>
#include <cmath>

namespace godot {

namespace {

// Radians added to the angle limits, so a slope exactly at the limit does not flip between floor
// and wall through rounding.
constexpr real_t FLOOR_ANGLE_THRESHOLD = real_t(0.01);
constexpr real_t CMP_EPS = real_t(0.00001);
constexpr int RECOVERY_ITERATIONS = 4;

// The contact must have a valid other body with a node, as both are dereferenced unchecked. Sweep
// hits pass a depth of 0; recovery contacts pass how far they reach into the margin.
CharacterBody3D::Collision to_collision(const standin::ContactPoint &p_contact, real_t p_depth) {
	CharacterBody3D::Collision c;
	c.position = p_contact.point_on_other;
	c.normal = p_contact.normal;
	c.collider = p_contact.other->node;
	c.collider_id = p_contact.other->node->get_instance_id();
	c.rid = p_contact.other->node->get_rid();
	c.shape = p_contact.shape;
	c.depth = p_depth;
	return c;
}

} // namespace

void CharacterBody3D::set_up_direction(const Vector3 &p_up) {
	ERR_FAIL_COND_MSG(p_up.is_zero_approx(), "up_direction can't be equal to Vector3.ZERO, consider using Floating motion mode instead.");
	// Kept at unit length because the rest of the code uses dot products with it as cosines and as
	// projected lengths.
	_up_direction = p_up.normalized();
}

void CharacterBody3D::set_floor_snap_length(double p_length) {
	ERR_FAIL_COND(real_t(p_length) < 0);
	_floor_snap_length = p_length;
}

void CharacterBody3D::set_max_slides(int32_t p_max) {
	// At least one slide is needed, since the slide loops do all the moving; a rejected value
	// leaves the old one in place.
	ERR_FAIL_COND(p_max < 1);
	_max_slides = p_max;
}

double CharacterBody3D::get_floor_angle(const Vector3 &p_up_direction) const {
	// The clamp keeps a rounded dot product such as 1.0000001 from turning acos into NaN. With no
	// floor the normal is zero, so the result is acos(0), about 1.57. p_up_direction must be unit
	// length.
	return std::acos(std::clamp(_floor_normal.dot(p_up_direction), real_t(-1), real_t(1)));
}

// Measured from where the last move_and_slide began to the present position, so a later move by
// other means is counted too.
Vector3 CharacterBody3D::get_position_delta() const {
	return get_global_transform().origin - _previous_position;
}

CharacterBody3D::Collision CharacterBody3D::_standin_get_slide_collision(int32_t p_index) const {
	ERR_FAIL_INDEX_V(p_index, int32_t(_slide_collisions.size()), Collision());
	return _slide_collisions[size_t(p_index)];
}

// The engine's body motion test: push out of penetrations (keeping the safe margin), sweep along the
// motion, and report what was touched.
bool CharacterBody3D::_move_and_collide(const Vector3 &p_motion, MotionResult &r_result, bool p_test_only, bool p_cancel_sliding) {
	r_result = MotionResult();
	standin::PhysicsBodyData *body = _standin_body;
	Transform3D gt = get_global_transform();
	// Without a body or shapes nothing can be hit, so the whole motion is applied and no collision
	// is reported.
	if (!body || body->shapes.empty()) {
		r_result.travel = p_motion;
		if (!p_test_only) {
			gt.origin += p_motion;
			set_global_transform(gt);
		}
		return false;
	}
	standin::PhysicsSpace *space = body->space;
	// The lower bound keeps the margin above zero, which the recovery and the back-off further
	// down both depend on.
	const real_t margin = std::max(_safe_margin, real_t(0.0001));
	// Recovery stops a tenth of the margin short of full clearance, so a resting body still
	// overlaps the margin and goes on reporting its floor.
	const real_t min_depth = margin * real_t(0.1);

	Vector3 recover;
	std::vector<standin::ContactPoint> contacts;
	std::vector<standin::ContactPoint> touching;
	// Each pass removes 40% of the excess depth, which avoids overshooting between opposing
	// surfaces. With margin 0.001 and a contact at distance 0, the depth is 0.001, the excess over
	// min_depth is 0.0009 and the push is 0.00036.
	for (int iter = 0; iter < RECOVERY_ITERATIONS; iter++) {
		Transform3D at = gt;
		at.origin += recover;
		contacts.clear();
		space->body_contacts(body, at, margin, contacts);
		if (contacts.empty()) {
			break;
		}
		// Only the first pass sees what the body touched where it stood; later passes run from a
		// position already pushed away.
		if (iter == 0) {
			touching = contacts;
		}
		bool moved = false;
		Vector3 step;
		// Subtracting the push made so far stops several contacts on one plane from adding up.
		// After a first push of 0.00036, a second contact with the same normal sees depth 0.00064
		// instead of 0.001.
		for (const standin::ContactPoint &c : contacts) {
			// Depth inside the margin, less what this pass already pushed along the normal.
			const real_t depth = margin - c.distance - c.normal.dot(step);
			if (depth > min_depth + CMP_EPS) {
				step += c.normal * ((depth - min_depth) * real_t(0.4));
				moved = true;
			}
		}
		recover += step;
		if (!moved) {
			break;
		}
	}

	Transform3D start = gt;
	start.origin += recover;
	const real_t motion_length = p_motion.length();
	real_t fraction = 1.0;
	standin::ContactPoint hit;
	bool swept = false;
	// Skipping tiny motions also protects the division by motion_length below, which runs only
	// after a successful sweep.
	if (motion_length > CMP_EPS) {
		swept = space->body_sweep(body, start, p_motion, fraction, hit);
	}
	Vector3 safe_motion = p_motion;
	if (swept) {
		const Vector3 dir = p_motion / motion_length;
		// Stop the safe margin short of the surface along its normal.
		const real_t approach = std::max(-hit.normal.dot(dir), real_t(0.05));
		// Backing off margin / approach along the motion leaves the full margin along the normal:
		// with margin 0.001 and a hit 60 degrees off the normal, approach is 0.5 and the body
		// stops 0.002 early. The lower limit of 0.05 caps this at 20 margins for grazing hits, and
		// the min stops the body from being moved backwards past its start.
		const real_t back = std::min(margin / approach, fraction * motion_length);
		safe_motion = dir * (fraction * motion_length - back);
		// The sweep hit goes in first because the slide loops take collisions[0] as the surface
		// that stopped the motion.
		r_result.collisions.push_back(to_collision(hit, 0));
	}
	// Recovery is part of the travel but is not charged against the motion, so the remainder
	// counts only what the sweep cut off.
	r_result.travel = recover + safe_motion;
	r_result.remainder = p_motion - safe_motion;
	// Contacts found by the recovery count as collisions too: a body resting on the floor touches it.
	for (const standin::ContactPoint &c : touching) {
		// A contact is a duplicate only if both collider and normal match, so the floor and a wall
		// of the same collider are both reported.
		bool duplicate = false;
		for (const Collision &k : r_result.collisions) {
			if (k.collider_id == c.other->node->get_instance_id() && k.normal.is_equal_approx(c.normal)) {
				duplicate = true;
			}
		}
		if (!duplicate) {
			r_result.collisions.push_back(to_collision(c, margin - c.distance));
		}
	}

	if (p_cancel_sliding && !r_result.collisions.empty()) {
		// Removes the small sideways drift that recovery adds, so a body held on a slope does not
		// creep. With margin 0.001, a deviation from the motion line under 0.002 is dropped. For a
		// zero motion the normal stays zero, so a small recovery is dropped entirely.
		Vector3 motion_normal;
		if (motion_length > CMP_EPS) {
			motion_normal = p_motion / motion_length;
		}
		const real_t projected = r_result.travel.dot(motion_normal);
		const Vector3 recovery = r_result.travel - motion_normal * projected;
		if (recovery.length() < margin + real_t(0.001)) {
			r_result.travel = motion_normal * projected;
			r_result.remainder = p_motion - r_result.travel;
		}
	}

	if (!p_test_only) {
		gt.origin += r_result.travel;
		set_global_transform(gt);
	}
	// True also when the full motion was completed but something lay within the margin at the
	// start.
	return !r_result.collisions.empty();
}

// Sorts every contact by its angle to the up direction. r_state describes this result alone,
// whereas _state and the stored normals gather over the whole move and change only for the kinds
// p_apply allows.
void CharacterBody3D::_set_collision_direction(const MotionResult &p_result, CollisionState &r_state, CollisionState p_apply) {
	r_state = CollisionState();
	// Starting below zero lets sweep hits, whose depth is 0, still be chosen.
	real_t wall_depth = -1.0;
	real_t floor_depth = -1.0;
	// Walking backwards matters for the ceiling, which has no depth test: the contact nearest the
	// front of the list is written last and wins. For floor and wall the deepest contact wins.
	for (int i = int(p_result.collisions.size()) - 1; i >= 0; i--) {
		const Collision &c = p_result.collisions[size_t(i)];
		if (_motion_mode == MOTION_MODE_GROUNDED) {
			const real_t floor_angle = std::acos(std::clamp(c.normal.dot(_up_direction), real_t(-1), real_t(1)));
			// With a limit of 45 degrees (0.785 rad), a slope of 45.5 degrees (0.794) still counts
			// as floor, as the threshold raises the limit to 0.795.
			if (floor_angle <= _floor_max_angle + FLOOR_ANGLE_THRESHOLD) {
				r_state.floor = true;
				if (p_apply.floor && c.depth > floor_depth) {
					_state.floor = true;
					_floor_normal = c.normal;
					floor_depth = c.depth;
				}
				continue;
			}
			// The same angle limit is mirrored for ceilings by measuring against the downward
			// direction.
			const real_t ceiling_angle = std::acos(std::clamp(c.normal.dot(-_up_direction), real_t(-1), real_t(1)));
			if (ceiling_angle <= _floor_max_angle + FLOOR_ANGLE_THRESHOLD) {
				r_state.ceiling = true;
				if (p_apply.ceiling) {
					_ceiling_normal = c.normal;
					_state.ceiling = true;
				}
				continue;
			}
		}
		// Whatever is neither floor nor ceiling is a wall. Outside grounded mode the angle tests
		// are skipped, so each contact ends up here.
		r_state.wall = true;
		if (p_apply.wall && c.depth > wall_depth) {
			_state.wall = true;
			wall_depth = c.depth;
			_wall_normal = c.normal;
		}
	}
}

// Probes downward with a test-only move and shifts the body only if the probe finds a floor, so a
// wall or ceiling contact cannot drag it along.
void CharacterBody3D::apply_floor_snap() {
	if (_state.floor) {
		return;
	}
	// Probing at least the margin lets a snap length of 0 still find a floor the body is resting
	// on.
	const real_t length = std::max(_floor_snap_length, _safe_margin);
	MotionResult result;
	if (_move_and_collide(-_up_direction * length, result, true, false)) {
		CollisionState result_state;
		_set_collision_direction(result, result_state, { true, false, false });
		if (result_state.floor) {
			Vector3 travel = result.travel;
			// Travel no longer than the margin is dropped altogether, since repeating it every
			// frame would make a resting body slide slowly downhill.
			if (_floor_stop_on_slope) {
				// The recovery may nudge sideways; keep only the part along up.
				travel = travel.length() > _safe_margin ? _up_direction * _up_direction.dot(travel) : Vector3();
			}
			Transform3D gt = get_global_transform();
			gt.origin += travel;
			set_global_transform(gt);
		}
	}
}

// Snaps only when the body stood on a floor before this move, has lost it and is not moving up.
// This keeps it attached over downward steps and slopes, and leaves a jump alone.
void CharacterBody3D::_snap_on_floor(bool p_was_on_floor, bool p_vel_dir_facing_up) {
	if (_state.floor || !p_was_on_floor || p_vel_dir_facing_up) {
		return;
	}
	apply_floor_snap();
}

// Spends the frame's motion in up to _max_slides attempts. Each attempt moves the body, records
// and sorts the contacts, and then computes the motion left for the next one.
void CharacterBody3D::_move_and_slide_grounded(double p_delta, bool p_was_on_floor) {
	Vector3 motion = _velocity * real_t(p_delta);
	// The horizontal part of the original motion, kept unchanged through the loop to tell whether
	// a wall opposes the intended heading.
	const Vector3 motion_slide_up = motion.slide(_up_direction);
	// Saved before the reset because wall handling may need the plane the body was standing on.
	const Vector3 prev_floor_normal = _floor_normal;
	_floor_normal = Vector3();
	_wall_normal = Vector3();
	_ceiling_normal = Vector3();

	// No sliding on the first attempt keeps floor motion stable when stopping on slopes.
	bool sliding_enabled = !_floor_stop_on_slope;
	// Fixed before the loop, so changes made to _velocity while sliding do not alter whether this
	// frame counts as a jump.
	const bool vel_dir_facing_up = _velocity.dot(_up_direction) > 0;

	for (int iteration = 0; iteration < _max_slides; ++iteration) {
		MotionResult result;
		const bool collided = _move_and_collide(motion, result, false, !sliding_enabled);
		_last_motion = result.travel;

		if (collided) {
			for (const Collision &c : result.collisions) {
				_slide_collisions.push_back(c);
			}
			// Copied before sorting, so it holds only what earlier attempts found; move_and_slide
			// clears _state, so in the first attempt it has no floor.
			const CollisionState previous_state = _state;
			CollisionState result_state;
			_set_collision_direction(result, result_state);

			// The sum is near zero only when the velocity points straight down, meaning gravity is
			// the only thing moving the body. On a floor it then stops dead instead of sliding
			// down.
			if (_state.floor && _floor_stop_on_slope && (_velocity.normalized() + _up_direction).length() < real_t(0.01)) {
				Transform3D gt = get_global_transform();
				// A travel within the margin is only recovery or settling and is undone, so a
				// standing body keeps its exact position; a longer one is a real landing and
				// stays.
				if (result.travel.length() <= _safe_margin + CMP_EPS) {
					gt.origin -= result.travel;
				}
				set_global_transform(gt);
				_velocity = Vector3();
				_last_motion = Vector3();
				motion = Vector3();
				break;
			}

			if (result.remainder.is_zero_approx()) {
				motion = Vector3();
				break;
			}

			bool apply_default_sliding = true;
			// A wall the body is already moving away from must not hold it back.
			if (result_state.wall && motion_slide_up.dot(_wall_normal) <= 0) {
				if (_floor_block_on_wall) {
					const Vector3 horizontal_motion = motion.slide(_up_direction);
					const Vector3 horizontal_normal = _wall_normal.slide(_up_direction).normalized();
					// Angle between the horizontal motion and the direction into the wall: 0 is
					// head-on, 90 degrees is parallel to it.
					const real_t motion_angle = std::fabs(std::acos(std::clamp(-horizontal_normal.dot(horizontal_motion.normalized()), real_t(-1), real_t(1))));
					// Only motion into the wall is blocked; motion along it goes on.
					if (motion_angle < real_t(0.5 * Math_PI)) {
						apply_default_sliding = false;
						if (p_was_on_floor && !vel_dir_facing_up) {
							Transform3D gt = get_global_transform();
							const real_t travel_total = result.travel.length();
							// Limit for taking back the horizontal step: margin 0.001 gives 0.02,
							// and larger margins never give more than 0.1.
							const real_t cancel_dist_max = std::min(real_t(0.1), _safe_margin * 20);
							if (travel_total <= _safe_margin + CMP_EPS) {
								// The step was negligible, so it is undone and the motion stays
								// whole for the projection along the wall.
								gt.origin -= result.travel;
								result.travel = Vector3();
							} else if (travel_total < cancel_dist_max) {
								// Only the horizontal part is undone and the height change stays;
								// the full horizontal motion is then redirected along the wall.
								gt.origin -= result.travel.slide(_up_direction);
								motion = motion.slide(_up_direction);
								result.travel = Vector3();
							} else {
								// Too long to take back without a visible jump, so the body stays
								// put and the motion is rescaled to the horizontal distance just
								// covered.
								result.travel = result.travel.slide(_up_direction);
								motion = motion.normalized() * result.travel.length();
							}
							set_global_transform(gt);
							// Taking back the step can leave the body just above the floor, so it
							// is snapped again before the wall slide.
							_snap_on_floor(true, false);
						} else {
							motion = result.remainder;
						}
						// Removing the part along the horizontal wall normal leaves motion beside
						// the wall: with normal (1,0,0) and up (0,1,0), motion (-0.1,0,0.05)
						// becomes (0,0,0.05).
						const Vector3 forward = _wall_normal.slide(_up_direction).normalized();
						motion = motion.slide(forward);
						// While rising, the vertical speed is kept in full and only the horizontal
						// part is slid, so jumping against a wall costs no height.
						if (vel_dir_facing_up) {
							const Vector3 slide_motion = _velocity.slide(result.collisions[0].normal);
							_velocity = _up_direction * _up_direction.dot(_velocity) + slide_motion.slide(_up_direction);
						} else {
							_velocity = _velocity.slide(forward);
						}
						// Along a wall while on the floor, keep to the floor's plane.
						if (p_was_on_floor && previous_state.floor && !vel_dir_facing_up && !prev_floor_normal.is_zero_approx()) {
							// Projects onto the horizontal line within the wall, then tilts that
							// into the old floor's plane. The length on the right is read before
							// the assignment, so the slope does not change the distance.
							if (motion.length() > real_t(0.0001)) {
								const Vector3 along = _up_direction.cross(forward).normalized();
								motion = along * along.dot(motion);
								motion = motion.slide(prev_floor_normal).normalized() * motion.length();
							}
						}
					}
				}
			}

			if (apply_default_sliding) {
				// A first attempt that meets a floor with stop-on-slope active does not slide; its
				// remainder is retried with sliding enabled. A ceiling hit on the way up also
				// skips this when _slide_on_ceiling is off.
				if ((sliding_enabled || !_state.floor) && (!_state.ceiling || _slide_on_ceiling || !vel_dir_facing_up)) {
					const Collision &c = result.collisions[0];
					Vector3 slide_motion = result.remainder.slide(c.normal);
					if (_state.floor && !_state.wall && !motion_slide_up.is_zero_approx()) {
						// Slide along the line where the motion's vertical plane meets the floor, keeping the heading.
						const real_t motion_length = slide_motion.length();
						// A plain slide would deflect the body sideways on a slope. The first
						// cross product gives the horizontal side axis and the second the floor
						// line perpendicular to it; the slid length is then restored.
						slide_motion = _up_direction.cross(result.remainder).cross(c.normal);
						slide_motion.normalize();
						slide_motion *= motion_length;
					}
					// Motion that would run against the velocity is dropped, which stops the body
					// bouncing back and forth in a corner.
					motion = slide_motion.dot(_velocity) > 0 ? slide_motion : Vector3();
					if (_slide_on_ceiling && result_state.ceiling) {
						if (vel_dir_facing_up) {
							_velocity = _velocity.slide(c.normal);
						} else {
							// When not rising, only the vertical speed survives, so a sloped
							// ceiling cannot push the body sideways.
							_velocity = _up_direction * _up_direction.dot(_velocity);
						}
					}
				} else {
					motion = result.remainder;
					if (result_state.ceiling && !_slide_on_ceiling && vel_dir_facing_up) {
						// Ends the rise at once, so the body does not hang under the ceiling until
						// gravity has used up its upward speed.
						_velocity = _velocity.slide(_up_direction);
						motion = motion.slide(_up_direction);
					}
				}
			}
		}

		if (!collided || motion.is_zero_approx()) {
			break;
		}
		sliding_enabled = true;
	}

	// Runs after the loop because only the final position shows whether the floor was lost.
	_snap_on_floor(p_was_on_floor, vel_dir_facing_up);

	// Landing ends the fall.
	if (_state.floor && !vel_dir_facing_up) {
		// Without this, downward speed would build up while standing: (3,-9.8,0) becomes (3,0,0)
		// with up along Y.
		_velocity = _velocity.slide(_up_direction);
	}
}

// Slides along each surface alike, with no floor snapping. _velocity is only read here, so hitting
// something does not slow it for the next frame.
void CharacterBody3D::_move_and_slide_floating(double p_delta) {
	Vector3 motion = _velocity * real_t(p_delta);
	_floor_normal = Vector3();
	_wall_normal = Vector3();
	_ceiling_normal = Vector3();
	bool first_slide = true;
	for (int iteration = 0; iteration < _max_slides; ++iteration) {
		MotionResult result;
		const bool collided = _move_and_collide(motion, result, false, false);
		_last_motion = result.travel;
		if (collided) {
			for (const Collision &c : result.collisions) {
				_slide_collisions.push_back(c);
			}
			CollisionState result_state;
			_set_collision_direction(result, result_state);
			if (result.remainder.is_zero_approx()) {
				motion = Vector3();
				break;
			}
			const Vector3 n = result.collisions[0].normal;
			// Stops on near head-on hits: with a limit of 15 degrees, a hit 10 degrees off the
			// normal stops the body and one at 30 degrees slides. A limit of 0 turns the test off.
			if (_wall_min_slide_angle != 0 && std::acos(std::clamp(n.dot(-_velocity.normalized()), real_t(-1), real_t(1))) < _wall_min_slide_angle + FLOOR_ANGLE_THRESHOLD) {
				motion = Vector3();
			} else if (first_slide) {
				// The first slide keeps the full remaining distance. With motion 1, travel 0.4 and
				// a surface at 45 degrees, the slid remainder is only 0.42 long but is stretched
				// to 0.6.
				const Vector3 motion_slide_norm = result.remainder.slide(n).normalized();
				motion = motion_slide_norm * (motion.length() - result.travel.length());
			} else {
				motion = result.remainder.slide(n);
			}
			if (motion.dot(_velocity) <= 0) {
				motion = Vector3();
			}
		}
		if (!collided || motion.is_zero_approx()) {
			break;
		}
		first_slide = false;
	}
}

// Returns true if anything was touched, including a floor the body merely rests on.
bool CharacterBody3D::move_and_slide() {
	Engine *engine = Engine::get_singleton();
	// The step length follows the callback this is called from, so the velocity stays in units per
	// second in both.
	const double delta = engine->is_in_physics_frame() ? get_physics_process_delta_time() : get_process_delta_time();
	_previous_position = get_global_transform().origin;
	_slide_collisions.clear();
	// Must be read before _state is cleared, as floor snapping depends on the previous frame's
	// floor.
	const bool was_on_floor = _state.floor;
	_state = CollisionState();
	_last_motion = Vector3();
	if (_motion_mode == MOTION_MODE_GROUNDED) {
		_move_and_slide_grounded(delta, was_on_floor);
	} else {
		_move_and_slide_floating(delta);
	}
	// Taken from the actual displacement, so blocked motion shows up as lower speed than
	// _velocity; a zero delta gives zero instead of dividing.
	_real_velocity = delta > 0 ? get_position_delta() / real_t(delta) : Vector3();
	return !_slide_collisions.empty();
}

void CharacterBody3D::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_velocity", "velocity"), &CharacterBody3D::set_velocity);
	ClassDB::bind_method(D_METHOD("get_velocity"), &CharacterBody3D::get_velocity);
	ClassDB::bind_method(D_METHOD("set_up_direction", "up_direction"), &CharacterBody3D::set_up_direction);
	ClassDB::bind_method(D_METHOD("get_up_direction"), &CharacterBody3D::get_up_direction);
	ClassDB::bind_method(D_METHOD("set_floor_max_angle", "radians"), &CharacterBody3D::set_floor_max_angle);
	ClassDB::bind_method(D_METHOD("get_floor_max_angle"), &CharacterBody3D::get_floor_max_angle);
	ClassDB::bind_method(D_METHOD("set_floor_snap_length", "floor_snap_length"), &CharacterBody3D::set_floor_snap_length);
	ClassDB::bind_method(D_METHOD("get_floor_snap_length"), &CharacterBody3D::get_floor_snap_length);
	ClassDB::bind_method(D_METHOD("set_wall_min_slide_angle", "radians"), &CharacterBody3D::set_wall_min_slide_angle);
	ClassDB::bind_method(D_METHOD("get_wall_min_slide_angle"), &CharacterBody3D::get_wall_min_slide_angle);
	ClassDB::bind_method(D_METHOD("set_safe_margin", "margin"), &CharacterBody3D::set_safe_margin);
	ClassDB::bind_method(D_METHOD("get_safe_margin"), &CharacterBody3D::get_safe_margin);
	ClassDB::bind_method(D_METHOD("set_floor_stop_on_slope_enabled", "enabled"), &CharacterBody3D::set_floor_stop_on_slope_enabled);
	ClassDB::bind_method(D_METHOD("is_floor_stop_on_slope_enabled"), &CharacterBody3D::is_floor_stop_on_slope_enabled);
	ClassDB::bind_method(D_METHOD("set_floor_constant_speed_enabled", "enabled"), &CharacterBody3D::set_floor_constant_speed_enabled);
	ClassDB::bind_method(D_METHOD("is_floor_constant_speed_enabled"), &CharacterBody3D::is_floor_constant_speed_enabled);
	ClassDB::bind_method(D_METHOD("set_floor_block_on_wall_enabled", "enabled"), &CharacterBody3D::set_floor_block_on_wall_enabled);
	ClassDB::bind_method(D_METHOD("is_floor_block_on_wall_enabled"), &CharacterBody3D::is_floor_block_on_wall_enabled);
	ClassDB::bind_method(D_METHOD("set_slide_on_ceiling_enabled", "enabled"), &CharacterBody3D::set_slide_on_ceiling_enabled);
	ClassDB::bind_method(D_METHOD("is_slide_on_ceiling_enabled"), &CharacterBody3D::is_slide_on_ceiling_enabled);
	ClassDB::bind_method(D_METHOD("set_max_slides", "max_slides"), &CharacterBody3D::set_max_slides);
	ClassDB::bind_method(D_METHOD("get_max_slides"), &CharacterBody3D::get_max_slides);
	ClassDB::bind_method(D_METHOD("set_platform_floor_layers", "exclude_layer"), &CharacterBody3D::set_platform_floor_layers);
	ClassDB::bind_method(D_METHOD("get_platform_floor_layers"), &CharacterBody3D::get_platform_floor_layers);
	ClassDB::bind_method(D_METHOD("set_motion_mode", "mode"), &CharacterBody3D::set_motion_mode);
	ClassDB::bind_method(D_METHOD("get_motion_mode"), &CharacterBody3D::get_motion_mode);
	ClassDB::bind_method(D_METHOD("set_platform_on_leave", "on_leave_apply_velocity"), &CharacterBody3D::set_platform_on_leave);
	ClassDB::bind_method(D_METHOD("get_platform_on_leave"), &CharacterBody3D::get_platform_on_leave);
	ClassDB::bind_method(D_METHOD("move_and_slide"), &CharacterBody3D::move_and_slide);
	ClassDB::bind_method(D_METHOD("apply_floor_snap"), &CharacterBody3D::apply_floor_snap);
	ClassDB::bind_method(D_METHOD("is_on_floor"), &CharacterBody3D::is_on_floor);
	ClassDB::bind_method(D_METHOD("is_on_floor_only"), &CharacterBody3D::is_on_floor_only);
	ClassDB::bind_method(D_METHOD("is_on_wall"), &CharacterBody3D::is_on_wall);
	ClassDB::bind_method(D_METHOD("is_on_wall_only"), &CharacterBody3D::is_on_wall_only);
	ClassDB::bind_method(D_METHOD("is_on_ceiling"), &CharacterBody3D::is_on_ceiling);
	ClassDB::bind_method(D_METHOD("is_on_ceiling_only"), &CharacterBody3D::is_on_ceiling_only);
	ClassDB::bind_method(D_METHOD("get_floor_normal"), &CharacterBody3D::get_floor_normal);
	ClassDB::bind_method(D_METHOD("get_wall_normal"), &CharacterBody3D::get_wall_normal);
	// The default is the fixed Y axis, not _up_direction, so a body with another up direction has
	// to pass its own.
	ClassDB::bind_method(D_METHOD("get_floor_angle", "up_direction"), &CharacterBody3D::get_floor_angle, DEFVAL(Vector3(0, 1, 0)));
	ClassDB::bind_method(D_METHOD("get_last_motion"), &CharacterBody3D::get_last_motion);
	ClassDB::bind_method(D_METHOD("get_position_delta"), &CharacterBody3D::get_position_delta);
	ClassDB::bind_method(D_METHOD("get_real_velocity"), &CharacterBody3D::get_real_velocity);
	ClassDB::bind_method(D_METHOD("get_platform_velocity"), &CharacterBody3D::get_platform_velocity);
	ClassDB::bind_method(D_METHOD("get_slide_collision_count"), &CharacterBody3D::get_slide_collision_count);
	// Properties name their accessors by string and go through them, so the setters' checks also
	// apply here: assigning 0 to max_slides is refused.
	ADD_PROPERTY(PropertyInfo(Variant::INT, "motion_mode"), "set_motion_mode", "get_motion_mode");
	ADD_PROPERTY(PropertyInfo(Variant::VECTOR3, "up_direction"), "set_up_direction", "get_up_direction");
	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "slide_on_ceiling"), "set_slide_on_ceiling_enabled", "is_slide_on_ceiling_enabled");
	ADD_PROPERTY(PropertyInfo(Variant::VECTOR3, "velocity"), "set_velocity", "get_velocity");
	ADD_PROPERTY(PropertyInfo(Variant::INT, "max_slides"), "set_max_slides", "get_max_slides");
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "wall_min_slide_angle"), "set_wall_min_slide_angle", "get_wall_min_slide_angle");
	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "floor_stop_on_slope"), "set_floor_stop_on_slope_enabled", "is_floor_stop_on_slope_enabled");
	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "floor_constant_speed"), "set_floor_constant_speed_enabled", "is_floor_constant_speed_enabled");
	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "floor_block_on_wall"), "set_floor_block_on_wall_enabled", "is_floor_block_on_wall_enabled");
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "floor_max_angle"), "set_floor_max_angle", "get_floor_max_angle");
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "floor_snap_length"), "set_floor_snap_length", "get_floor_snap_length");
	ADD_PROPERTY(PropertyInfo(Variant::INT, "platform_on_leave"), "set_platform_on_leave", "get_platform_on_leave");
	ADD_PROPERTY(PropertyInfo(Variant::INT, "platform_floor_layers"), "set_platform_floor_layers", "get_platform_floor_layers");
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "safe_margin"), "set_safe_margin", "get_safe_margin");
}

} // namespace godot
