/*
 * Ties a mesh to a list of override materials, one slot for each surface, and decides which
 * material a surface ends up with. set_mesh sizes the list, so it must run before an override can
 * be set, and a change of mesh drops the overrides. It can also build a static collision body from
 * the mesh's triangles and hang it below the node.
 */
#include <godot_cpp/classes/collision_shape3d.hpp>
#include <godot_cpp/classes/concave_polygon_shape3d.hpp>
#include <godot_cpp/classes/material.hpp>
#include <godot_cpp/classes/mesh_instance3d.hpp>
#include <godot_cpp/classes/static_body3d.hpp>

#include "core/output.hpp"

namespace godot {

MeshInstance3D::MeshInstance3D() = default;

MeshInstance3D::~MeshInstance3D() = default;

void MeshInstance3D::set_mesh(const Ref<Mesh> &p_mesh) {
	// Setting the same mesh again must return early, or the overrides would be lost below.
	if (_mesh == p_mesh) {
		return;
	}
	_mesh = p_mesh;
	// Cleared before the resize so that each slot starts null; resizing alone would leave the old
	// mesh's materials in the first slots. A null mesh leaves no slots.
	_surface_overrides.clear();
	if (_mesh.is_valid()) {
		_surface_overrides.resize(size_t(_mesh->get_surface_count()));
	}
}

void MeshInstance3D::set_surface_override_material(int32_t p_surface, const Ref<Material> &p_material) {
	// The limit is the surface count seen by set_mesh, so without a mesh every index is refused.
	ERR_FAIL_INDEX(p_surface, int32_t(_surface_overrides.size()));
	_surface_overrides[size_t(p_surface)] = p_material;
}

Ref<Material> MeshInstance3D::get_surface_override_material(int32_t p_surface) const {
	ERR_FAIL_INDEX_V(p_surface, int32_t(_surface_overrides.size()), Ref<Material>());
	return _surface_overrides[size_t(p_surface)];
}

// The first material found wins: the override for the whole node, then the surface's own override,
// then the mesh's material. A bad index gives null without an error.
Ref<Material> MeshInstance3D::get_active_material(int32_t p_surface) const {
	if (get_material_override().is_valid()) {
		return get_material_override();
	}
	if (p_surface >= 0 && p_surface < int32_t(_surface_overrides.size()) && _surface_overrides[size_t(p_surface)].is_valid()) {
		return _surface_overrides[size_t(p_surface)];
	}
	// Asks the mesh for its count again, as it may have gained surfaces since set_mesh: with one
	// slot and two surfaces, surface 1 is answered here.
	if (_mesh.is_valid() && p_surface >= 0 && p_surface < _mesh->get_surface_count()) {
		return _mesh->surface_get_material(p_surface);
	}
	return Ref<Material>();
}

void MeshInstance3D::create_trimesh_collision() {
	if (_mesh.is_null()) {
		return;
	}
	Ref<ConcavePolygonShape3D> shape = _mesh->create_trimesh_shape();
	if (shape.is_null()) {
		return;
	}
	// Nodes are not reference counted, so they are made only after the checks above; add_child
	// then hands them to the tree.
	StaticBody3D *body = memnew(StaticBody3D);
	body->set_name(String(get_name()) + "_col");
	CollisionShape3D *cs = memnew(CollisionShape3D);
	cs->set_shape(shape);
	body->add_child(cs, true);
	add_child(body, true);
	// An owner must be an ancestor, so this follows add_child. Without an owner the new nodes
	// would not be saved with the scene.
	if (get_owner()) {
		body->set_owner(get_owner());
		cs->set_owner(get_owner());
	}
}

void MeshInstance3D::create_convex_collision(bool, bool) {
	STANDIN_NOT_IMPLEMENTED("MeshInstance3D::create_convex_collision");
}

AABB MeshInstance3D::get_aabb() const {
	return _mesh.is_valid() ? _mesh->get_aabb() : AABB();
}

void MeshInstance3D::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_mesh", "mesh"), &MeshInstance3D::set_mesh);
	ClassDB::bind_method(D_METHOD("get_mesh"), &MeshInstance3D::get_mesh);
	ClassDB::bind_method(D_METHOD("set_skeleton_path", "skeleton_path"), &MeshInstance3D::set_skeleton_path);
	ClassDB::bind_method(D_METHOD("get_skeleton_path"), &MeshInstance3D::get_skeleton_path);
	ClassDB::bind_method(D_METHOD("get_surface_override_material_count"), &MeshInstance3D::get_surface_override_material_count);
	ClassDB::bind_method(D_METHOD("set_surface_override_material", "surface", "material"), &MeshInstance3D::set_surface_override_material);
	ClassDB::bind_method(D_METHOD("get_surface_override_material", "surface"), &MeshInstance3D::get_surface_override_material);
	ClassDB::bind_method(D_METHOD("get_active_material", "surface"), &MeshInstance3D::get_active_material);
	ClassDB::bind_method(D_METHOD("create_trimesh_collision"), &MeshInstance3D::create_trimesh_collision);
	ADD_PROPERTY(PropertyInfo(Variant::OBJECT, "mesh"), "set_mesh", "get_mesh");
	ADD_PROPERTY(PropertyInfo(Variant::NODE_PATH, "skeleton"), "set_skeleton_path", "get_skeleton_path");
}

} // namespace godot
