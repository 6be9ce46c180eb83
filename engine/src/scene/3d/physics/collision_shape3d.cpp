/*
 * Links a Shape3D resource to the collision object that is its direct parent. Changes to the
 * shape, its local transform, the disabled flag or tree membership make that parent rebuild its
 * shapes.
 */
#include <godot_cpp/classes/collision_object3d.hpp>
#include <godot_cpp/classes/collision_shape3d.hpp>
#include <godot_cpp/classes/shape3d.hpp>

#include "servers/physics/bullet_convert.hpp"
#include "servers/physics/physics_space.hpp"

namespace godot {

CollisionShape3D::CollisionShape3D() {
	// Required for NOTIFICATION_LOCAL_TRANSFORM_CHANGED to arrive.
	set_notify_local_transform(true);
}

CollisionShape3D::~CollisionShape3D() {
	if (_shape.is_valid()) {
		_shape->_standin_remove_owner(get_instance_id());
	}
}

void CollisionShape3D::_notify_body() {
	if (_body && _attached) {
		_body->_standin_shapes_changed();
	}
}

void CollisionShape3D::_notification(int p_what) {
	switch (p_what) {
		case NOTIFICATION_ENTER_TREE: {
			// Under any other kind of parent the cast gives null, and later changes notify nobody.
			_body = Object::cast_to<CollisionObject3D>(get_parent());
			_attached = true;
			_notify_body();
		} break;
		case NOTIFICATION_EXIT_TREE: {
			if (_body) {
				// Cleared before the rebuild so the shape already counts as detached; _notify_body
				// would do nothing in this state.
				_attached = false;
				_body->_standin_shapes_changed();
			}
			_attached = false;
			_body = nullptr;
		} break;
		case NOTIFICATION_LOCAL_TRANSFORM_CHANGED: {
			_notify_body();
		} break;
		default:
			break;
	}
}

void CollisionShape3D::set_shape(const Ref<Shape3D> &p_shape) {
	if (p_shape == _shape) {
		return;
	}
	// The old shape stays alive until the body has let go of it.
	const Ref<Shape3D> old = _shape;
	// Owners are registered by instance id, so the old shape must drop this one before the new
	// shape takes it. Either may be null.
	if (old.is_valid()) {
		old->_standin_remove_owner(get_instance_id());
	}
	_shape = p_shape;
	if (_shape.is_valid()) {
		_shape->_standin_add_owner(get_instance_id());
	}
	_notify_body();
}

void CollisionShape3D::set_disabled(bool p_disabled) {
	if (p_disabled == _disabled) {
		return;
	}
	_disabled = p_disabled;
	_notify_body();
}

void CollisionShape3D::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_shape", "shape"), &CollisionShape3D::set_shape);
	ClassDB::bind_method(D_METHOD("get_shape"), &CollisionShape3D::get_shape);
	ClassDB::bind_method(D_METHOD("set_disabled", "enable"), &CollisionShape3D::set_disabled);
	ClassDB::bind_method(D_METHOD("is_disabled"), &CollisionShape3D::is_disabled);
	ADD_PROPERTY(PropertyInfo(Variant::OBJECT, "shape"), "set_shape", "get_shape");
	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "disabled"), "set_disabled", "is_disabled");
}

Ref<Shape3D> CollisionShape3D::get_shape() const {
	return _shape;
}

} // namespace godot
