/*
 * Holds the settings of a particle emitter and runs a clock that tells when its cycles end. Most
 * setters just store a value, while set_emitting, set_amount and restart also act on the clock or
 * the particle state. Internal processing reaches _notification and moves the clock on through
 * _advance. The _standin_ getters expose the clock and its counters, so a test can follow emission
 * without any particles.
 */
#pragma once

#include <godot_cpp/classes/geometry_instance3d.hpp>
#include <godot_cpp/classes/ref.hpp>
#include <godot_cpp/core/class_db.hpp>
#include <godot_cpp/variant/aabb.hpp>
#include <godot_cpp/variant/color.hpp>
#include <godot_cpp/variant/packed_color_array.hpp>
#include <godot_cpp/variant/packed_vector3_array.hpp>
#include <godot_cpp/variant/vector3.hpp>

#include <cstdint>

namespace godot {

// Named but not defined here, which is why the mesh and ramp accessors have their bodies
// elsewhere: copying a Ref needs the complete class.
class Gradient;
class Mesh;

// A CPU particle emitter. No particle is simulated: the stand-in keeps the settings, the emission
// clock (cycle time, one-shot end, the "finished" signal) and counts of resets and restarts, which is
// what the game can observe without a renderer. The software renderer does not draw particles.
class CPUParticles3D : public GeometryInstance3D {
	GDCLASS(CPUParticles3D, GeometryInstance3D)

public:
	enum DrawOrder {
		DRAW_ORDER_INDEX = 0,
		DRAW_ORDER_LIFETIME = 1,
		DRAW_ORDER_VIEW_DEPTH = 2,
	};
	// The values index _param_min and _param_max. PARAM_MAX is their length, not a parameter, so a
	// new entry must go before it and raise it.
	enum Parameter {
		PARAM_INITIAL_LINEAR_VELOCITY = 0,
		PARAM_ANGULAR_VELOCITY = 1,
		PARAM_ORBIT_VELOCITY = 2,
		PARAM_LINEAR_ACCEL = 3,
		PARAM_RADIAL_ACCEL = 4,
		PARAM_TANGENTIAL_ACCEL = 5,
		PARAM_DAMPING = 6,
		PARAM_ANGLE = 7,
		PARAM_SCALE = 8,
		PARAM_HUE_VARIATION = 9,
		PARAM_ANIM_SPEED = 10,
		PARAM_ANIM_OFFSET = 11,
		PARAM_MAX = 12,
	};
	// Indexes into _particle_flags, not bits to combine; PARTICLE_FLAG_MAX is the array's length.
	enum ParticleFlags {
		PARTICLE_FLAG_ALIGN_Y_TO_VELOCITY = 0,
		PARTICLE_FLAG_ROTATE_Y = 1,
		PARTICLE_FLAG_DISABLE_Z = 2,
		PARTICLE_FLAG_MAX = 3,
	};
	// The shape decides which of the _emission_ settings apply: the radius for both sphere shapes,
	// the extents for the box, the point list for POINTS, points with normals for DIRECTED_POINTS,
	// and the four ring fields for RING. Settings of the other shapes stay stored.
	enum EmissionShape {
		EMISSION_SHAPE_POINT = 0,
		EMISSION_SHAPE_SPHERE = 1,
		EMISSION_SHAPE_SPHERE_SURFACE = 2,
		EMISSION_SHAPE_BOX = 3,
		EMISSION_SHAPE_POINTS = 4,
		EMISSION_SHAPE_DIRECTED_POINTS = 5,
		EMISSION_SHAPE_RING = 6,
		EMISSION_SHAPE_MAX = 7,
	};

private:
	bool _emitting = true;
	// Separate from _emitting because particles already released live on after emission stops, so
	// an emitter can be active without emitting.
	bool _active = true;
	int32_t _amount = 8;
	// Length of one emission cycle in seconds, before _speed_scale is applied.
	double _lifetime = 1.0;
	bool _one_shot = false;
	double _pre_process_time = 0.0;
	// Stored as float although the accessors use double, so a value may come back slightly
	// changed: 0.1 is read back as about 0.1000000015. Fields declared double, such as _lifetime,
	// return exactly what was stored.
	float _explosiveness_ratio = 0.0f;
	float _randomness_ratio = 0.0f;
	double _lifetime_randomness = 0.0;
	AABB _visibility_aabb;
	bool _local_coords = false;
	// Zero means no fixed rate: the step follows the frame time.
	int32_t _fixed_fps = 0;
	bool _fractional_delta = true;
	double _speed_scale = 1.0;
	DrawOrder _draw_order = DRAW_ORDER_INDEX;
	Ref<Mesh> _mesh;

	Vector3 _direction = Vector3(1, 0, 0);
	float _spread = 45.0f;
	float _flatness = 0.0f;
	// Lower and upper ends of the range for each Parameter. Both arrays are zero before the
	// constructor body runs, so a parameter that should start at another value has to be set
	// there.
	float _param_min[PARAM_MAX] = {};
	float _param_max[PARAM_MAX] = {};
	Color _color = Color(1, 1, 1, 1);
	Ref<Gradient> _color_ramp;
	Ref<Gradient> _color_initial_ramp;
	bool _particle_flags[PARTICLE_FLAG_MAX] = {};

	EmissionShape _emission_shape = EMISSION_SHAPE_POINT;
	float _emission_sphere_radius = 1.0f;
	Vector3 _emission_box_extents = Vector3(1, 1, 1);
	// Points, normals and colors belong together by index. The setters replace one array at a time
	// and do not compare lengths, so a reader cannot assume that the three are equally long.
	PackedVector3Array _emission_points;
	PackedVector3Array _emission_normals;
	PackedColorArray _emission_colors;
	Vector3 _emission_ring_axis = Vector3(0, 0, 1);
	float _emission_ring_height = 1.0f;
	float _emission_ring_radius = 1.0f;
	float _emission_ring_inner_radius = 0.0f;
	Vector3 _gravity = Vector3(0, -9.8f, 0);
	bool _split_scale = false;

	// The emission clock, as the engine keeps it.
	double _time = 0.0;
	// Part of the clock's state like _time and _cycle, so a change to how the clock restarts has
	// to consider the three together.
	double _inactive_time = 0.0;
	uint64_t _cycle = 0;
	// Counts drops of the particles from either cause, while _restart_count counts calls of
	// restart(). Two valid set_amount calls and one restart() add 3 here and 1 there.
	uint64_t _reset_count = 0;
	uint64_t _restart_count = 0;

	// Moves the clock by p_delta and wraps it at the lifetime: with a lifetime of 1.0, a time of
	// 0.9 and a step of 0.2, the time becomes 0.1 and _cycle goes up by one. The end of a cycle is
	// also where a one-shot emitter stops.
	void _advance(double p_delta);
	void _update_internal();

protected:
	static void _bind_methods();
	void _notification(int p_what);

public:
	// Out of line, so that the header only names what the generated one names.
	~CPUParticles3D() override;

	CPUParticles3D();

	// Turning emission on starts internal processing; a finished one-shot starts a new cycle.
	void set_emitting(bool p_emitting);
	bool is_emitting() const { return _emitting; }
	// Below 1 is an error and no change; any other value drops every live particle, even the same one.
	void set_amount(int32_t p_amount);
	int32_t get_amount() const { return _amount; }
	// The clock wraps at this value, so it has to be above zero.
	void set_lifetime(double p_lifetime);
	double get_lifetime() const { return _lifetime; }
	// Stores the flag without touching the clock or _emitting; a finished emitter does not start
	// again because of this call.
	void set_one_shot(bool p_one_shot) { _one_shot = p_one_shot; }
	bool get_one_shot() const { return _one_shot; }
	void set_pre_process_time(double p_time) { _pre_process_time = p_time; }
	double get_pre_process_time() const { return _pre_process_time; }
	void set_explosiveness_ratio(double p_ratio) { _explosiveness_ratio = p_ratio; }
	double get_explosiveness_ratio() const { return _explosiveness_ratio; }
	void set_randomness_ratio(double p_ratio) { _randomness_ratio = p_ratio; }
	double get_randomness_ratio() const { return _randomness_ratio; }
	void set_visibility_aabb(const AABB &p_aabb) { _visibility_aabb = p_aabb; }
	AABB get_visibility_aabb() const { return _visibility_aabb; }
	void set_lifetime_randomness(double p_random) { _lifetime_randomness = p_random; }
	double get_lifetime_randomness() const { return _lifetime_randomness; }
	void set_use_local_coordinates(bool p_enable) { _local_coords = p_enable; }
	bool get_use_local_coordinates() const { return _local_coords; }
	void set_fixed_fps(int32_t p_fps) { _fixed_fps = p_fps; }
	int32_t get_fixed_fps() const { return _fixed_fps; }
	void set_fractional_delta(bool p_enable) { _fractional_delta = p_enable; }
	bool get_fractional_delta() const { return _fractional_delta; }
	// Scales how fast time passes for the emitter: at 2, a lifetime of 1 second is over after half
	// a second.
	void set_speed_scale(double p_scale) { _speed_scale = p_scale; }
	double get_speed_scale() const { return _speed_scale; }
	void set_draw_order(DrawOrder p_order) { _draw_order = p_order; }
	DrawOrder get_draw_order() const { return _draw_order; }
	void set_mesh(const Ref<Mesh> &p_mesh);
	Ref<Mesh> get_mesh() const;
	// Clears the particles and the clock and emits again.
	void restart();

	void set_direction(const Vector3 &p_direction) { _direction = p_direction; }
	Vector3 get_direction() const { return _direction; }
	// Half-angle around _direction in degrees, stored as given without a range check.
	void set_spread(double p_degrees) { _spread = p_degrees; }
	double get_spread() const { return _spread; }
	void set_flatness(double p_amount) { _flatness = p_amount; }
	double get_flatness() const { return _flatness; }
	// p_param must be below PARAM_MAX, since it selects an array element. The value is narrowed to
	// float.
	void set_param_min(Parameter p_param, double p_value);
	double get_param_min(Parameter p_param) const;
	void set_param_max(Parameter p_param, double p_value);
	double get_param_max(Parameter p_param) const;
	void set_color(const Color &p_color) { _color = p_color; }
	Color get_color() const { return _color; }
	void set_color_ramp(const Ref<Gradient> &p_ramp);
	Ref<Gradient> get_color_ramp() const;
	void set_color_initial_ramp(const Ref<Gradient> &p_ramp);
	Ref<Gradient> get_color_initial_ramp() const;
	// p_flag selects one element of _particle_flags, so the flags are switched one at a time and
	// must be below PARTICLE_FLAG_MAX.
	void set_particle_flag(ParticleFlags p_flag, bool p_enable);
	bool get_particle_flag(ParticleFlags p_flag) const;

	void set_emission_shape(EmissionShape p_shape);
	EmissionShape get_emission_shape() const { return _emission_shape; }
	void set_emission_sphere_radius(double p_radius) { _emission_sphere_radius = p_radius; }
	double get_emission_sphere_radius() const { return _emission_sphere_radius; }
	void set_emission_box_extents(const Vector3 &p_extents) { _emission_box_extents = p_extents; }
	Vector3 get_emission_box_extents() const { return _emission_box_extents; }
	// Replaces the whole list; to change one point, read the array, edit it and set it again.
	void set_emission_points(const PackedVector3Array &p_points) { _emission_points = p_points; }
	PackedVector3Array get_emission_points() const { return _emission_points; }
	void set_emission_normals(const PackedVector3Array &p_normals) { _emission_normals = p_normals; }
	PackedVector3Array get_emission_normals() const { return _emission_normals; }
	void set_emission_colors(const PackedColorArray &p_colors) { _emission_colors = p_colors; }
	PackedColorArray get_emission_colors() const { return _emission_colors; }
	void set_emission_ring_axis(const Vector3 &p_axis) { _emission_ring_axis = p_axis; }
	Vector3 get_emission_ring_axis() const { return _emission_ring_axis; }
	void set_emission_ring_height(double p_height) { _emission_ring_height = p_height; }
	double get_emission_ring_height() const { return _emission_ring_height; }
	void set_emission_ring_radius(double p_radius) { _emission_ring_radius = p_radius; }
	double get_emission_ring_radius() const { return _emission_ring_radius; }
	void set_emission_ring_inner_radius(double p_radius) { _emission_ring_inner_radius = p_radius; }
	double get_emission_ring_inner_radius() const { return _emission_ring_inner_radius; }
	void set_gravity(const Vector3 &p_gravity) { _gravity = p_gravity; }
	Vector3 get_gravity() const { return _gravity; }
	void set_split_scale(bool p_split_scale) { _split_scale = p_split_scale; }
	// Not const, so it cannot be called through a const pointer or reference, unlike the other
	// getters here.
	bool get_split_scale() { return _split_scale; }

	STANDIN_INTERNAL()
	// For tests: time within the current emission cycle, completed cycles, and how often the
	// particles were dropped (set_amount, restart) or restart() was called.
	double _standin_get_cycle_time() const { return _time; }
	uint64_t _standin_get_cycle() const { return _cycle; }
	uint64_t _standin_get_reset_count() const { return _reset_count; }
	uint64_t _standin_get_restart_count() const { return _restart_count; }
};

} // namespace godot

// Lets methods that take or return these enums be bound with their enum type. The macros need the
// complete class, so they come after it.
VARIANT_ENUM_CAST(godot::CPUParticles3D::DrawOrder);
VARIANT_ENUM_CAST(godot::CPUParticles3D::Parameter);
VARIANT_ENUM_CAST(godot::CPUParticles3D::ParticleFlags);
VARIANT_ENUM_CAST(godot::CPUParticles3D::EmissionShape);
