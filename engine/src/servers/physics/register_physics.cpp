/*
 * Makes the physics classes known to ClassDB, so that scripts and scenes can find them by name.
 * One function does it all in a single pass, going from base to derived because ClassDB links a
 * class to its parent as it is registered.
 */
#include <godot_cpp/classes/animatable_body3d.hpp>
#include <godot_cpp/classes/box_shape3d.hpp>
#include <godot_cpp/classes/capsule_shape3d.hpp>
#include <godot_cpp/classes/character_body3d.hpp>
#include <godot_cpp/classes/collision_shape3d.hpp>
#include <godot_cpp/classes/concave_polygon_shape3d.hpp>
#include <godot_cpp/classes/cylinder_shape3d.hpp>
#include <godot_cpp/classes/height_map_shape3d.hpp>
#include <godot_cpp/classes/physics_direct_space_state3d.hpp>
#include <godot_cpp/classes/physics_material.hpp>
#include <godot_cpp/classes/physics_ray_query_parameters3d.hpp>
#include <godot_cpp/classes/rigid_body3d.hpp>
#include <godot_cpp/classes/sphere_shape3d.hpp>
#include <godot_cpp/classes/static_body3d.hpp>
#include <godot_cpp/classes/world3d.hpp>
#include <godot_cpp/classes/world_boundary_shape3d.hpp>

#include "core/register_engine_classes.hpp"

namespace standin {

using namespace godot;

void register_physics_classes() {
	ClassDB::register_class<World3D>();
	// Abstract, so it cannot be instantiated by name; a space state is reached through its
	// World3D.
	ClassDB::register_abstract_class<PhysicsDirectSpaceState3D>();
	ClassDB::register_class<PhysicsRayQueryParameters3D>();
	ClassDB::register_class<PhysicsMaterial>();
	// The shapes below derive from this one, so it goes first; being abstract, it only serves as
	// their common type.
	ClassDB::register_abstract_class<Shape3D>();
	ClassDB::register_class<BoxShape3D>();
	ClassDB::register_class<SphereShape3D>();
	ClassDB::register_class<CapsuleShape3D>();
	ClassDB::register_class<CylinderShape3D>();
	ClassDB::register_class<ConcavePolygonShape3D>();
	ClassDB::register_class<HeightMapShape3D>();
	ClassDB::register_class<WorldBoundaryShape3D>();
	// The bodies form a chain: CollisionObject3D, PhysicsBody3D, StaticBody3D, then
	// AnimatableBody3D, which extends StaticBody3D and so must follow it.
	ClassDB::register_class<CollisionObject3D>();
	ClassDB::register_class<PhysicsBody3D>();
	ClassDB::register_class<StaticBody3D>();
	ClassDB::register_class<AnimatableBody3D>();
	ClassDB::register_class<CharacterBody3D>();
	ClassDB::register_class<RigidBody3D>();
	ClassDB::register_class<CollisionShape3D>();
}

} // namespace standin
