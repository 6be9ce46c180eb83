#include "toon_helpers.h"

#include <godot_cpp/classes/box_mesh.hpp>
#include <godot_cpp/classes/resource.hpp>
#include <godot_cpp/classes/resource_loader.hpp>
#include <godot_cpp/classes/sphere_mesh.hpp>
#include <godot_cpp/core/memory.hpp>
#include <godot_cpp/variant/basis.hpp>
#include <godot_cpp/variant/transform3d.hpp>

namespace godot {

Ref<Shader> load_toon_shader() {
	ResourceLoader *loader = ResourceLoader::get_singleton();
	// Asking first keeps a missing file quiet: load would print the loader's error line.
	if (loader == nullptr || !loader->exists("res://assets/toon.gdshader", "")) {
		return Ref<Shader>();
	}
	Ref<Resource> resource = loader->load("res://assets/toon.gdshader", "", ResourceLoader::CACHE_MODE_REUSE);
	return Ref<Shader>(Object::cast_to<Shader>(resource.ptr()));
}

Ref<ShaderMaterial> make_toon_material(const Ref<Shader> &p_shader, const Color &p_color, float p_rim) {
	Ref<ShaderMaterial> material;
	material.instantiate();
	if (p_shader.is_valid()) {
		material->set_shader(p_shader);
	}
	// Set even without a shader, so a piece built before the shader exists still has its look stored.
	material->set_shader_parameter("albedo", p_color);
	material->set_shader_parameter("rim", p_rim);
	material->set_shader_parameter("roughness_value", TOON_ROUGHNESS);
	return material;
}

MeshInstance3D *add_toon_box(Node *p_parent, const Ref<Shader> &p_shader, const Vector3 &p_size, const Vector3 &p_position, const Color &p_color, const Vector3 &p_rotation) {
	Ref<BoxMesh> mesh;
	mesh.instantiate();
	mesh->set_size(p_size);
	mesh->set_material(make_toon_material(p_shader, p_color, TOON_MESH_RIM));

	MeshInstance3D *instance = memnew(MeshInstance3D);
	instance->set_mesh(mesh);
	// Basis::from_euler defaults to YXZ, the order 3D nodes use for their rotation.
	instance->set_transform(Transform3D(Basis::from_euler(p_rotation), p_position));
	p_parent->add_child(instance);
	return instance;
}

MeshInstance3D *add_toon_sphere(Node *p_parent, const Ref<Shader> &p_shader, const Vector3 &p_position, const Color &p_color, float p_radius) {
	Ref<SphereMesh> mesh;
	mesh.instantiate();
	mesh->set_radius(p_radius);
	mesh->set_height(2.0f * p_radius);
	mesh->set_radial_segments(16);
	mesh->set_rings(8);
	mesh->set_material(make_toon_material(p_shader, p_color, TOON_MESH_RIM));

	MeshInstance3D *instance = memnew(MeshInstance3D);
	instance->set_mesh(mesh);
	instance->set_position(p_position);
	p_parent->add_child(instance);
	return instance;
}

} // namespace godot
