/*
 * Holds a shared reference to a MultiMesh, publishes it as a property and takes the node's bounds
 * from it.
 */
#include <godot_cpp/classes/multi_mesh.hpp>
#include <godot_cpp/classes/multi_mesh_instance3d.hpp>
#include <godot_cpp/core/class_db.hpp>

namespace godot {

AABB MultiMeshInstance3D::get_aabb() const {
	// Without a multimesh the bounds are an empty box at the origin.
	return _multimesh.is_valid() ? _multimesh->get_aabb() : AABB();
}

void MultiMeshInstance3D::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_multimesh", "multimesh"), &MultiMeshInstance3D::set_multimesh);
	ClassDB::bind_method(D_METHOD("get_multimesh"), &MultiMeshInstance3D::get_multimesh);
	ADD_PROPERTY(PropertyInfo(Variant::OBJECT, "multimesh"), "set_multimesh", "get_multimesh");
}

MultiMeshInstance3D::MultiMeshInstance3D() = default;

MultiMeshInstance3D::~MultiMeshInstance3D() = default;

// Null is accepted and drops the current multimesh.
void MultiMeshInstance3D::set_multimesh(const Ref<MultiMesh> &p_multimesh) {
	_multimesh = p_multimesh;
}

Ref<MultiMesh> MultiMeshInstance3D::get_multimesh() const {
	return _multimesh;
}

} // namespace godot
