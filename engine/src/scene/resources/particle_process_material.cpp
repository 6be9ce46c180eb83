/*
 * Stores the settings of a particle process material and publishes them to the engine as methods,
 * properties and enum constants. Per-parameter values live in three parallel arrays, minimum,
 * maximum and texture, that share one Parameter index, and flags live in an array indexed by
 * ParticleFlags. The indexed accessors check the index before they touch an array. Properties
 * declared in _bind_methods lead back to those accessors, many of them through one macro. No
 * particle is computed here; values are kept, handed back and copied between materials.
 */
#include <godot_cpp/classes/particle_process_material.hpp>
#include <godot_cpp/classes/texture2d.hpp>
#include <godot_cpp/core/class_db.hpp>

#include "core/bind_setget.hpp"

namespace godot {

// Gives two parameters equal ends, so their ranges start with no width: scale runs from 1 to 1 and
// the turbulence velocity influence from 0.1 to 0.1. Changing one end opens the range;
// set_param_max(PARAM_SCALE, 3) gives 1 to 3.
ParticleProcessMaterial::ParticleProcessMaterial() {
	_param_min[PARAM_SCALE] = 1.0f;
	_param_max[PARAM_SCALE] = 1.0f;
	_param_min[PARAM_TURB_VEL_INFLUENCE] = 0.1f;
	_param_max[PARAM_TURB_VEL_INFLUENCE] = 0.1f;
}

// Writes both ends of a parameter's range in one call, x as the minimum and y as the maximum. The
// numbers are stored as they come, without sorting, so the caller passes the lower one first:
// Vector2(2, 5) becomes a minimum of 2 and a maximum of 5.
void ParticleProcessMaterial::set_param(Parameter p_param, const Vector2 &p_value) {
	// A script can pass any integer as the enum, so it is checked as an int: negative values and
	// PARAM_MAX itself are refused with an error and the arrays stay as they were. Without the
	// check a bad value would write outside them.
	ERR_FAIL_INDEX(int(p_param), int(PARAM_MAX));
	_param_min[p_param] = p_value.x;
	_param_max[p_param] = p_value.y;
}

Vector2 ParticleProcessMaterial::get_param(Parameter p_param) const {
	ERR_FAIL_INDEX_V(int(p_param), int(PARAM_MAX), Vector2());
	return Vector2(_param_min[p_param], _param_max[p_param]);
}

// Moves the lower end and leaves the upper one alone, so this and set_param_max can be called in
// either order. These single-value forms serve the indexed _min and _max properties, where the
// engine supplies p_param from the property's index.
void ParticleProcessMaterial::set_param_min(Parameter p_param, double p_value) {
	ERR_FAIL_INDEX(int(p_param), int(PARAM_MAX));
	_param_min[p_param] = p_value;
}

double ParticleProcessMaterial::get_param_min(Parameter p_param) const {
	ERR_FAIL_INDEX_V(int(p_param), int(PARAM_MAX), 0.0f);
	return _param_min[p_param];
}

void ParticleProcessMaterial::set_param_max(Parameter p_param, double p_value) {
	ERR_FAIL_INDEX(int(p_param), int(PARAM_MAX));
	_param_max[p_param] = p_value;
}

double ParticleProcessMaterial::get_param_max(Parameter p_param) const {
	ERR_FAIL_INDEX_V(int(p_param), int(PARAM_MAX), 0.0f);
	return _param_max[p_param];
}

// Keeps a reference to the texture for one parameter and leaves its range as it is. A null Ref is
// accepted and empties the slot, so get_param_texture can return null for a valid index as well as
// for a refused one.
void ParticleProcessMaterial::set_param_texture(Parameter p_param, const Ref<Texture2D> &p_texture) {
	ERR_FAIL_INDEX(int(p_param), int(PARAM_MAX));
	_param_textures[p_param] = p_texture;
}

Ref<Texture2D> ParticleProcessMaterial::get_param_texture(Parameter p_param) const {
	ERR_FAIL_INDEX_V(int(p_param), int(PARAM_MAX), Ref<Texture2D>());
	return _param_textures[p_param];
}

void ParticleProcessMaterial::set_particle_flag(ParticleFlags p_flag, bool p_enable) {
	ERR_FAIL_INDEX(int(p_flag), int(PARTICLE_FLAG_MAX));
	_particle_flags[p_flag] = p_enable;
}

bool ParticleProcessMaterial::get_particle_flag(ParticleFlags p_flag) const {
	ERR_FAIL_INDEX_V(int(p_flag), int(PARTICLE_FLAG_MAX), false);
	return _particle_flags[p_flag];
}

// This check guards a stored value and not an array access: a number outside the enum is refused
// and the earlier shape stays in place.
void ParticleProcessMaterial::set_emission_shape(EmissionShape p_shape) {
	ERR_FAIL_INDEX(int(p_shape), int(EMISSION_SHAPE_MAX));
	_emission_shape = p_shape;
}

// Fills this material from another one. The base class copies its share first, then the fields
// listed here are taken over directly; a new field has to be added to the list, or the copy would
// keep its own old value. Assigning a Ref makes both materials point at the same texture object.
void ParticleProcessMaterial::_standin_copy_from(const Resource &p_source, bool p_subresources) {
	Material::_standin_copy_from(p_source, p_subresources);
	// The cast isn't checked at run time, so p_source has to be a ParticleProcessMaterial or a
	// class derived from it.
	const ParticleProcessMaterial &source = static_cast<const ParticleProcessMaterial &>(p_source);
	_direction = source._direction;
	_inherit_velocity_ratio = source._inherit_velocity_ratio;
	_spread = source._spread;
	_flatness = source._flatness;
	// One loop covers the three arrays because they share the Parameter index; a parameter added
	// before PARAM_MAX is copied without a change here.
	for (int i = 0; i < PARAM_MAX; i++) {
		_param_min[i] = source._param_min[i];
		_param_max[i] = source._param_max[i];
		_param_textures[i] = source._param_textures[i];
	}
	_color = source._color;
	_color_ramp = source._color_ramp;
	_color_initial_ramp = source._color_initial_ramp;
	_alpha_curve = source._alpha_curve;
	_emission_curve = source._emission_curve;
	for (int i = 0; i < PARTICLE_FLAG_MAX; i++) {
		_particle_flags[i] = source._particle_flags[i];
	}
	_velocity_pivot = source._velocity_pivot;
	_emission_shape = source._emission_shape;
	_emission_sphere_radius = source._emission_sphere_radius;
	_emission_box_extents = source._emission_box_extents;
	_emission_shape_offset = source._emission_shape_offset;
	_emission_shape_scale = source._emission_shape_scale;
	_emission_ring_axis = source._emission_ring_axis;
	_emission_ring_height = source._emission_ring_height;
	_emission_ring_radius = source._emission_ring_radius;
	_emission_ring_inner_radius = source._emission_ring_inner_radius;
	_gravity = source._gravity;
	_lifetime_randomness = source._lifetime_randomness;
	_turbulence_enabled = source._turbulence_enabled;
	_turbulence_noise_strength = source._turbulence_noise_strength;
	_turbulence_noise_scale = source._turbulence_noise_scale;
	_turbulence_noise_speed_random = source._turbulence_noise_speed_random;
	_turbulence_noise_speed = source._turbulence_noise_speed;
	_sub_emitter_mode = source._sub_emitter_mode;
	_attractor_interaction_enabled = source._attractor_interaction_enabled;
	_collision_mode = source._collision_mode;
	_collision_friction = source._collision_friction;
	_collision_bounce = source._collision_bounce;
	_collision_use_scale = source._collision_use_scale;
}

// Declares three properties for one parameter. Adjacent string literals are joined, so m_name must
// be a literal: "damping" yields damping_min, damping_max and damping_curve. ADD_PROPERTYI passes
// m_param as the first argument of the accessors, which is how one pair of methods serves many
// parameters. The last line brings its own semicolon, so uses go without one.
#define STANDIN_PPM_PARAM(m_name, m_param)                                                                 \
	ADD_PROPERTYI(PropertyInfo(Variant::FLOAT, m_name "_min"), "set_param_min", "get_param_min", m_param); \
	ADD_PROPERTYI(PropertyInfo(Variant::FLOAT, m_name "_max"), "set_param_max", "get_param_max", m_param); \
	ADD_PROPERTYI(PropertyInfo(Variant::OBJECT, m_name "_curve"), "set_param_texture", "get_param_texture", m_param);

// Registers the class with ClassDB. The order matters: a property refers to its accessors by name,
// and ClassDB looks them up when the property is added, so the methods have to be bound first. The
// order of the properties also sets their order in the inspector and the group they fall into.
void ParticleProcessMaterial::_bind_methods() {
	// Accessors for a single value are bound in pairs through the macro. The param and flag
	// accessors take an index as well, so they are bound one by one with their own argument names.
	STANDIN_BIND_SETGET(set_direction, get_direction, "degrees")
	STANDIN_BIND_SETGET(set_inherit_velocity_ratio, get_inherit_velocity_ratio, "ratio")
	STANDIN_BIND_SETGET(set_spread, get_spread, "degrees")
	STANDIN_BIND_SETGET(set_flatness, get_flatness, "amount")
	ClassDB::bind_method(D_METHOD("set_param", "param", "value"), &ParticleProcessMaterial::set_param);
	ClassDB::bind_method(D_METHOD("get_param", "param"), &ParticleProcessMaterial::get_param);
	ClassDB::bind_method(D_METHOD("set_param_min", "param", "value"), &ParticleProcessMaterial::set_param_min);
	ClassDB::bind_method(D_METHOD("get_param_min", "param"), &ParticleProcessMaterial::get_param_min);
	ClassDB::bind_method(D_METHOD("set_param_max", "param", "value"), &ParticleProcessMaterial::set_param_max);
	ClassDB::bind_method(D_METHOD("get_param_max", "param"), &ParticleProcessMaterial::get_param_max);
	ClassDB::bind_method(D_METHOD("set_param_texture", "param", "texture"), &ParticleProcessMaterial::set_param_texture);
	ClassDB::bind_method(D_METHOD("get_param_texture", "param"), &ParticleProcessMaterial::get_param_texture);
	STANDIN_BIND_SETGET(set_color, get_color, "color")
	STANDIN_BIND_SETGET(set_color_ramp, get_color_ramp, "ramp")
	STANDIN_BIND_SETGET(set_color_initial_ramp, get_color_initial_ramp, "ramp")
	STANDIN_BIND_SETGET(set_alpha_curve, get_alpha_curve, "curve")
	STANDIN_BIND_SETGET(set_emission_curve, get_emission_curve, "curve")
	ClassDB::bind_method(D_METHOD("set_particle_flag", "particle_flag", "enable"), &ParticleProcessMaterial::set_particle_flag);
	ClassDB::bind_method(D_METHOD("get_particle_flag", "particle_flag"), &ParticleProcessMaterial::get_particle_flag);
	STANDIN_BIND_SETGET(set_velocity_pivot, get_velocity_pivot, "pivot")
	STANDIN_BIND_SETGET(set_emission_shape, get_emission_shape, "shape")
	STANDIN_BIND_SETGET(set_emission_sphere_radius, get_emission_sphere_radius, "radius")
	STANDIN_BIND_SETGET(set_emission_box_extents, get_emission_box_extents, "extents")
	STANDIN_BIND_SETGET(set_emission_shape_offset, get_emission_shape_offset, "emission_shape_offset")
	STANDIN_BIND_SETGET(set_emission_shape_scale, get_emission_shape_scale, "emission_shape_scale")
	STANDIN_BIND_SETGET(set_emission_ring_axis, get_emission_ring_axis, "axis")
	STANDIN_BIND_SETGET(set_emission_ring_height, get_emission_ring_height, "height")
	STANDIN_BIND_SETGET(set_emission_ring_radius, get_emission_ring_radius, "radius")
	STANDIN_BIND_SETGET(set_emission_ring_inner_radius, get_emission_ring_inner_radius, "inner_radius")
	STANDIN_BIND_SETGET(set_gravity, get_gravity, "accel_vec")
	STANDIN_BIND_SETGET(set_lifetime_randomness, get_lifetime_randomness, "randomness")
	STANDIN_BIND_SETGET(set_turbulence_enabled, get_turbulence_enabled, "turbulence_enabled")
	STANDIN_BIND_SETGET(set_turbulence_noise_strength, get_turbulence_noise_strength, "turbulence_noise_strength")
	STANDIN_BIND_SETGET(set_turbulence_noise_scale, get_turbulence_noise_scale, "turbulence_noise_scale")
	STANDIN_BIND_SETGET(set_turbulence_noise_speed_random, get_turbulence_noise_speed_random, "turbulence_noise_speed_random")
	STANDIN_BIND_SETGET(set_turbulence_noise_speed, get_turbulence_noise_speed, "turbulence_noise_speed")
	STANDIN_BIND_SETGET(set_sub_emitter_mode, get_sub_emitter_mode, "mode")
	STANDIN_BIND_SETGET(set_attractor_interaction_enabled, is_attractor_interaction_enabled, "enabled")
	STANDIN_BIND_SETGET(set_collision_mode, get_collision_mode, "mode")
	STANDIN_BIND_SETGET(set_collision_friction, get_collision_friction, "friction")
	STANDIN_BIND_SETGET(set_collision_bounce, get_collision_bounce, "bounce")
	STANDIN_BIND_SETGET(set_collision_use_scale, is_collision_using_scale, "radius")

	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "lifetime_randomness", PROPERTY_HINT_RANGE, "0,1,0.01"), "set_lifetime_randomness", "get_lifetime_randomness");
	// A group takes in the properties that follow it and start with its prefix, and the inspector
	// drops the prefix from their labels. lifetime_randomness is added before the first group and
	// so stays outside them.
	ADD_GROUP("Emission Shape", "emission_");
	ADD_PROPERTY(PropertyInfo(Variant::VECTOR3, "emission_shape_offset"), "set_emission_shape_offset", "get_emission_shape_offset");
	ADD_PROPERTY(PropertyInfo(Variant::VECTOR3, "emission_shape_scale"), "set_emission_shape_scale", "get_emission_shape_scale");
	// The labels stand for 0, 1, 2 and so on by position, so their order has to follow the
	// EmissionShape enum: Box is fourth in the list and reaches set_emission_shape as 3. A new
	// shape needs its label in the matching place.
	ADD_PROPERTY(PropertyInfo(Variant::INT, "emission_shape", PROPERTY_HINT_ENUM, "Point,Sphere,Sphere Surface,Box,Points,Directed Points,Ring"), "set_emission_shape", "get_emission_shape");
	// The hint shapes the editor's slider, 0.01 to 128 in steps of 0.01, and or_greater lets a
	// typed value go past 128. It doesn't limit a script that calls the setter.
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "emission_sphere_radius", PROPERTY_HINT_RANGE, "0.01,128,0.01,or_greater"), "set_emission_sphere_radius", "get_emission_sphere_radius");
	ADD_PROPERTY(PropertyInfo(Variant::VECTOR3, "emission_box_extents"), "set_emission_box_extents", "get_emission_box_extents");
	ADD_PROPERTY(PropertyInfo(Variant::VECTOR3, "emission_ring_axis"), "set_emission_ring_axis", "get_emission_ring_axis");
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "emission_ring_height"), "set_emission_ring_height", "get_emission_ring_height");
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "emission_ring_radius"), "set_emission_ring_radius", "get_emission_ring_radius");
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "emission_ring_inner_radius"), "set_emission_ring_inner_radius", "get_emission_ring_inner_radius");
	ADD_GROUP("Particle Flags", "particle_flag_");
	ADD_PROPERTYI(PropertyInfo(Variant::BOOL, "particle_flag_align_y"), "set_particle_flag", "get_particle_flag", PARTICLE_FLAG_ALIGN_Y_TO_VELOCITY);
	ADD_PROPERTYI(PropertyInfo(Variant::BOOL, "particle_flag_rotate_y"), "set_particle_flag", "get_particle_flag", PARTICLE_FLAG_ROTATE_Y);
	ADD_PROPERTYI(PropertyInfo(Variant::BOOL, "particle_flag_disable_z"), "set_particle_flag", "get_particle_flag", PARTICLE_FLAG_DISABLE_Z);
	ADD_PROPERTYI(PropertyInfo(Variant::BOOL, "particle_flag_damping_as_friction"), "set_particle_flag", "get_particle_flag", PARTICLE_FLAG_DAMPING_AS_FRICTION);
	// An empty prefix ends the flag group and gathers the properties up to the next ADD_GROUP
	// whatever their names, which is needed here because these names share no common start.
	ADD_GROUP("Velocity", "");
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "inherit_velocity_ratio"), "set_inherit_velocity_ratio", "get_inherit_velocity_ratio");
	ADD_PROPERTY(PropertyInfo(Variant::VECTOR3, "velocity_pivot"), "set_velocity_pivot", "get_velocity_pivot");
	ADD_PROPERTY(PropertyInfo(Variant::VECTOR3, "direction"), "set_direction", "get_direction");
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "spread", PROPERTY_HINT_RANGE, "0,180,0.001"), "set_spread", "get_spread");
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "flatness", PROPERTY_HINT_RANGE, "0,1,0.001"), "set_flatness", "get_flatness");
	// Declared without the macro because it exposes just the two ends of the range, with no
	// initial_velocity_curve property. The texture slot for this parameter still exists and can be
	// reached through set_param_texture.
	ADD_PROPERTYI(PropertyInfo(Variant::FLOAT, "initial_velocity_min"), "set_param_min", "get_param_min", PARAM_INITIAL_LINEAR_VELOCITY);
	ADD_PROPERTYI(PropertyInfo(Variant::FLOAT, "initial_velocity_max"), "set_param_max", "get_param_max", PARAM_INITIAL_LINEAR_VELOCITY);
	STANDIN_PPM_PARAM("angular_velocity", PARAM_ANGULAR_VELOCITY)
	STANDIN_PPM_PARAM("directional_velocity", PARAM_DIRECTIONAL_VELOCITY)
	STANDIN_PPM_PARAM("orbit_velocity", PARAM_ORBIT_VELOCITY)
	STANDIN_PPM_PARAM("radial_velocity", PARAM_RADIAL_VELOCITY)
	ADD_GROUP("Accelerations", "");
	ADD_PROPERTY(PropertyInfo(Variant::VECTOR3, "gravity"), "set_gravity", "get_gravity");
	STANDIN_PPM_PARAM("linear_accel", PARAM_LINEAR_ACCEL)
	STANDIN_PPM_PARAM("radial_accel", PARAM_RADIAL_ACCEL)
	STANDIN_PPM_PARAM("tangential_accel", PARAM_TANGENTIAL_ACCEL)
	STANDIN_PPM_PARAM("damping", PARAM_DAMPING)
	ADD_GROUP("Display", "");
	STANDIN_PPM_PARAM("angle", PARAM_ANGLE)
	STANDIN_PPM_PARAM("scale", PARAM_SCALE)
	STANDIN_PPM_PARAM("scale_over_velocity", PARAM_SCALE_OVER_VELOCITY)
	ADD_PROPERTY(PropertyInfo(Variant::COLOR, "color"), "set_color", "get_color");
	ADD_PROPERTY(PropertyInfo(Variant::OBJECT, "color_ramp", PROPERTY_HINT_RESOURCE_TYPE, "GradientTexture1D"), "set_color_ramp", "get_color_ramp");
	ADD_PROPERTY(PropertyInfo(Variant::OBJECT, "color_initial_ramp", PROPERTY_HINT_RESOURCE_TYPE, "GradientTexture1D"), "set_color_initial_ramp", "get_color_initial_ramp");
	ADD_PROPERTY(PropertyInfo(Variant::OBJECT, "alpha_curve", PROPERTY_HINT_RESOURCE_TYPE, "CurveTexture"), "set_alpha_curve", "get_alpha_curve");
	ADD_PROPERTY(PropertyInfo(Variant::OBJECT, "emission_curve", PROPERTY_HINT_RESOURCE_TYPE, "CurveTexture"), "set_emission_curve", "get_emission_curve");
	STANDIN_PPM_PARAM("hue_variation", PARAM_HUE_VARIATION)
	STANDIN_PPM_PARAM("anim_speed", PARAM_ANIM_SPEED)
	STANDIN_PPM_PARAM("anim_offset", PARAM_ANIM_OFFSET)
	ADD_GROUP("Turbulence", "turbulence_");
	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "turbulence_enabled"), "set_turbulence_enabled", "get_turbulence_enabled");
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "turbulence_noise_strength"), "set_turbulence_noise_strength", "get_turbulence_noise_strength");
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "turbulence_noise_scale"), "set_turbulence_noise_scale", "get_turbulence_noise_scale");
	ADD_PROPERTY(PropertyInfo(Variant::VECTOR3, "turbulence_noise_speed"), "set_turbulence_noise_speed", "get_turbulence_noise_speed");
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "turbulence_noise_speed_random"), "set_turbulence_noise_speed_random", "get_turbulence_noise_speed_random");
	// Turbulence uses three Parameter entries in different ways: the influence and the initial
	// displacement expose a range and no texture, while turbulence_influence_over_life exposes a
	// texture and no range. None of them fits the macro, which declares all three properties at
	// once.
	ADD_PROPERTYI(PropertyInfo(Variant::FLOAT, "turbulence_influence_min"), "set_param_min", "get_param_min", PARAM_TURB_VEL_INFLUENCE);
	ADD_PROPERTYI(PropertyInfo(Variant::FLOAT, "turbulence_influence_max"), "set_param_max", "get_param_max", PARAM_TURB_VEL_INFLUENCE);
	ADD_PROPERTYI(PropertyInfo(Variant::FLOAT, "turbulence_initial_displacement_min"), "set_param_min", "get_param_min", PARAM_TURB_INIT_DISPLACEMENT);
	ADD_PROPERTYI(PropertyInfo(Variant::FLOAT, "turbulence_initial_displacement_max"), "set_param_max", "get_param_max", PARAM_TURB_INIT_DISPLACEMENT);
	ADD_PROPERTYI(PropertyInfo(Variant::OBJECT, "turbulence_influence_over_life"), "set_param_texture", "get_param_texture", PARAM_TURB_INFLUENCE_OVER_LIFE);
	ADD_GROUP("Collision", "collision_");
	ADD_PROPERTY(PropertyInfo(Variant::INT, "collision_mode", PROPERTY_HINT_ENUM, "Disabled,Rigid,Hide On Contact"), "set_collision_mode", "get_collision_mode");
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "collision_friction"), "set_collision_friction", "get_collision_friction");
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "collision_bounce"), "set_collision_bounce", "get_collision_bounce");
	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "collision_use_scale"), "set_collision_use_scale", "is_collision_using_scale");
	ADD_GROUP("Sub Emitter", "sub_emitter_");
	ADD_PROPERTY(PropertyInfo(Variant::INT, "sub_emitter_mode", PROPERTY_HINT_ENUM, "Disabled,Constant,At End,At Collision"), "set_sub_emitter_mode", "get_sub_emitter_mode");
	// This name lacks the sub_emitter_ prefix, so the inspector shows it outside the Sub Emitter
	// group although it is added after it.
	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "attractor_interaction_enabled"), "set_attractor_interaction_enabled", "is_attractor_interaction_enabled");

	// Makes the enum values available to scripts by name, so a call that takes a Parameter needs
	// no bare number. The _MAX entries are published too, though they are counts: the setters for
	// parameters, flags and the emission shape refuse them.
	BIND_ENUM_CONSTANT(PARAM_INITIAL_LINEAR_VELOCITY);
	BIND_ENUM_CONSTANT(PARAM_ANGULAR_VELOCITY);
	BIND_ENUM_CONSTANT(PARAM_ORBIT_VELOCITY);
	BIND_ENUM_CONSTANT(PARAM_LINEAR_ACCEL);
	BIND_ENUM_CONSTANT(PARAM_RADIAL_ACCEL);
	BIND_ENUM_CONSTANT(PARAM_TANGENTIAL_ACCEL);
	BIND_ENUM_CONSTANT(PARAM_DAMPING);
	BIND_ENUM_CONSTANT(PARAM_ANGLE);
	BIND_ENUM_CONSTANT(PARAM_SCALE);
	BIND_ENUM_CONSTANT(PARAM_HUE_VARIATION);
	BIND_ENUM_CONSTANT(PARAM_ANIM_SPEED);
	BIND_ENUM_CONSTANT(PARAM_ANIM_OFFSET);
	BIND_ENUM_CONSTANT(PARAM_TURB_INFLUENCE_OVER_LIFE);
	BIND_ENUM_CONSTANT(PARAM_TURB_VEL_INFLUENCE);
	BIND_ENUM_CONSTANT(PARAM_TURB_INIT_DISPLACEMENT);
	BIND_ENUM_CONSTANT(PARAM_RADIAL_VELOCITY);
	BIND_ENUM_CONSTANT(PARAM_DIRECTIONAL_VELOCITY);
	BIND_ENUM_CONSTANT(PARAM_SCALE_OVER_VELOCITY);
	BIND_ENUM_CONSTANT(PARAM_MAX);
	BIND_ENUM_CONSTANT(PARTICLE_FLAG_ALIGN_Y_TO_VELOCITY);
	BIND_ENUM_CONSTANT(PARTICLE_FLAG_ROTATE_Y);
	BIND_ENUM_CONSTANT(PARTICLE_FLAG_DISABLE_Z);
	BIND_ENUM_CONSTANT(PARTICLE_FLAG_DAMPING_AS_FRICTION);
	BIND_ENUM_CONSTANT(PARTICLE_FLAG_MAX);
	BIND_ENUM_CONSTANT(EMISSION_SHAPE_POINT);
	BIND_ENUM_CONSTANT(EMISSION_SHAPE_SPHERE);
	BIND_ENUM_CONSTANT(EMISSION_SHAPE_SPHERE_SURFACE);
	BIND_ENUM_CONSTANT(EMISSION_SHAPE_BOX);
	BIND_ENUM_CONSTANT(EMISSION_SHAPE_POINTS);
	BIND_ENUM_CONSTANT(EMISSION_SHAPE_DIRECTED_POINTS);
	BIND_ENUM_CONSTANT(EMISSION_SHAPE_RING);
	BIND_ENUM_CONSTANT(EMISSION_SHAPE_MAX);
	BIND_ENUM_CONSTANT(SUB_EMITTER_DISABLED);
	BIND_ENUM_CONSTANT(SUB_EMITTER_CONSTANT);
	BIND_ENUM_CONSTANT(SUB_EMITTER_AT_END);
	BIND_ENUM_CONSTANT(SUB_EMITTER_AT_COLLISION);
	BIND_ENUM_CONSTANT(SUB_EMITTER_MAX);
	BIND_ENUM_CONSTANT(COLLISION_DISABLED);
	BIND_ENUM_CONSTANT(COLLISION_RIGID);
	BIND_ENUM_CONSTANT(COLLISION_HIDE_ON_CONTACT);
	BIND_ENUM_CONSTANT(COLLISION_MAX);
}

// Defaulted here and not in the class body, so the Ref<Texture2D> members are released where the
// full Texture2D type is included.
ParticleProcessMaterial::~ParticleProcessMaterial() = default;

void ParticleProcessMaterial::set_color_ramp(const Ref<Texture2D> &p_texture) {
	_color_ramp = p_texture;
}

Ref<Texture2D> ParticleProcessMaterial::get_color_ramp() const {
	return _color_ramp;
}

void ParticleProcessMaterial::set_color_initial_ramp(const Ref<Texture2D> &p_texture) {
	_color_initial_ramp = p_texture;
}

Ref<Texture2D> ParticleProcessMaterial::get_color_initial_ramp() const {
	return _color_initial_ramp;
}

// This curve has a member of its own, separate from the per-parameter textures, so
// set_param_texture doesn't reach it. A null Ref clears it.
void ParticleProcessMaterial::set_alpha_curve(const Ref<Texture2D> &p_curve) {
	_alpha_curve = p_curve;
}

Ref<Texture2D> ParticleProcessMaterial::get_alpha_curve() const {
	return _alpha_curve;
}

void ParticleProcessMaterial::set_emission_curve(const Ref<Texture2D> &p_curve) {
	_emission_curve = p_curve;
}

Ref<Texture2D> ParticleProcessMaterial::get_emission_curve() const {
	return _emission_curve;
}

} // namespace godot
