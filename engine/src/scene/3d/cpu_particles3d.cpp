/*
 * Runs the emission clock of a particle emitter and stores its settings; no particle is simulated
 * here. Internal processing calls _update_internal each frame, which warms up a fresh emitter if
 * asked and then passes the frame time to _advance. _emitting says that new particles are due,
 * while _active stays true for one more lifetime after emission stops and its end sends
 * "finished". A _time of exactly 0.0 marks a clock that has not started, and set_emitting, restart
 * and the enter notification rely on it to make the first update at once.
 */
#include <godot_cpp/classes/cpu_particles3d.hpp>
#include <godot_cpp/classes/gradient.hpp>
#include <godot_cpp/classes/mesh.hpp>
#include <godot_cpp/core/class_db.hpp>

#include "core/bind_setget.hpp"

#include <cmath>

namespace godot {

CPUParticles3D::CPUParticles3D() {
	// Both ends of the scale range start at 1, so the default is the unscaled size with no spread.
	_param_min[PARAM_SCALE] = 1.0f;
	_param_max[PARAM_SCALE] = 1.0f;
	set_process_internal(true);
}

// One step of the emission clock, in particle time. The engine wraps the cycle time at each lifetime;
// a one-shot emitter stops emitting after its first cycle. Without particles to follow, the last ones
// are taken to be gone one lifetime after emission stopped, which is when "finished" comes.
void CPUParticles3D::_advance(double p_delta) {
	// Everything below counts scaled time: at a speed scale of 2, a lifetime of 4 passes in 2
	// seconds of frame time. At 0 neither the cycle nor the wait for "finished" moves on.
	p_delta *= _speed_scale;
	_time += p_delta;
	// The test is strict, so a time equal to the lifetime wraps on the next step. With lifetime
	// 1.0, time 0.9 and a step of 0.2, the sum of about 1.1 becomes 0.1 and _cycle goes up by one.
	// A step spanning several lifetimes also adds just one.
	if (_time > _lifetime) {
		_time = std::fmod(_time, _lifetime);
		_cycle++;
		if (_one_shot && _cycle > 0) {
			set_emitting(false);
		}
	}
	// This runs in the same step that ended a one-shot cycle, so that step already counts towards
	// the wait. With lifetime 1.0 and steps of 0.25, the fifth step wraps and stops emission with
	// _inactive_time at 0.25, and "finished" comes on the eighth.
	if (!_emitting && _active) {
		_inactive_time += p_delta;
		if (_inactive_time >= _lifetime) {
			// Cleared before the signal, because a connected handler may switch emission on again
			// and set _active; clearing it afterwards would undo that.
			_active = false;
			emit_signal("finished");
		}
	}
}

void CPUParticles3D::_update_internal() {
	// A hidden emitter keeps its clock where it was: no time passes and no "finished" is sent
	// until it is visible again.
	if (!is_inside_tree() || !is_visible_in_tree()) {
		return;
	}
	// Reached on the update after the emitter has run out. Zeroing the clock makes the next
	// switch-on count as a fresh start, with its immediate update and warm-up, and processing
	// stays off until then.
	if (!_active && !_emitting) {
		set_process_internal(false);
		_time = 0.0;
		_inactive_time = 0.0;
		_cycle = 0;
		return;
	}
	// Warm-up happens only on an unstarted clock. The steps are cut to the fixed frame rate, or to
	// 1/30 s when none is set, and _advance applies the speed scale to them as well.
	if (_time == 0.0 && _pre_process_time > 0.0) {
		const double frame_time = _fixed_fps > 0 ? 1.0 / double(_fixed_fps) : 1.0 / 30.0;
		for (double todo = _pre_process_time; todo >= 0.0; todo -= frame_time) {
			_advance(frame_time);
		}
	}
	_advance(get_process_delta_time());
}

void CPUParticles3D::_notification(int p_what) {
	switch (p_what) {
		case NOTIFICATION_ENTER_TREE: {
			// Like the engine: an emitter switched off before it entered stays idle until switched on.
			set_process_internal(_emitting);
			// The engine makes its first update on entering, so emission starts without a frame's delay.
			if (_emitting && _time == 0.0) {
				// The test on _time keeps an emitter that was taken out mid-cycle and put back
				// from getting an extra step; it carries on from where it stood.
				_update_internal();
			}
		} break;
		case NOTIFICATION_INTERNAL_PROCESS: {
			_update_internal();
		} break;
		default:
			break;
	}
}

void CPUParticles3D::set_emitting(bool p_emitting) {
	// Setting the same value again must not reset the wait or trigger another update. restart has
	// to get round this test.
	if (_emitting == p_emitting) {
		return;
	}
	_emitting = p_emitting;
	// Switching off only lowers the flag: _active and processing stay on so that _advance can
	// count out the last lifetime. Switching on during that wait cancels it, but _time and _cycle
	// run on, since only restart and the idle branch of _update_internal zero them.
	if (_emitting) {
		_active = true;
		_inactive_time = 0.0;
		set_process_internal(true);
		// Outside the tree this update returns at once, and the enter notification makes it
		// instead.
		if (_time == 0.0) {
			_update_internal();
		}
	}
}

void CPUParticles3D::set_amount(int32_t p_amount) {
	// A rejected amount leaves both the old value and the counter alone. An accepted one raises
	// _reset_count even if it equals the old amount, but does not touch the clock.
	ERR_FAIL_COND_MSG(p_amount < 1, "Amount of particles must be greater than 0.");
	_amount = p_amount;
	_reset_count++;
}

void CPUParticles3D::set_lifetime(double p_lifetime) {
	// _advance divides by the lifetime through fmod, and a zero would turn _time into NaN, which
	// no later step could bring back.
	ERR_FAIL_COND_MSG(p_lifetime <= 0, "Particles lifetime must be greater than 0.");
	// The clock is not rescaled. If _time is 3.0 and the lifetime drops from 5.0 to 2.0, a step of
	// 0.5 gives 3.5, which wraps to 1.5 and ends a cycle early.
	_lifetime = p_lifetime;
}

// Starts over whatever the emitter was doing, without sending "finished" for the run it cuts off.
void CPUParticles3D::restart() {
	_time = 0.0;
	_inactive_time = 0.0;
	_cycle = 0;
	// Lowered by hand so that set_emitting(true) below sees a change and does its work on a
	// running emitter too. The clock has to be zero before that call, or the immediate update and
	// the warm-up would be left out.
	_emitting = false;
	_reset_count++;
	_restart_count++;
	set_emitting(true);
}

// PARAM_MAX is the number of parameters, so it is refused like any other index outside the arrays.
// The minimum is not compared with the maximum, so the two can be set in either order.
void CPUParticles3D::set_param_min(Parameter p_param, double p_value) {
	ERR_FAIL_INDEX(int(p_param), int(PARAM_MAX));
	_param_min[p_param] = p_value;
}

double CPUParticles3D::get_param_min(Parameter p_param) const {
	// A bad index reports an error and reads as 0.
	ERR_FAIL_INDEX_V(int(p_param), int(PARAM_MAX), 0.0f);
	return _param_min[p_param];
}

void CPUParticles3D::set_param_max(Parameter p_param, double p_value) {
	ERR_FAIL_INDEX(int(p_param), int(PARAM_MAX));
	_param_max[p_param] = p_value;
}

double CPUParticles3D::get_param_max(Parameter p_param) const {
	ERR_FAIL_INDEX_V(int(p_param), int(PARAM_MAX), 0.0f);
	return _param_max[p_param];
}

void CPUParticles3D::set_particle_flag(ParticleFlags p_flag, bool p_enable) {
	ERR_FAIL_INDEX(int(p_flag), int(PARTICLE_FLAG_MAX));
	_particle_flags[p_flag] = p_enable;
}

bool CPUParticles3D::get_particle_flag(ParticleFlags p_flag) const {
	ERR_FAIL_INDEX_V(int(p_flag), int(PARTICLE_FLAG_MAX), false);
	return _particle_flags[p_flag];
}

void CPUParticles3D::set_emission_shape(EmissionShape p_shape) {
	ERR_FAIL_INDEX(int(p_shape), int(EMISSION_SHAPE_MAX));
	_emission_shape = p_shape;
}

// Registers the two ends of one parameter as properties. The name must be a string literal, since
// it is joined to its suffix at compile time: "damping" gives "damping_min" and "damping_max".
// m_param goes to the shared accessors as their first argument. The expansion brings its own
// semicolons, so the uses below have none.
#define STANDIN_CPU_PARAM(m_name, m_param)                                                                 \
	ADD_PROPERTYI(PropertyInfo(Variant::FLOAT, m_name "_min"), "set_param_min", "get_param_min", m_param); \
	ADD_PROPERTYI(PropertyInfo(Variant::FLOAT, m_name "_max"), "set_param_max", "get_param_max", m_param);

// Properties find their accessors by the name given as a string, so each name must match a bound
// method, and the methods are bound first.
void CPUParticles3D::_bind_methods() {
	STANDIN_BIND_SETGET(set_emitting, is_emitting, "emitting")
	STANDIN_BIND_SETGET(set_amount, get_amount, "amount")
	STANDIN_BIND_SETGET(set_lifetime, get_lifetime, "secs")
	STANDIN_BIND_SETGET(set_one_shot, get_one_shot, "enable")
	STANDIN_BIND_SETGET(set_pre_process_time, get_pre_process_time, "secs")
	STANDIN_BIND_SETGET(set_explosiveness_ratio, get_explosiveness_ratio, "ratio")
	STANDIN_BIND_SETGET(set_randomness_ratio, get_randomness_ratio, "ratio")
	STANDIN_BIND_SETGET(set_visibility_aabb, get_visibility_aabb, "aabb")
	STANDIN_BIND_SETGET(set_lifetime_randomness, get_lifetime_randomness, "random")
	STANDIN_BIND_SETGET(set_use_local_coordinates, get_use_local_coordinates, "enable")
	STANDIN_BIND_SETGET(set_fixed_fps, get_fixed_fps, "fps")
	STANDIN_BIND_SETGET(set_fractional_delta, get_fractional_delta, "enable")
	STANDIN_BIND_SETGET(set_speed_scale, get_speed_scale, "scale")
	STANDIN_BIND_SETGET(set_draw_order, get_draw_order, "order")
	STANDIN_BIND_SETGET(set_mesh, get_mesh, "mesh")
	ClassDB::bind_method(D_METHOD("restart"), &CPUParticles3D::restart);
	STANDIN_BIND_SETGET(set_direction, get_direction, "direction")
	STANDIN_BIND_SETGET(set_spread, get_spread, "degrees")
	STANDIN_BIND_SETGET(set_flatness, get_flatness, "amount")
	ClassDB::bind_method(D_METHOD("set_param_min", "param", "value"), &CPUParticles3D::set_param_min);
	ClassDB::bind_method(D_METHOD("get_param_min", "param"), &CPUParticles3D::get_param_min);
	ClassDB::bind_method(D_METHOD("set_param_max", "param", "value"), &CPUParticles3D::set_param_max);
	ClassDB::bind_method(D_METHOD("get_param_max", "param"), &CPUParticles3D::get_param_max);
	STANDIN_BIND_SETGET(set_color, get_color, "color")
	STANDIN_BIND_SETGET(set_color_ramp, get_color_ramp, "ramp")
	STANDIN_BIND_SETGET(set_color_initial_ramp, get_color_initial_ramp, "ramp")
	ClassDB::bind_method(D_METHOD("set_particle_flag", "particle_flag", "enable"), &CPUParticles3D::set_particle_flag);
	ClassDB::bind_method(D_METHOD("get_particle_flag", "particle_flag"), &CPUParticles3D::get_particle_flag);
	STANDIN_BIND_SETGET(set_emission_shape, get_emission_shape, "shape")
	STANDIN_BIND_SETGET(set_emission_sphere_radius, get_emission_sphere_radius, "radius")
	STANDIN_BIND_SETGET(set_emission_box_extents, get_emission_box_extents, "extents")
	STANDIN_BIND_SETGET(set_emission_points, get_emission_points, "array")
	STANDIN_BIND_SETGET(set_emission_normals, get_emission_normals, "array")
	STANDIN_BIND_SETGET(set_emission_colors, get_emission_colors, "array")
	STANDIN_BIND_SETGET(set_emission_ring_axis, get_emission_ring_axis, "axis")
	STANDIN_BIND_SETGET(set_emission_ring_height, get_emission_ring_height, "height")
	STANDIN_BIND_SETGET(set_emission_ring_radius, get_emission_ring_radius, "radius")
	STANDIN_BIND_SETGET(set_emission_ring_inner_radius, get_emission_ring_inner_radius, "inner_radius")
	STANDIN_BIND_SETGET(set_gravity, get_gravity, "accel_vec")
	STANDIN_BIND_SETGET(set_split_scale, get_split_scale, "split_scale")

	ADD_SIGNAL(MethodInfo("finished"));

	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "emitting"), "set_emitting", "is_emitting");
	// The range only guides the editor. A script can go above the upper end, while the lower one
	// is enforced by set_amount.
	ADD_PROPERTY(PropertyInfo(Variant::INT, "amount", PROPERTY_HINT_RANGE, "1,1000000,1,exp"), "set_amount", "get_amount");
	ADD_GROUP("Time", "");
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "lifetime", PROPERTY_HINT_RANGE, "0.01,600.0,0.01,or_greater,exp,suffix:s"), "set_lifetime", "get_lifetime");
	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "one_shot"), "set_one_shot", "get_one_shot");
	// The property name differs from its accessors; scenes store "preprocess", so that is the name
	// to keep stable.
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "preprocess", PROPERTY_HINT_RANGE, "0.00,600.0,0.01,exp,suffix:s"), "set_pre_process_time", "get_pre_process_time");
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "speed_scale", PROPERTY_HINT_RANGE, "0,64,0.01"), "set_speed_scale", "get_speed_scale");
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "explosiveness", PROPERTY_HINT_RANGE, "0,1,0.01"), "set_explosiveness_ratio", "get_explosiveness_ratio");
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "randomness", PROPERTY_HINT_RANGE, "0,1,0.01"), "set_randomness_ratio", "get_randomness_ratio");
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "lifetime_randomness", PROPERTY_HINT_RANGE, "0,1,0.01"), "set_lifetime_randomness", "get_lifetime_randomness");
	ADD_PROPERTY(PropertyInfo(Variant::INT, "fixed_fps", PROPERTY_HINT_RANGE, "0,1000,1,suffix:FPS"), "set_fixed_fps", "get_fixed_fps");
	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "fract_delta"), "set_fractional_delta", "get_fractional_delta");
	ADD_GROUP("Drawing", "");
	ADD_PROPERTY(PropertyInfo(Variant::AABB, "visibility_aabb"), "set_visibility_aabb", "get_visibility_aabb");
	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "local_coords"), "set_use_local_coordinates", "get_use_local_coordinates");
	// The labels are matched by position, counting from 0, so they must stay in the order of the
	// DRAW_ORDER values.
	ADD_PROPERTY(PropertyInfo(Variant::INT, "draw_order", PROPERTY_HINT_ENUM, "Index,Lifetime,View Depth"), "set_draw_order", "get_draw_order");
	ADD_GROUP("Mesh", "");
	ADD_PROPERTY(PropertyInfo(Variant::OBJECT, "mesh", PROPERTY_HINT_RESOURCE_TYPE, "Mesh"), "set_mesh", "get_mesh");
	// Properties whose names begin with the prefix fall into the group and are shown without it.
	ADD_GROUP("Emission Shape", "emission_");
	ADD_PROPERTY(PropertyInfo(Variant::INT, "emission_shape", PROPERTY_HINT_ENUM, "Point,Sphere,Sphere Surface,Box,Points,Directed Points,Ring"), "set_emission_shape", "get_emission_shape");
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "emission_sphere_radius", PROPERTY_HINT_RANGE, "0.01,128,0.01"), "set_emission_sphere_radius", "get_emission_sphere_radius");
	ADD_PROPERTY(PropertyInfo(Variant::VECTOR3, "emission_box_extents"), "set_emission_box_extents", "get_emission_box_extents");
	ADD_PROPERTY(PropertyInfo(Variant::PACKED_VECTOR3_ARRAY, "emission_points"), "set_emission_points", "get_emission_points");
	ADD_PROPERTY(PropertyInfo(Variant::PACKED_VECTOR3_ARRAY, "emission_normals"), "set_emission_normals", "get_emission_normals");
	ADD_PROPERTY(PropertyInfo(Variant::PACKED_COLOR_ARRAY, "emission_colors"), "set_emission_colors", "get_emission_colors");
	ADD_PROPERTY(PropertyInfo(Variant::VECTOR3, "emission_ring_axis"), "set_emission_ring_axis", "get_emission_ring_axis");
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "emission_ring_height"), "set_emission_ring_height", "get_emission_ring_height");
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "emission_ring_radius"), "set_emission_ring_radius", "get_emission_ring_radius");
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "emission_ring_inner_radius"), "set_emission_ring_inner_radius", "get_emission_ring_inner_radius");
	ADD_GROUP("Particle Flags", "particle_flag_");
	// The three flags share one setter and getter; the index at the end picks the flag.
	ADD_PROPERTYI(PropertyInfo(Variant::BOOL, "particle_flag_align_y"), "set_particle_flag", "get_particle_flag", PARTICLE_FLAG_ALIGN_Y_TO_VELOCITY);
	ADD_PROPERTYI(PropertyInfo(Variant::BOOL, "particle_flag_rotate_y"), "set_particle_flag", "get_particle_flag", PARTICLE_FLAG_ROTATE_Y);
	ADD_PROPERTYI(PropertyInfo(Variant::BOOL, "particle_flag_disable_z"), "set_particle_flag", "get_particle_flag", PARTICLE_FLAG_DISABLE_Z);
	ADD_GROUP("Direction", "");
	ADD_PROPERTY(PropertyInfo(Variant::VECTOR3, "direction"), "set_direction", "get_direction");
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "spread", PROPERTY_HINT_RANGE, "0,180,0.01"), "set_spread", "get_spread");
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "flatness", PROPERTY_HINT_RANGE, "0,1,0.01"), "set_flatness", "get_flatness");
	ADD_GROUP("Gravity", "");
	ADD_PROPERTY(PropertyInfo(Variant::VECTOR3, "gravity"), "set_gravity", "get_gravity");
	ADD_GROUP("Initial Velocity", "initial_");
	STANDIN_CPU_PARAM("initial_velocity", PARAM_INITIAL_LINEAR_VELOCITY)
	ADD_GROUP("Angular Velocity", "angular_");
	STANDIN_CPU_PARAM("angular_velocity", PARAM_ANGULAR_VELOCITY)
	ADD_GROUP("Orbit Velocity", "orbit_");
	STANDIN_CPU_PARAM("orbit_velocity", PARAM_ORBIT_VELOCITY)
	ADD_GROUP("Linear Accel", "linear_");
	STANDIN_CPU_PARAM("linear_accel", PARAM_LINEAR_ACCEL)
	ADD_GROUP("Radial Accel", "radial_");
	STANDIN_CPU_PARAM("radial_accel", PARAM_RADIAL_ACCEL)
	ADD_GROUP("Tangential Accel", "tangential_");
	STANDIN_CPU_PARAM("tangential_accel", PARAM_TANGENTIAL_ACCEL)
	ADD_GROUP("Damping", "");
	STANDIN_CPU_PARAM("damping", PARAM_DAMPING)
	ADD_GROUP("Angle", "");
	STANDIN_CPU_PARAM("angle", PARAM_ANGLE)
	ADD_GROUP("Scale", "");
	// The empty group prefix lets split_scale, which does not begin with "scale", sit in the same
	// group.
	STANDIN_CPU_PARAM("scale_amount", PARAM_SCALE)
	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "split_scale"), "set_split_scale", "get_split_scale");
	ADD_GROUP("Color", "");
	ADD_PROPERTY(PropertyInfo(Variant::COLOR, "color"), "set_color", "get_color");
	ADD_PROPERTY(PropertyInfo(Variant::OBJECT, "color_ramp", PROPERTY_HINT_RESOURCE_TYPE, "Gradient"), "set_color_ramp", "get_color_ramp");
	ADD_PROPERTY(PropertyInfo(Variant::OBJECT, "color_initial_ramp", PROPERTY_HINT_RESOURCE_TYPE, "Gradient"), "set_color_initial_ramp", "get_color_initial_ramp");
	ADD_GROUP("Hue Variation", "hue_");
	STANDIN_CPU_PARAM("hue_variation", PARAM_HUE_VARIATION)
	ADD_GROUP("Animation", "anim_");
	STANDIN_CPU_PARAM("anim_speed", PARAM_ANIM_SPEED)
	STANDIN_CPU_PARAM("anim_offset", PARAM_ANIM_OFFSET)

	BIND_ENUM_CONSTANT(DRAW_ORDER_INDEX);
	BIND_ENUM_CONSTANT(DRAW_ORDER_LIFETIME);
	BIND_ENUM_CONSTANT(DRAW_ORDER_VIEW_DEPTH);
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
	// Bound so that scripts can loop over the parameters; it is a count and not a valid index.
	BIND_ENUM_CONSTANT(PARAM_MAX);
	BIND_ENUM_CONSTANT(PARTICLE_FLAG_ALIGN_Y_TO_VELOCITY);
	BIND_ENUM_CONSTANT(PARTICLE_FLAG_ROTATE_Y);
	BIND_ENUM_CONSTANT(PARTICLE_FLAG_DISABLE_Z);
	BIND_ENUM_CONSTANT(PARTICLE_FLAG_MAX);
	BIND_ENUM_CONSTANT(EMISSION_SHAPE_POINT);
	BIND_ENUM_CONSTANT(EMISSION_SHAPE_SPHERE);
	BIND_ENUM_CONSTANT(EMISSION_SHAPE_SPHERE_SURFACE);
	BIND_ENUM_CONSTANT(EMISSION_SHAPE_BOX);
	BIND_ENUM_CONSTANT(EMISSION_SHAPE_POINTS);
	BIND_ENUM_CONSTANT(EMISSION_SHAPE_DIRECTED_POINTS);
	BIND_ENUM_CONSTANT(EMISSION_SHAPE_RING);
	BIND_ENUM_CONSTANT(EMISSION_SHAPE_MAX);
}

// Defined here, where the gradient and mesh headers are included, because releasing a Ref needs
// the complete type.
CPUParticles3D::~CPUParticles3D() = default;

// The resource is shared, not copied: later edits to the mesh are seen through this reference too.
// An empty Ref clears it.
void CPUParticles3D::set_mesh(const Ref<Mesh> &p_mesh) {
	_mesh = p_mesh;
}

Ref<Mesh> CPUParticles3D::get_mesh() const {
	return _mesh;
}

void CPUParticles3D::set_color_ramp(const Ref<Gradient> &p_ramp) {
	_color_ramp = p_ramp;
}

Ref<Gradient> CPUParticles3D::get_color_ramp() const {
	return _color_ramp;
}

void CPUParticles3D::set_color_initial_ramp(const Ref<Gradient> &p_ramp) {
	_color_initial_ramp = p_ramp;
}

Ref<Gradient> CPUParticles3D::get_color_initial_ramp() const {
	return _color_initial_ramp;
}

} // namespace godot
