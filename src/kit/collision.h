#pragma once

// The static bodies and collision shapes the game's buildings and furniture stand in the world with.

#include <godot_cpp/classes/box_shape3d.hpp>
#include <godot_cpp/classes/collision_shape3d.hpp>
#include <godot_cpp/classes/cylinder_shape3d.hpp>
#include <godot_cpp/classes/node.hpp>
#include <godot_cpp/classes/ref.hpp>
#include <godot_cpp/classes/shape3d.hpp>
#include <godot_cpp/classes/sphere_shape3d.hpp>
#include <godot_cpp/classes/static_body3d.hpp>
#include <godot_cpp/variant/transform3d.hpp>
#include <godot_cpp/variant/vector3.hpp>

namespace godot {

// A named static body under p_parent at p_position.
StaticBody3D *add_static_body(Node *p_parent, const String &p_name, const Vector3 &p_position = Vector3());
// A named collision shape under p_body, placed by p_position and the Euler angles p_rotation (order YXZ).
CollisionShape3D *add_collision_shape(Node *p_body, const char *p_name, const Ref<Shape3D> &p_shape, const Vector3 &p_position, const Vector3 &p_rotation = Vector3());
// A box shape of full extent p_size in a collision shape "Collision" under p_body at p_position.
CollisionShape3D *add_box_collision(Node *p_body, const Vector3 &p_size, const Vector3 &p_position);

// A collision box of full extent p_size.
Ref<BoxShape3D> box_shape(const Vector3 &p_size);
// An upright collision cylinder.
Ref<CylinderShape3D> cylinder_shape(float p_radius, float p_height);
// A collision ball.
Ref<SphereShape3D> sphere_shape(float p_radius);
// An unnamed static body at p_transform holding the one unnamed shape p_shape, added to p_parent whole.
StaticBody3D *add_static_body(Node *p_parent, const Transform3D &p_transform, const Ref<Shape3D> &p_shape);

} // namespace godot
