/*
 * Ties a scene node to its body in the world's physics space. The body is created on entering a
 * world and removed on leaving it, and _standin_body is null in between, so each use checks it
 * first. Transform changes flow from the node to the space, except while a rigid body is receiving
 * its state from the simulation. Collision shapes report their changes through
 * _standin_shapes_changed.
 */
#include <godot_cpp/classes/collision_object3d.hpp>
#include <godot_cpp/classes/collision_shape3d.hpp>
#include <godot_cpp/classes/world3d.hpp>

#include "servers/physics/bullet_convert.hpp"
#include "servers/physics/physics_space.hpp"

#include <atomic>

namespace godot {

namespace {

// Starts at 1 because an id of 0 marks an invalid RID; being atomic, it gives unique ids even when
// nodes are constructed on several threads.
std::atomic<uint64_t> next_body_rid{ 1 };

} // namespace

CollisionObject3D::CollisionObject3D()
		: _rid(RID::from_uint64(next_body_rid.fetch_add(1))) {
	// Without this the engine sends no NOTIFICATION_TRANSFORM_CHANGED, and the physics body would
	// not follow the node.
	set_notify_transform(true);
}

// Covers a node destroyed while it still has a body. The space must still exist at this point,
// since it does the removal.
CollisionObject3D::~CollisionObject3D() {
	if (_standin_body) {
		_standin_body->space->remove_body(_standin_body);
		_standin_body = nullptr;
	}
}

void CollisionObject3D::_notification(int p_what) {
	switch (p_what) {
		case NOTIFICATION_ENTER_WORLD: {
			Ref<World3D> world = get_world_3d();
			// The null check keeps a repeated notification from adding a second body for the same
			// node.
			if (world.is_valid() && !_standin_body) {
				_standin_body = world->_standin_space()->add_body(this, standin::BodyKind(_standin_body_kind()));
			}
		} break;
		case NOTIFICATION_EXIT_WORLD: {
			if (_standin_body) {
				_standin_body->space->remove_body(_standin_body);
				_standin_body = nullptr;
			}
		} break;
		case NOTIFICATION_TRANSFORM_CHANGED: {
			if (!_standin_body) {
				break;
			}
			// During a state sync the new transform came from the simulation itself, so sending it
			// back would be redundant and could disturb the moving body.
			const RigidBody3D *rigid = Object::cast_to<RigidBody3D>(this);
			if (rigid && rigid->_standin_in_state_sync()) {
				break;
			}
			_standin_body->space->update_transform(_standin_body);
		} break;
		default:
			break;
	}
}

void CollisionObject3D::_standin_shapes_changed() {
	if (_standin_body) {
		_standin_body->space->rebuild_shapes(_standin_body);
	}
}

void CollisionObject3D::set_collision_layer_value(int32_t p_layer_number, bool p_value) {
	// Layer numbers start at 1, so layer 1 is bit 0 and layer 32 is bit 31; beyond that the shift
	// would be undefined.
	ERR_FAIL_COND_MSG(p_layer_number < 1 || p_layer_number > 32, "Collision layer number must be between 1 and 32 inclusive.");
	uint32_t bit = 1u << (p_layer_number - 1);
	// Only the chosen bit changes: with layers at 1, enabling layer 3 (bit value 4) gives 5, and
	// disabling it returns to 1.
	_collision_layer = p_value ? (_collision_layer | bit) : (_collision_layer & ~bit);
}

bool CollisionObject3D::get_collision_layer_value(int32_t p_layer_number) const {
	ERR_FAIL_COND_V_MSG(p_layer_number < 1 || p_layer_number > 32, false, "Collision layer number must be between 1 and 32 inclusive.");
	return (_collision_layer & (1u << (p_layer_number - 1))) != 0;
}

void CollisionObject3D::set_collision_mask_value(int32_t p_layer_number, bool p_value) {
	ERR_FAIL_COND_MSG(p_layer_number < 1 || p_layer_number > 32, "Collision layer number must be between 1 and 32 inclusive.");
	uint32_t bit = 1u << (p_layer_number - 1);
	_collision_mask = p_value ? (_collision_mask | bit) : (_collision_mask & ~bit);
}

bool CollisionObject3D::get_collision_mask_value(int32_t p_layer_number) const {
	// An invalid number reports an error and reads as false.
	ERR_FAIL_COND_V_MSG(p_layer_number < 1 || p_layer_number > 32, false, "Collision layer number must be between 1 and 32 inclusive.");
	return (_collision_mask & (1u << (p_layer_number - 1))) != 0;
}

void CollisionObject3D::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_collision_layer", "layer"), &CollisionObject3D::set_collision_layer);
	ClassDB::bind_method(D_METHOD("get_collision_layer"), &CollisionObject3D::get_collision_layer);
	ClassDB::bind_method(D_METHOD("set_collision_mask", "mask"), &CollisionObject3D::set_collision_mask);
	ClassDB::bind_method(D_METHOD("get_collision_mask"), &CollisionObject3D::get_collision_mask);
	ClassDB::bind_method(D_METHOD("set_collision_layer_value", "layer_number", "value"), &CollisionObject3D::set_collision_layer_value);
	ClassDB::bind_method(D_METHOD("get_collision_layer_value", "layer_number"), &CollisionObject3D::get_collision_layer_value);
	ClassDB::bind_method(D_METHOD("set_collision_mask_value", "layer_number", "value"), &CollisionObject3D::set_collision_mask_value);
	ClassDB::bind_method(D_METHOD("get_collision_mask_value", "layer_number"), &CollisionObject3D::get_collision_mask_value);
	ClassDB::bind_method(D_METHOD("set_collision_priority", "priority"), &CollisionObject3D::set_collision_priority);
	ClassDB::bind_method(D_METHOD("get_collision_priority"), &CollisionObject3D::get_collision_priority);
	ClassDB::bind_method(D_METHOD("get_rid"), &CollisionObject3D::get_rid);
	ADD_PROPERTY(PropertyInfo(Variant::INT, "collision_layer"), "set_collision_layer", "get_collision_layer");
	ADD_PROPERTY(PropertyInfo(Variant::INT, "collision_mask"), "set_collision_mask", "get_collision_mask");
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "collision_priority"), "set_collision_priority", "get_collision_priority");
}

} // namespace godot
