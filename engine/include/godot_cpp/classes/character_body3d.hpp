/*
 * Moves a body by its own velocity, sliding along what it hits, and records what it touched. The
 * caller sets the velocity, calls move_and_slide(), then reads the surface flags, normals and
 * contacts, which describe past movement and not the present surroundings. The private steps split
 * the work into a grounded and a floating variant, both built around single moves that fill a
 * MotionResult. Most settings are stored unchecked; the up direction, snap length and slide limit
 * have out-of-line setters.
 */
#pragma once

#include <godot_cpp/classes/physics_body3d.hpp>

namespace godot {

class CharacterBody3D : public PhysicsBody3D {
	GDCLASS(CharacterBody3D, PhysicsBody3D)

public:
	// In Godot, grounded sorts contacts into floor, wall and ceiling by their angle to the up
	// direction, while floating reports every contact as a wall.
	enum MotionMode {
		MOTION_MODE_GROUNDED,
		MOTION_MODE_FLOATING,
	};
	enum PlatformOnLeave {
		PLATFORM_ON_LEAVE_ADD_VELOCITY,
		PLATFORM_ON_LEAVE_ADD_UPWARD_VELOCITY,
		PLATFORM_ON_LEAVE_DO_NOTHING,
	};

	STANDIN_INTERNAL()
	// One contact of a move; normals point away from the other object.
	struct Collision {
		Vector3 position;
		Vector3 normal;
		// Not owned by the record. If a contact is kept for longer, look the object up by
		// collider_id, since this pointer does not tell whether the object still exists.
		Object *collider = nullptr;
		uint64_t collider_id = 0;
		RID rid;
		int32_t shape = 0;
		real_t depth = 0.0;
	};
	// The outcome of one move: the part covered, the part left over for a further slide, and the
	// contacts that stopped it.
	struct MotionResult {
		Vector3 travel;
		Vector3 remainder;
		std::vector<Collision> collisions;
	};

private:
	// The flags are independent, as one move can touch several surfaces. Their order matters: the
	// default argument of _set_collision_direction fills them by position.
	struct CollisionState {
		bool floor = false;
		bool wall = false;
		bool ceiling = false;
	};

	Vector3 _velocity;
	Vector3 _up_direction = Vector3(0, 1, 0);
	// 45 degrees in radians; steeper surfaces count as walls in Godot.
	real_t _floor_max_angle = real_t(0.785398);
	real_t _floor_snap_length = real_t(0.1);
	// 15 degrees in radians.
	real_t _wall_min_slide_angle = real_t(0.261799);
	real_t _safe_margin = real_t(0.001);
	bool _floor_stop_on_slope = true;
	bool _floor_constant_speed = false;
	bool _floor_block_on_wall = true;
	bool _slide_on_ceiling = true;
	int32_t _max_slides = 6;
	// All 32 layers.
	uint32_t _platform_floor_layers = 0xFFFFFFFF;
	MotionMode _motion_mode = MOTION_MODE_GROUNDED;
	PlatformOnLeave _platform_on_leave = PLATFORM_ON_LEAVE_ADD_VELOCITY;

	// From here on the fields hold results of movement, not settings.
	CollisionState _state;
	Vector3 _floor_normal;
	Vector3 _wall_normal;
	Vector3 _ceiling_normal;
	Vector3 _last_motion;
	Vector3 _previous_position;
	Vector3 _real_velocity;
	std::vector<Collision> _slide_collisions;

	bool _move_and_collide(const Vector3 &p_motion, MotionResult &r_result, bool p_test_only, bool p_cancel_sliding);
	// p_apply defaults to all three surfaces; { true, false, false } would name the floor alone.
	void _set_collision_direction(const MotionResult &p_result, CollisionState &r_state, CollisionState p_apply = { true, true, true });
	void _snap_on_floor(bool p_was_on_floor, bool p_vel_dir_facing_up);
	// Takes the earlier floor state as an argument, so it stays available after _state has been
	// changed for the current move.
	void _move_and_slide_grounded(double p_delta, bool p_was_on_floor);
	void _move_and_slide_floating(double p_delta);

protected:
	static void _bind_methods();

	// Replaces the 0 that CollisionObject3D returns, which decides the kind of body the physics
	// space builds for this node.
	STANDIN_INTERNAL()
	int _standin_body_kind() const override { return 2; }

public:
	// Units per second in Godot, so callers should not multiply it by the frame time.
	void set_velocity(const Vector3 &p_velocity) { _velocity = p_velocity; }
	Vector3 get_velocity() const { return _velocity; }
	void set_up_direction(const Vector3 &p_up);
	Vector3 get_up_direction() const { return _up_direction; }
	void set_floor_max_angle(double p_radians) { _floor_max_angle = p_radians; }
	double get_floor_max_angle() const { return _floor_max_angle; }
	void set_floor_snap_length(double p_length);
	// Not const, unlike the neighbouring getters, so it cannot be called through a const
	// reference.
	double get_floor_snap_length() { return _floor_snap_length; }
	void set_wall_min_slide_angle(double p_radians) { _wall_min_slide_angle = p_radians; }
	double get_wall_min_slide_angle() const { return _wall_min_slide_angle; }
	void set_safe_margin(double p_margin) { _safe_margin = p_margin; }
	double get_safe_margin() const { return _safe_margin; }
	void set_floor_stop_on_slope_enabled(bool p_enabled) { _floor_stop_on_slope = p_enabled; }
	bool is_floor_stop_on_slope_enabled() const { return _floor_stop_on_slope; }
	void set_floor_constant_speed_enabled(bool p_enabled) { _floor_constant_speed = p_enabled; }
	bool is_floor_constant_speed_enabled() const { return _floor_constant_speed; }
	void set_floor_block_on_wall_enabled(bool p_enabled) { _floor_block_on_wall = p_enabled; }
	bool is_floor_block_on_wall_enabled() const { return _floor_block_on_wall; }
	void set_slide_on_ceiling_enabled(bool p_enabled) { _slide_on_ceiling = p_enabled; }
	bool is_slide_on_ceiling_enabled() const { return _slide_on_ceiling; }
	void set_max_slides(int32_t p_max);
	int32_t get_max_slides() const { return _max_slides; }
	void set_platform_floor_layers(uint32_t p_layers) { _platform_floor_layers = p_layers; }
	uint32_t get_platform_floor_layers() const { return _platform_floor_layers; }
	void set_motion_mode(MotionMode p_mode) { _motion_mode = p_mode; }
	MotionMode get_motion_mode() const { return _motion_mode; }
	void set_platform_on_leave(PlatformOnLeave p_mode) { _platform_on_leave = p_mode; }
	PlatformOnLeave get_platform_on_leave() const { return _platform_on_leave; }

	bool move_and_slide();
	void apply_floor_snap();
	bool is_on_floor() const { return _state.floor; }
	// The "only" queries need the other two flags off: with floor and wall both set, is_on_floor()
	// is true while this and is_on_wall_only() are false.
	bool is_on_floor_only() const { return _state.floor && !_state.wall && !_state.ceiling; }
	bool is_on_wall() const { return _state.wall; }
	bool is_on_wall_only() const { return _state.wall && !_state.floor && !_state.ceiling; }
	bool is_on_ceiling() const { return _state.ceiling; }
	bool is_on_ceiling_only() const { return _state.ceiling && !_state.floor && !_state.wall; }
	Vector3 get_floor_normal() const { return _floor_normal; }
	Vector3 get_wall_normal() const { return _wall_normal; }
	// Measured against the argument, not _up_direction. A body with another up direction has to
	// pass it, or the angle is taken from world Y.
	double get_floor_angle(const Vector3 &p_up_direction = Vector3(0, 1, 0)) const;
	Vector3 get_last_motion() const { return _last_motion; }
	Vector3 get_position_delta() const;
	Vector3 get_real_velocity() const { return _real_velocity; }
	Vector3 get_platform_velocity() const { return Vector3(); }
	// Valid indices for _standin_get_slide_collision run from 0 to this count less one.
	int32_t get_slide_collision_count() const { return int32_t(_slide_collisions.size()); }

	STANDIN_INTERNAL()
	// The engine returns KinematicCollision3D objects; the stand-in gives the plain record.
	Collision _standin_get_slide_collision(int32_t p_index) const;
};

} // namespace godot

VARIANT_ENUM_CAST(godot::CharacterBody3D::MotionMode);
VARIANT_ENUM_CAST(godot::CharacterBody3D::PlatformOnLeave);
