/*
 * Holds the settings of a particle system in fields that callers fill through setters and read
 * back through getters. Each Parameter value indexes three parallel arrays, holding a lower bound,
 * an upper bound and a texture; flags have an array of their own, and the other settings one field
 * each. Accessors for textures and array entries are defined out of line, while the simple stores
 * are inline. The casts after the class let its enums pass through Variant.
 */
#pragma once

#include <godot_cpp/classes/material.hpp>
#include <godot_cpp/classes/ref.hpp>
#include <godot_cpp/core/class_db.hpp>
#include <godot_cpp/variant/color.hpp>
#include <godot_cpp/variant/vector2.hpp>
#include <godot_cpp/variant/vector3.hpp>

namespace godot {

// Only declared here, yet Ref<Texture2D> calls reference() and unreference() on its target, which
// needs the full type. That is why the constructor, the destructor and the accessors that copy a
// texture Ref have their bodies outside the header; moving one inline would require the Texture2D
// header.
class Texture2D;

// The process settings of GPUParticles3D, kept as data: no particle shader is generated.
class ParticleProcessMaterial : public Material {
	GDCLASS(ParticleProcessMaterial, Material)

public:
	// These numbers are array indices as well as the values scripts see, so inserting or
	// reordering entries would shift stored settings onto other parameters.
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
		PARAM_TURB_INFLUENCE_OVER_LIFE = 12,
		PARAM_TURB_VEL_INFLUENCE = 13,
		PARAM_TURB_INIT_DISPLACEMENT = 14,
		PARAM_RADIAL_VELOCITY = 15,
		PARAM_DIRECTIONAL_VELOCITY = 16,
		PARAM_SCALE_OVER_VELOCITY = 17,
		// A count, not a parameter: it sizes the arrays below at 18 entries, so valid indices run
		// from 0 to 17. A new parameter takes the value 18 and moves this to 19.
		PARAM_MAX = 18,
	};
	enum ParticleFlags {
		PARTICLE_FLAG_ALIGN_Y_TO_VELOCITY = 0,
		PARTICLE_FLAG_ROTATE_Y = 1,
		PARTICLE_FLAG_DISABLE_Z = 2,
		PARTICLE_FLAG_DAMPING_AS_FRICTION = 3,
		// Sizes _particle_flags. The flags are indices 0 to 3, not bits, so they cannot be
		// combined with a bitwise or.
		PARTICLE_FLAG_MAX = 4,
	};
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
	enum SubEmitterMode {
		SUB_EMITTER_DISABLED = 0,
		SUB_EMITTER_CONSTANT = 1,
		SUB_EMITTER_AT_END = 2,
		SUB_EMITTER_AT_COLLISION = 3,
		SUB_EMITTER_MAX = 4,
	};
	enum CollisionMode {
		COLLISION_DISABLED = 0,
		COLLISION_RIGID = 1,
		COLLISION_HIDE_ON_CONTACT = 2,
		COLLISION_MAX = 3,
	};

private:
	Vector3 _direction = Vector3(1, 0, 0);
	// Kept as a double, like _lifetime_randomness, so it reads back exactly as set; the other
	// scalar settings are floats.
	double _inherit_velocity_ratio = 0.0;
	float _spread = 45.0f;
	float _flatness = 0.0f;
	// Zeroed for each parameter before the constructor body runs, so any value assigned there
	// replaces the zero. Index 8, PARAM_SCALE, in this array, in _param_max and in _param_textures
	// describes the same parameter.
	float _param_min[PARAM_MAX] = {};
	float _param_max[PARAM_MAX] = {};
	// Each entry starts as a null Ref, meaning that no texture is set for that parameter.
	Ref<Texture2D> _param_textures[PARAM_MAX];
	Color _color = Color(1, 1, 1, 1);
	Ref<Texture2D> _color_ramp;
	Ref<Texture2D> _color_initial_ramp;
	Ref<Texture2D> _alpha_curve;
	Ref<Texture2D> _emission_curve;
	// Indexed by ParticleFlags, with each flag off until it is set.
	bool _particle_flags[PARTICLE_FLAG_MAX] = {};
	Vector3 _velocity_pivot;
	// Selects among the shapes, but the dimensions of each shape have fields of their own below. A
	// sphere radius can therefore be set before or after the sphere is selected.
	EmissionShape _emission_shape = EMISSION_SHAPE_POINT;
	float _emission_sphere_radius = 1.0f;
	Vector3 _emission_box_extents = Vector3(1, 1, 1);
	Vector3 _emission_shape_offset;
	Vector3 _emission_shape_scale = Vector3(1, 1, 1);
	Vector3 _emission_ring_axis = Vector3(0, 0, 1);
	float _emission_ring_height = 1.0f;
	float _emission_ring_radius = 1.0f;
	// Zero leaves no hole in the ring; a hole appears once this is above zero and below
	// _emission_ring_radius.
	float _emission_ring_inner_radius = 0.0f;
	// A vector rather than a strength, so its direction can be changed too; by default it pulls
	// along negative Y.
	Vector3 _gravity = Vector3(0, -9.8f, 0);
	double _lifetime_randomness = 0.0;
	bool _turbulence_enabled = false;
	// This and the other noise settings are stored independently of _turbulence_enabled, so they
	// can be prepared while turbulence is off.
	float _turbulence_noise_strength = 1.0f;
	float _turbulence_noise_scale = 9.0f;
	float _turbulence_noise_speed_random = 0.2f;
	Vector3 _turbulence_noise_speed;
	SubEmitterMode _sub_emitter_mode = SUB_EMITTER_DISABLED;
	bool _attractor_interaction_enabled = true;
	CollisionMode _collision_mode = COLLISION_DISABLED;
	float _collision_friction = 0.0f;
	float _collision_bounce = 0.0f;
	bool _collision_use_scale = false;

protected:
	static void _bind_methods();

	// A field added to this class must be added to this copy too, or a duplicate keeps the default
	// for it. The sub-resources here are the 18 parameter textures and the four ramp and curve
	// textures.
	STANDIN_INTERNAL()
	void _standin_copy_from(const Resource &p_source, bool p_subresources) override;

public:
	// Out of line, so that the header only names what the generated one names.
	~ParticleProcessMaterial() override;

	// Declared here without a body because constructing the Ref members also needs the full
	// Texture2D type, for destroying them if construction fails.
	ParticleProcessMaterial();

	// The inline setters only store their argument. They neither clamp it nor emit a change
	// signal, so code that keeps its own copy has to read the value again.
	void set_direction(const Vector3 &p_direction) { _direction = p_direction; }
	Vector3 get_direction() const { return _direction; }
	void set_inherit_velocity_ratio(double p_ratio) { _inherit_velocity_ratio = p_ratio; }
	// Not const, like get_velocity_pivot(), so neither can be called through a const reference to
	// the material.
	double get_inherit_velocity_ratio() { return _inherit_velocity_ratio; }
	// The argument is narrowed from double to float, so a value can read back slightly changed:
	// 0.1 returns as about 0.100000001. Compare such values with a tolerance.
	void set_spread(double p_degrees) { _spread = p_degrees; }
	double get_spread() const { return _spread; }
	void set_flatness(double p_amount) { _flatness = p_amount; }
	double get_flatness() const { return _flatness; }

	// x is the minimum, y the maximum.
	void set_param(Parameter p_param, const Vector2 &p_value);
	Vector2 get_param(Parameter p_param) const;
	void set_param_min(Parameter p_param, double p_value);
	double get_param_min(Parameter p_param) const;
	void set_param_max(Parameter p_param, double p_value);
	double get_param_max(Parameter p_param) const;
	void set_param_texture(Parameter p_param, const Ref<Texture2D> &p_texture);
	Ref<Texture2D> get_param_texture(Parameter p_param) const;

	void set_color(const Color &p_color) { _color = p_color; }
	Color get_color() const { return _color; }
	// Usually a GradientTexture1D.
	void set_color_ramp(const Ref<Texture2D> &p_texture);
	Ref<Texture2D> get_color_ramp() const;
	void set_color_initial_ramp(const Ref<Texture2D> &p_texture);
	Ref<Texture2D> get_color_initial_ramp() const;
	void set_alpha_curve(const Ref<Texture2D> &p_curve);
	Ref<Texture2D> get_alpha_curve() const;
	void set_emission_curve(const Ref<Texture2D> &p_curve);
	Ref<Texture2D> get_emission_curve() const;

	void set_particle_flag(ParticleFlags p_flag, bool p_enable);
	bool get_particle_flag(ParticleFlags p_flag) const;
	void set_velocity_pivot(const Vector3 &p_pivot) { _velocity_pivot = p_pivot; }
	Vector3 get_velocity_pivot() { return _velocity_pivot; }

	void set_emission_shape(EmissionShape p_shape);
	EmissionShape get_emission_shape() const { return _emission_shape; }
	void set_emission_sphere_radius(double p_radius) { _emission_sphere_radius = p_radius; }
	double get_emission_sphere_radius() const { return _emission_sphere_radius; }
	void set_emission_box_extents(const Vector3 &p_extents) { _emission_box_extents = p_extents; }
	Vector3 get_emission_box_extents() const { return _emission_box_extents; }
	void set_emission_shape_offset(const Vector3 &p_offset) { _emission_shape_offset = p_offset; }
	Vector3 get_emission_shape_offset() const { return _emission_shape_offset; }
	void set_emission_shape_scale(const Vector3 &p_scale) { _emission_shape_scale = p_scale; }
	Vector3 get_emission_shape_scale() const { return _emission_shape_scale; }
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
	void set_lifetime_randomness(double p_randomness) { _lifetime_randomness = p_randomness; }
	double get_lifetime_randomness() const { return _lifetime_randomness; }

	void set_turbulence_enabled(bool p_enabled) { _turbulence_enabled = p_enabled; }
	bool get_turbulence_enabled() const { return _turbulence_enabled; }
	void set_turbulence_noise_strength(double p_strength) { _turbulence_noise_strength = p_strength; }
	double get_turbulence_noise_strength() const { return _turbulence_noise_strength; }
	void set_turbulence_noise_scale(double p_scale) { _turbulence_noise_scale = p_scale; }
	double get_turbulence_noise_scale() const { return _turbulence_noise_scale; }
	void set_turbulence_noise_speed_random(double p_random) { _turbulence_noise_speed_random = p_random; }
	double get_turbulence_noise_speed_random() const { return _turbulence_noise_speed_random; }
	void set_turbulence_noise_speed(const Vector3 &p_speed) { _turbulence_noise_speed = p_speed; }
	Vector3 get_turbulence_noise_speed() const { return _turbulence_noise_speed; }

	void set_sub_emitter_mode(SubEmitterMode p_mode) { _sub_emitter_mode = p_mode; }
	SubEmitterMode get_sub_emitter_mode() const { return _sub_emitter_mode; }
	void set_attractor_interaction_enabled(bool p_enabled) { _attractor_interaction_enabled = p_enabled; }
	bool is_attractor_interaction_enabled() const { return _attractor_interaction_enabled; }
	void set_collision_mode(CollisionMode p_mode) { _collision_mode = p_mode; }
	CollisionMode get_collision_mode() const { return _collision_mode; }
	void set_collision_friction(double p_friction) { _collision_friction = p_friction; }
	double get_collision_friction() const { return _collision_friction; }
	void set_collision_bounce(double p_bounce) { _collision_bounce = p_bounce; }
	double get_collision_bounce() const { return _collision_bounce; }
	// The argument is an on or off switch, not a length.
	void set_collision_use_scale(bool p_radius) { _collision_use_scale = p_radius; }
	bool is_collision_using_scale() const { return _collision_use_scale; }
};

} // namespace godot

// These stand outside the namespace and use qualified names. An enum that a bound method takes or
// returns needs such a line to be converted to and from Variant.
VARIANT_ENUM_CAST(godot::ParticleProcessMaterial::Parameter);
VARIANT_ENUM_CAST(godot::ParticleProcessMaterial::ParticleFlags);
VARIANT_ENUM_CAST(godot::ParticleProcessMaterial::EmissionShape);
VARIANT_ENUM_CAST(godot::ParticleProcessMaterial::SubEmitterMode);
VARIANT_ENUM_CAST(godot::ParticleProcessMaterial::CollisionMode);
