/*
 * Builds the visible pieces of the scene: meshes, materials, multimeshes, particle emitters and
 * the nodes that show them. The add functions configure a new node, hand it to the parent, which
 * owns it from then on, and return it for further changes; the make functions return resources
 * that the caller may share. Materials are put on the mesh resource and not on the instance, so
 * whoever shares a mesh shares its material too.
 */
#include "kit/mesh.h"

#include <godot_cpp/classes/box_mesh.hpp>
#include <godot_cpp/classes/cpu_particles3d.hpp>
#include <godot_cpp/classes/gradient.hpp>
#include <godot_cpp/classes/multi_mesh_instance3d.hpp>
#include <godot_cpp/classes/resource.hpp>
#include <godot_cpp/classes/resource_loader.hpp>
#include <godot_cpp/classes/sphere_mesh.hpp>
#include <godot_cpp/classes/surface_tool.hpp>
#include <godot_cpp/core/memory.hpp>
#include <godot_cpp/variant/basis.hpp>
#include <godot_cpp/variant/transform3d.hpp>

#include <cmath>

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

// Each call makes a new material, so recolouring one piece later leaves the others as they are.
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

// The box gets a mesh and material of its own, so either can be changed without touching another
// box.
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
	// The height is set apart from the radius and must be twice it, or the ball would be squashed
	// or stretched.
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

Ref<SphereMesh> make_sphere_mesh(float p_radius, float p_height, int p_radial_segments, int p_rings) {
	Ref<SphereMesh> mesh;
	mesh.instantiate();
	mesh->set_radius(p_radius);
	mesh->set_height(p_height);
	mesh->set_radial_segments(p_radial_segments);
	mesh->set_rings(p_rings);
	return mesh;
}

Ref<CylinderMesh> make_cylinder_mesh(float p_top_radius, float p_bottom_radius, float p_height, int p_radial_segments, int p_rings) {
	Ref<CylinderMesh> mesh;
	mesh.instantiate();
	mesh->set_top_radius(p_top_radius);
	mesh->set_bottom_radius(p_bottom_radius);
	mesh->set_height(p_height);
	mesh->set_radial_segments(p_radial_segments);
	mesh->set_rings(p_rings);
	return mesh;
}

Ref<BoxMesh> make_box_mesh(const Vector3 &p_size) {
	Ref<BoxMesh> mesh;
	mesh.instantiate();
	mesh->set_size(p_size);
	return mesh;
}

// The tube fills the space between the two radii: inner 0.4 and outer 0.5 give a tube 0.1 thick
// around a ring of radius 0.45.
Ref<TorusMesh> make_torus_mesh(float p_inner_radius, float p_outer_radius, int p_rings, int p_ring_segments) {
	Ref<TorusMesh> mesh;
	mesh.instantiate();
	mesh->set_inner_radius(p_inner_radius);
	mesh->set_outer_radius(p_outer_radius);
	mesh->set_rings(p_rings);
	mesh->set_ring_segments(p_ring_segments);
	return mesh;
}

// Turns a mesh that stands along Y so that it runs from p_from to p_to. The basis carries no
// length, so the mesh needs the distance as its height, and the origin is left to the caller. The
// points must differ, since equal ones give a zero basis.
Basis segment_basis(const Vector3 &p_from, const Vector3 &p_to) {
	const Vector3 y = (p_to - p_from).normalized();
	// The reference must not be parallel to y, or the cross product vanishes. Within about 26
	// degrees of the Z axis, X takes over.
	const Vector3 reference = std::fabs(y.z) > 0.9f ? Vector3(1, 0, 0) : Vector3(0, 0, 1);
	const Vector3 x = reference.cross(y).normalized();
	// x cross y keeps the basis right-handed, a pure rotation without mirroring. For a segment
	// straight up, x is (-1, 0, 0) and z is (0, 0, -1).
	const Vector3 z = x.cross(y).normalized();
	return Basis(x, y, z);
}

MeshInstance3D *add_toon_mesh(Node *p_parent, const Ref<PrimitiveMesh> &p_mesh, const Ref<Shader> &p_shader, const Color &p_color, const Vector3 &p_position, const Vector3 &p_rotation, const Vector3 &p_scale, float p_rim) {
	// This writes to the mesh passed in, so a mesh used for several calls shows the last call's
	// colour on all its instances. Pieces of different colours need meshes of their own.
	p_mesh->set_material(make_toon_material(p_shader, p_color, p_rim));
	MeshInstance3D *instance = memnew(MeshInstance3D);
	instance->set_mesh(p_mesh);
	instance->set_transform(posed_transform(p_rotation, p_scale, p_position));
	p_parent->add_child(instance);
	return instance;
}

Transform3D posed_transform(const Vector3 &p_rotation, const Vector3 &p_scale, const Vector3 &p_origin) {
	// The scale acts first, along the mesh's own axes, then the rotation. With scale (2, 1, 1) and
	// a quarter turn about Y, the point (1, 0, 0) goes to (2, 0, 0) and then to (0, 0, -2).
	return Transform3D(Basis::from_euler(p_rotation) * Basis::from_scale(p_scale), p_origin);
}

Ref<MultiMesh> make_transform_multimesh(const Ref<Mesh> &p_mesh, int32_t p_count) {
	Ref<MultiMesh> multimesh;
	multimesh.instantiate();
	// The format must come before the instance count, because the engine refuses to change it once
	// there are instances. The caller then sets each instance's transform.
	multimesh->set_transform_format(MultiMesh::TRANSFORM_3D);
	multimesh->set_mesh(p_mesh);
	multimesh->set_instance_count(p_count);
	return multimesh;
}

// An empty node to turn things about: children placed relative to it swing around p_position when
// it rotates.
Node3D *add_pivot(Node *p_parent, const String &p_name, const Vector3 &p_position) {
	Node3D *pivot = memnew(Node3D);
	pivot->set_name(p_name);
	pivot->set_position(p_position);
	p_parent->add_child(pivot);
	return pivot;
}

MultiMeshInstance3D *add_multimesh_node(Node *p_parent, const char *p_name, const Ref<MultiMesh> &p_multimesh) {
	MultiMeshInstance3D *node = memnew(MultiMeshInstance3D);
	node->set_name(p_name);
	node->set_multimesh(p_multimesh);
	p_parent->add_child(node);
	return node;
}

// The alpha of p_albedo sets how much shows through, since alpha transparency is switched on.
Ref<StandardMaterial3D> make_glass_material(const Color &p_albedo, float p_roughness) {
	Ref<StandardMaterial3D> material;
	material.instantiate();
	material->set_transparency(BaseMaterial3D::TRANSPARENCY_ALPHA);
	material->set_albedo(p_albedo);
	material->set_roughness(p_roughness);
	return material;
}

// Without shading or fog the colour appears as given in any light and at any distance, so its
// alpha alone controls the fade.
Ref<StandardMaterial3D> make_fade_material(const Color &p_albedo) {
	Ref<StandardMaterial3D> material;
	material.instantiate();
	material->set_shading_mode(BaseMaterial3D::SHADING_MODE_UNSHADED);
	material->set_transparency(BaseMaterial3D::TRANSPARENCY_ALPHA);
	material->set_albedo(p_albedo);
	material->set_flag(BaseMaterial3D::FLAG_DISABLE_FOG, true);
	return material;
}

MeshInstance3D *add_material_mesh(Node *p_parent, const Ref<PrimitiveMesh> &p_mesh, const Ref<Material> &p_material, const Vector3 &p_position, const Vector3 &p_rotation) {
	// As in add_toon_mesh, the material goes on the shared mesh resource and replaces the one it
	// had.
	p_mesh->set_material(p_material);
	MeshInstance3D *instance = memnew(MeshInstance3D);
	instance->set_mesh(p_mesh);
	instance->set_position(p_position);
	instance->set_rotation(p_rotation);
	p_parent->add_child(instance);
	return instance;
}

// Bakes each part's transform into its vertices and gathers them in one surface, so the result can
// be drawn with a single material.
Ref<ArrayMesh> merge_mesh_parts(const std::vector<MeshPart> &p_parts) {
	Ref<SurfaceTool> tool;
	tool.instantiate();
	tool->begin(Mesh::PRIMITIVE_TRIANGLES);
	for (const MeshPart &part : p_parts) {
		if (part.mesh.is_valid()) {
			// Surface 0 alone is taken, so a part with further surfaces loses them; a part without
			// a mesh is skipped.
			tool->append_from(part.mesh, 0, part.transform);
		}
	}
	return tool->commit();
}

CPUParticles3D *add_particles(Node *p_parent, const char *p_name, const Ref<Mesh> &p_mesh, int p_amount, double p_lifetime, const Vector3 &p_position, bool p_emitting) {
	CPUParticles3D *emitter = memnew(CPUParticles3D);
	emitter->set_name(p_name);
	emitter->set_amount(p_amount);
	emitter->set_lifetime(p_lifetime);
	emitter->set_mesh(p_mesh);
	emitter->set_position(p_position);
	// A new emitter emits by default, so a quiet one has to be told before it enters the tree.
	emitter->set_emitting(p_emitting);
	p_parent->add_child(emitter);
	return emitter;
}

CPUParticles3D *add_sphere_emitter(Node *p_parent, const SphereEmitter &p_settings, const Ref<Mesh> &p_mesh) {
	// The node is already under its parent when the remaining settings are applied, but all of
	// them are in place before this call returns.
	CPUParticles3D *emitter = add_particles(p_parent, p_settings.name, p_mesh, p_settings.amount, p_settings.lifetime, p_settings.position, p_settings.emitting);
	emitter->set_direction(Vector3(0, 1, 0));
	// The spread is an angle in degrees around the upward direction: 0 sends particles straight
	// up, 180 sends them every way.
	emitter->set_spread(p_settings.spread);
	emitter->set_gravity(p_settings.gravity);
	emitter->set_param_min(CPUParticles3D::PARAM_INITIAL_LINEAR_VELOCITY, p_settings.velocity_min);
	emitter->set_param_max(CPUParticles3D::PARAM_INITIAL_LINEAR_VELOCITY, p_settings.velocity_max);
	emitter->set_param_min(CPUParticles3D::PARAM_SCALE, p_settings.scale_min);
	emitter->set_param_max(CPUParticles3D::PARAM_SCALE, p_settings.scale_max);
	emitter->set_emission_shape(CPUParticles3D::EMISSION_SHAPE_SPHERE);
	emitter->set_emission_sphere_radius(p_settings.radius);
	return emitter;
}

// Offsets and colours are matched by index, so both arrays are filled in the same pass; together
// they replace the two points a new gradient starts with.
Ref<Gradient> make_color_ramp(std::initializer_list<RampPoint> p_points) {
	PackedFloat32Array offsets;
	PackedColorArray colours;
	for (const RampPoint &point : p_points) {
		offsets.push_back(point.offset);
		colours.push_back(point.color);
	}
	Ref<Gradient> ramp;
	ramp.instantiate();
	ramp->set_offsets(offsets);
	ramp->set_colors(colours);
	return ramp;
}

MeshInstance3D *add_candle_flame(Node *p_parent, float p_bottom_radius, float p_height, const Vector3 &p_position) {
	Ref<StandardMaterial3D> fire;
	fire.instantiate();
	fire->set_shading_mode(BaseMaterial3D::SHADING_MODE_UNSHADED);
	fire->set_albedo(Color(1.0f, 0.76f, 0.32f, 1.0f));
	fire->set_flag(BaseMaterial3D::FLAG_DISABLE_FOG, true);
	// A top radius of almost zero makes the cylinder a six-sided cone.
	MeshInstance3D *flame = add_material_mesh(p_parent, make_cylinder_mesh(0.001f, p_bottom_radius, p_height, 6, 1), fire, p_position);
	// A flame should look like a source of light, so it throws no shadow.
	flame->set_cast_shadows_setting(GeometryInstance3D::SHADOW_CASTING_SETTING_OFF);
	return flame;
}

// Depends on the clock alone, so equal clocks give equal results; p_slow and p_fast are radians
// per unit of p_clock.
Vector3 candle_flicker(float p_clock, float p_slow, float p_fast) {
	// The sines add at most 0.23 either way, so c stays between 0.62 and 1.08. At clock 0 it is
	// 0.85, giving (0.68, 0.85, 0.68).
	const float c = 0.85f + 0.15f * std::sin(p_slow * p_clock) + 0.08f * std::sin(p_fast * p_clock);
	return Vector3(0.8f * c, c, 0.8f * c);
}

} // namespace godot
