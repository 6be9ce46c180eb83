/*
 * Registers with ClassDB the meshes, camera attributes, gradient texture, particle, light, label,
 * decal, CSG and curve classes listed in one function, which has to run before scripts or scenes
 * can create these classes by name.
 */
#include <godot_cpp/classes/camera_attributes.hpp>
#include <godot_cpp/classes/camera_attributes_practical.hpp>
#include <godot_cpp/classes/capsule_mesh.hpp>
#include <godot_cpp/classes/cpu_particles3d.hpp>
#include <godot_cpp/classes/csg_box3d.hpp>
#include <godot_cpp/classes/curve3d.hpp>
#include <godot_cpp/classes/cylinder_mesh.hpp>
#include <godot_cpp/classes/decal.hpp>
#include <godot_cpp/classes/gpu_particles3d.hpp>
#include <godot_cpp/classes/gradient_texture2d.hpp>
#include <godot_cpp/classes/label3d.hpp>
#include <godot_cpp/classes/omni_light3d.hpp>
#include <godot_cpp/classes/particle_process_material.hpp>
#include <godot_cpp/classes/torus_mesh.hpp>
#include <godot_cpp/core/class_db.hpp>

#include "core/register_engine_classes.hpp"

namespace standin {

void register_scenery_classes() {
	using namespace godot;
	ClassDB::register_class<CylinderMesh>();
	ClassDB::register_class<CapsuleMesh>();
	// The abstract base goes in ahead of CameraAttributesPractical, because ClassDB links a new
	// class to a parent it already knows.
	ClassDB::register_class<CameraAttributes>();
	ClassDB::register_class<CameraAttributesPractical>();
	ClassDB::register_class<TorusMesh>();
	ClassDB::register_class<GradientTexture2D>();
	ClassDB::register_class<ParticleProcessMaterial>();
	ClassDB::register_class<CPUParticles3D>();
	ClassDB::register_class<GPUParticles3D>();
	ClassDB::register_class<OmniLight3D>();
	ClassDB::register_class<Label3D>();
	ClassDB::register_class<Decal>();
	// The CSG chain is registered from base to leaf: CSGShape3D, CSGPrimitive3D, then CSGBox3D. A
	// new CSG primitive belongs after CSGPrimitive3D.
	ClassDB::register_class<CSGShape3D>();
	ClassDB::register_class<CSGPrimitive3D>();
	ClassDB::register_class<CSGBox3D>();
	ClassDB::register_class<Curve3D>();
}

} // namespace standin
