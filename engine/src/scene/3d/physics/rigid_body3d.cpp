/*
 * Keeps a rigid body's settings and velocities on the node and passes them to its Bullet body
 * while one exists. Setters store the value first, so it can be set before the node enters a
 * world. Impulses and forces go straight to Bullet and wake the body. Results come back through
 * _standin_set_state, which writes the fields directly so they are not sent to Bullet again.
 */
#include <godot_cpp/classes/physics_material.hpp>
#include <godot_cpp/classes/rigid_body3d.hpp>

#include "servers/physics/bullet_convert.hpp"
#include "servers/physics/physics_space.hpp"

namespace godot {

namespace {

// Null both when the node has no physics body and when that body holds no btRigidBody, so callers
// need a single check.
btRigidBody *rigid_of(standin::PhysicsBodyData *p_body) {
	return p_body ? p_body->rigid.get() : nullptr;
}

} // namespace

// Called after the field is written, because the space is handed only the body and no new value.
// Without a body the stored field is all that changes.
void RigidBody3D::_body_params_changed() {
	if (_standin_body) {
		_standin_body->space->update_rigid_params(_standin_body);
	}
}

void RigidBody3D::set_mass(double p_mass) {
	_mass = p_mass;
	_body_params_changed();
}

void RigidBody3D::set_gravity_scale(double p_scale) {
	_gravity_scale = p_scale;
	_body_params_changed();
}

void RigidBody3D::set_can_sleep(bool p_enabled) {
	_can_sleep = p_enabled;
	_body_params_changed();
}

void RigidBody3D::set_freeze_enabled(bool p_freeze) {
	_freeze = p_freeze;
	_body_params_changed();
}

void RigidBody3D::set_lock_rotation_enabled(bool p_lock) {
	_lock_rotation = p_lock;
	_body_params_changed();
}

void RigidBody3D::set_use_continuous_collision_detection(bool p_enable) {
	_continuous_cd = p_enable;
	_body_params_changed();
}

void RigidBody3D::set_linear_velocity(const Vector3 &p_velocity) {
	_linear_velocity = p_velocity;
	if (btRigidBody *rb = rigid_of(_standin_body)) {
		rb->setLinearVelocity(standin::to_bt(p_velocity));
		// Bullet does not integrate a sleeping body, so without the wake-up a new velocity would
		// have no effect until something else touched it.
		rb->activate(true);
	}
}

void RigidBody3D::set_angular_velocity(const Vector3 &p_velocity) {
	_angular_velocity = p_velocity;
	if (btRigidBody *rb = rigid_of(_standin_body)) {
		rb->setAngularVelocity(standin::to_bt(p_velocity));
		rb->activate(true);
	}
}

// With _can_sleep off, a request to sleep wakes the body instead. The next state sync replaces
// _sleeping with what the simulation reports.
void RigidBody3D::set_sleeping(bool p_sleeping) {
	_sleeping = p_sleeping;
	if (btRigidBody *rb = rigid_of(_standin_body)) {
		if (p_sleeping && _can_sleep) {
			rb->setActivationState(ISLAND_SLEEPING);
		} else {
			rb->activate(true);
		}
	}
}

// With a Bullet body, _linear_velocity is not changed here; the new speed arrives with the next
// state sync.
void RigidBody3D::apply_central_impulse(const Vector3 &p_impulse) {
	if (btRigidBody *rb = rigid_of(_standin_body)) {
		rb->applyCentralImpulse(standin::to_bt(p_impulse));
		rb->activate(true);
	} else if (_mass > 0) {
		// Without a Bullet body the velocity change is worked out directly as impulse over mass:
		// an impulse of 10 on mass 2 adds 5. The mass check avoids dividing by zero.
		_linear_velocity += p_impulse / _mass;
	}
}

// p_position is an offset from the centre of mass, so an offset impulse also adds spin.
void RigidBody3D::apply_impulse(const Vector3 &p_impulse, const Vector3 &p_position) {
	if (btRigidBody *rb = rigid_of(_standin_body)) {
		rb->applyImpulse(standin::to_bt(p_impulse), standin::to_bt(p_position));
		rb->activate(true);
	} else {
		// The offset is ignored here, so only the linear part of the impulse takes effect.
		apply_central_impulse(p_impulse);
	}
}

// Has no fallback: without a Bullet body the impulse is dropped and _angular_velocity stays as it
// was.
void RigidBody3D::apply_torque_impulse(const Vector3 &p_impulse) {
	if (btRigidBody *rb = rigid_of(_standin_body)) {
		rb->applyTorqueImpulse(standin::to_bt(p_impulse));
		rb->activate(true);
	}
}

// Bullet sums forces until a simulation step uses them, so a lasting push has to be applied again
// for every step. Without a Bullet body the force is lost, not stored.
void RigidBody3D::apply_central_force(const Vector3 &p_force) {
	if (btRigidBody *rb = rigid_of(_standin_body)) {
		rb->applyCentralForce(standin::to_bt(p_force));
		rb->activate(true);
	}
}

// Takes over the simulation's result. The flag is raised only around set_global_transform, whose
// change notification would otherwise make CollisionObject3D push the same transform back into the
// space.
void RigidBody3D::_standin_set_state(const Transform3D &p_transform, const Vector3 &p_linear, const Vector3 &p_angular, bool p_sleeping) {
	_in_state_sync = true;
	set_global_transform(p_transform);
	_in_state_sync = false;
	// Assigned directly because the public setters would write the values back to Bullet and wake
	// a body that has just fallen asleep.
	_linear_velocity = p_linear;
	_angular_velocity = p_angular;
	_sleeping = p_sleeping;
}

void RigidBody3D::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_mass", "mass"), &RigidBody3D::set_mass);
	ClassDB::bind_method(D_METHOD("get_mass"), &RigidBody3D::get_mass);
	ClassDB::bind_method(D_METHOD("set_gravity_scale", "gravity_scale"), &RigidBody3D::set_gravity_scale);
	ClassDB::bind_method(D_METHOD("get_gravity_scale"), &RigidBody3D::get_gravity_scale);
	ClassDB::bind_method(D_METHOD("set_linear_damp", "linear_damp"), &RigidBody3D::set_linear_damp);
	ClassDB::bind_method(D_METHOD("get_linear_damp"), &RigidBody3D::get_linear_damp);
	ClassDB::bind_method(D_METHOD("set_angular_damp", "angular_damp"), &RigidBody3D::set_angular_damp);
	ClassDB::bind_method(D_METHOD("get_angular_damp"), &RigidBody3D::get_angular_damp);
	ClassDB::bind_method(D_METHOD("set_linear_damp_mode", "linear_damp_mode"), &RigidBody3D::set_linear_damp_mode);
	ClassDB::bind_method(D_METHOD("get_linear_damp_mode"), &RigidBody3D::get_linear_damp_mode);
	ClassDB::bind_method(D_METHOD("set_angular_damp_mode", "angular_damp_mode"), &RigidBody3D::set_angular_damp_mode);
	ClassDB::bind_method(D_METHOD("get_angular_damp_mode"), &RigidBody3D::get_angular_damp_mode);
	ClassDB::bind_method(D_METHOD("set_linear_velocity", "linear_velocity"), &RigidBody3D::set_linear_velocity);
	ClassDB::bind_method(D_METHOD("get_linear_velocity"), &RigidBody3D::get_linear_velocity);
	ClassDB::bind_method(D_METHOD("set_angular_velocity", "angular_velocity"), &RigidBody3D::set_angular_velocity);
	ClassDB::bind_method(D_METHOD("get_angular_velocity"), &RigidBody3D::get_angular_velocity);
	ClassDB::bind_method(D_METHOD("set_can_sleep", "able_to_sleep"), &RigidBody3D::set_can_sleep);
	ClassDB::bind_method(D_METHOD("is_able_to_sleep"), &RigidBody3D::is_able_to_sleep);
	ClassDB::bind_method(D_METHOD("set_sleeping", "sleeping"), &RigidBody3D::set_sleeping);
	ClassDB::bind_method(D_METHOD("is_sleeping"), &RigidBody3D::is_sleeping);
	ClassDB::bind_method(D_METHOD("set_freeze_enabled", "freeze_mode"), &RigidBody3D::set_freeze_enabled);
	ClassDB::bind_method(D_METHOD("is_freeze_enabled"), &RigidBody3D::is_freeze_enabled);
	ClassDB::bind_method(D_METHOD("set_lock_rotation_enabled", "lock_rotation"), &RigidBody3D::set_lock_rotation_enabled);
	ClassDB::bind_method(D_METHOD("is_lock_rotation_enabled"), &RigidBody3D::is_lock_rotation_enabled);
	ClassDB::bind_method(D_METHOD("set_contact_monitor", "enabled"), &RigidBody3D::set_contact_monitor);
	ClassDB::bind_method(D_METHOD("is_contact_monitor_enabled"), &RigidBody3D::is_contact_monitor_enabled);
	ClassDB::bind_method(D_METHOD("set_max_contacts_reported", "amount"), &RigidBody3D::set_max_contacts_reported);
	ClassDB::bind_method(D_METHOD("get_max_contacts_reported"), &RigidBody3D::get_max_contacts_reported);
	ClassDB::bind_method(D_METHOD("set_use_continuous_collision_detection", "enable"), &RigidBody3D::set_use_continuous_collision_detection);
	ClassDB::bind_method(D_METHOD("is_using_continuous_collision_detection"), &RigidBody3D::is_using_continuous_collision_detection);
	ClassDB::bind_method(D_METHOD("set_physics_material_override", "physics_material_override"), &RigidBody3D::set_physics_material_override);
	ClassDB::bind_method(D_METHOD("get_physics_material_override"), &RigidBody3D::get_physics_material_override);
	ClassDB::bind_method(D_METHOD("apply_central_impulse", "impulse"), &RigidBody3D::apply_central_impulse);
	// The default offset of zero applies the impulse at the centre of mass, which gives the same
	// result as apply_central_impulse.
	ClassDB::bind_method(D_METHOD("apply_impulse", "impulse", "position"), &RigidBody3D::apply_impulse, DEFVAL(Vector3()));
	ClassDB::bind_method(D_METHOD("apply_torque_impulse", "impulse"), &RigidBody3D::apply_torque_impulse);
	ClassDB::bind_method(D_METHOD("apply_central_force", "force"), &RigidBody3D::apply_central_force);
	// Property writes, including those made while a scene loads, go through the bound setters.
	// Before the node has a physics body they only fill the fields.
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "mass"), "set_mass", "get_mass");
	ADD_PROPERTY(PropertyInfo(Variant::OBJECT, "physics_material_override"), "set_physics_material_override", "get_physics_material_override");
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "gravity_scale"), "set_gravity_scale", "get_gravity_scale");
	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "can_sleep"), "set_can_sleep", "is_able_to_sleep");
	// Because the setter checks _can_sleep, the value of can_sleep at the time of the write
	// decides whether the Bullet body is put to sleep or woken.
	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "sleeping"), "set_sleeping", "is_sleeping");
	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "lock_rotation"), "set_lock_rotation_enabled", "is_lock_rotation_enabled");
	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "freeze"), "set_freeze_enabled", "is_freeze_enabled");
	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "continuous_cd"), "set_use_continuous_collision_detection", "is_using_continuous_collision_detection");
	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "contact_monitor"), "set_contact_monitor", "is_contact_monitor_enabled");
	ADD_PROPERTY(PropertyInfo(Variant::INT, "max_contacts_reported"), "set_max_contacts_reported", "get_max_contacts_reported");
	ADD_PROPERTY(PropertyInfo(Variant::INT, "linear_damp_mode"), "set_linear_damp_mode", "get_linear_damp_mode");
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "linear_damp"), "set_linear_damp", "get_linear_damp");
	ADD_PROPERTY(PropertyInfo(Variant::INT, "angular_damp_mode"), "set_angular_damp_mode", "get_angular_damp_mode");
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "angular_damp"), "set_angular_damp", "get_angular_damp");
	ADD_PROPERTY(PropertyInfo(Variant::VECTOR3, "linear_velocity"), "set_linear_velocity", "get_linear_velocity");
	ADD_PROPERTY(PropertyInfo(Variant::VECTOR3, "angular_velocity"), "set_angular_velocity", "get_angular_velocity");
}

RigidBody3D::RigidBody3D() = default;

// Defined here, where PhysicsMaterial is a complete type, as releasing a Ref to it requires. The
// base class destructor then removes any physics body that is left.
RigidBody3D::~RigidBody3D() = default;

void RigidBody3D::set_physics_material_override(const Ref<PhysicsMaterial> &p_material) {
	// Holding a Ref keeps the material alive for as long as this body uses it; assigning a null
	// Ref clears the override.
	_physics_material_override = p_material;
}

Ref<PhysicsMaterial> RigidBody3D::get_physics_material_override() const {
	return _physics_material_override;
}

} // namespace godot
