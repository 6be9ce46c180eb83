/*
 * Exposes StaticBody3D and AnimatableBody3D to scripts and the editor through ClassDB, and holds
 * the static body's physics material override. Each _bind_methods registers the accessors first
 * and then ties properties to them by method name. The material setter and getter work on one
 * shared reference, with no other effect here.
 */
#include <godot_cpp/classes/animatable_body3d.hpp>
#include <godot_cpp/classes/physics_material.hpp>
#include <godot_cpp/classes/static_body3d.hpp>

namespace godot {

void StaticBody3D::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_constant_linear_velocity", "vel"), &StaticBody3D::set_constant_linear_velocity);
	ClassDB::bind_method(D_METHOD("get_constant_linear_velocity"), &StaticBody3D::get_constant_linear_velocity);
	ClassDB::bind_method(D_METHOD("set_constant_angular_velocity", "vel"), &StaticBody3D::set_constant_angular_velocity);
	ClassDB::bind_method(D_METHOD("get_constant_angular_velocity"), &StaticBody3D::get_constant_angular_velocity);
	ClassDB::bind_method(D_METHOD("set_physics_material_override", "physics_material_override"), &StaticBody3D::set_physics_material_override);
	ClassDB::bind_method(D_METHOD("get_physics_material_override"), &StaticBody3D::get_physics_material_override);
	// The accessor strings must match names bound above: a property finds its setter and getter by
	// name, so renaming a D_METHOD entry means changing it here too.
	ADD_PROPERTY(PropertyInfo(Variant::VECTOR3, "constant_linear_velocity"), "set_constant_linear_velocity", "get_constant_linear_velocity");
	ADD_PROPERTY(PropertyInfo(Variant::VECTOR3, "constant_angular_velocity"), "set_constant_angular_velocity", "get_constant_angular_velocity");
	ADD_PROPERTY(PropertyInfo(Variant::OBJECT, "physics_material_override"), "set_physics_material_override", "get_physics_material_override");
}

void AnimatableBody3D::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_sync_to_physics", "enable"), &AnimatableBody3D::set_sync_to_physics);
	ClassDB::bind_method(D_METHOD("is_sync_to_physics_enabled"), &AnimatableBody3D::is_sync_to_physics_enabled);
	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "sync_to_physics"), "set_sync_to_physics", "is_sync_to_physics_enabled");
}

StaticBody3D::StaticBody3D() = default;

StaticBody3D::~StaticBody3D() = default;

// Keeps a counted reference, so the material stays alive while assigned, and edits to it are seen
// through this body as well. A null reference clears the override.
void StaticBody3D::set_physics_material_override(const Ref<PhysicsMaterial> &p_material) {
	_physics_material_override = p_material;
}

Ref<PhysicsMaterial> StaticBody3D::get_physics_material_override() const {
	return _physics_material_override;
}

} // namespace godot
