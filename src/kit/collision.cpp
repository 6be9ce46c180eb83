/*
 * Builds static bodies and the shapes that give them their extent, each node configured before it
 * is added to its parent, which then owns it. A body can be made in two steps, the named
 * add_static_body followed by one or more add_collision_shape calls, or in one step by the
 * overload that takes a shape.
 */
#include "kit/collision.h"

#include <godot_cpp/core/memory.hpp>
#include <godot_cpp/variant/basis.hpp>

namespace godot {

// This body has no shape yet and collides with nothing until one is added below it.
StaticBody3D *add_static_body(Node *p_parent, const String &p_name, const Vector3 &p_position) {
	StaticBody3D *body = memnew(StaticBody3D);
	body->set_name(p_name);
	body->set_position(p_position);
	p_parent->add_child(body);
	return body;
}

CollisionShape3D *add_collision_shape(Node *p_body, const char *p_name, const Ref<Shape3D> &p_shape, const Vector3 &p_position, const Vector3 &p_rotation) {
	CollisionShape3D *collision = memnew(CollisionShape3D);
	collision->set_name(p_name);
	collision->set_shape(p_shape);
	collision->set_transform(Transform3D(Basis::from_euler(p_rotation), p_position));
	p_body->add_child(collision);
	return collision;
}

CollisionShape3D *add_box_collision(Node *p_body, const Vector3 &p_size, const Vector3 &p_position) {
	return add_collision_shape(p_body, "Collision", box_shape(p_size), p_position);
}

// Each call makes a new shape resource, so resizing one box leaves the others unchanged.
Ref<BoxShape3D> box_shape(const Vector3 &p_size) {
	Ref<BoxShape3D> shape;
	shape.instantiate();
	shape->set_size(p_size);
	return shape;
}

Ref<CylinderShape3D> cylinder_shape(float p_radius, float p_height) {
	Ref<CylinderShape3D> shape;
	shape.instantiate();
	shape->set_radius(p_radius);
	shape->set_height(p_height);
	return shape;
}

Ref<SphereShape3D> sphere_shape(float p_radius) {
	Ref<SphereShape3D> shape;
	shape.instantiate();
	shape->set_radius(p_radius);
	return shape;
}

StaticBody3D *add_static_body(Node *p_parent, const Transform3D &p_transform, const Ref<Shape3D> &p_shape) {
	StaticBody3D *body = memnew(StaticBody3D);
	body->set_transform(p_transform);
	CollisionShape3D *shape_node = memnew(CollisionShape3D);
	shape_node->set_shape(p_shape);
	// The shape joins the body first, so the body is already complete when it enters the tree.
	body->add_child(shape_node);
	p_parent->add_child(body);
	return body;
}

} // namespace godot
