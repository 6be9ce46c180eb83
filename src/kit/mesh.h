#pragma once

// The pieces the game builds its bodies from: the shared toon look, primitive meshes, materials for glass
// and fading marks, pivots, multimeshes, merged meshes and particle emitters.

#include <godot_cpp/classes/array_mesh.hpp>
#include <godot_cpp/classes/box_mesh.hpp>
#include <godot_cpp/classes/cylinder_mesh.hpp>
#include <godot_cpp/classes/mesh_instance3d.hpp>
#include <godot_cpp/classes/multi_mesh.hpp>
#include <godot_cpp/classes/node.hpp>
#include <godot_cpp/classes/node3d.hpp>
#include <godot_cpp/classes/ref.hpp>
#include <godot_cpp/classes/shader.hpp>
#include <godot_cpp/classes/shader_material.hpp>
#include <godot_cpp/classes/sphere_mesh.hpp>
#include <godot_cpp/classes/standard_material3d.hpp>
#include <godot_cpp/classes/torus_mesh.hpp>
#include <godot_cpp/core/object.hpp>
#include <godot_cpp/variant/basis.hpp>
#include <godot_cpp/variant/color.hpp>
#include <godot_cpp/variant/string.hpp>
#include <godot_cpp/variant/transform3d.hpp>
#include <godot_cpp/variant/vector3.hpp>

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace godot {

class MultiMeshInstance3D;
class CPUParticles3D;
class Gradient;

// Rim strength and roughness the two mesh helpers give every piece.
constexpr float TOON_MESH_RIM = 0.35f;
constexpr float TOON_ROUGHNESS = 0.9f;

// The shared toon shader, loaded through the resource cache; null when the file is missing or is not a
// shader (or when no resource loader is running).
Ref<Shader> load_toon_shader();

// A new material driven through "albedo", "rim" and "roughness_value". A null shader gives a material
// without a shader that still carries the three parameters.
Ref<ShaderMaterial> make_toon_material(const Ref<Shader> &p_shader, const Color &p_color, float p_rim);

// A new box of full extent p_size with its own toon material, added under p_parent at p_position,
// turned by the Euler angles p_rotation (order YXZ). The parent keeps the node; the pointer is not owning.
MeshInstance3D *add_toon_box(Node *p_parent, const Ref<Shader> &p_shader, const Vector3 &p_size, const Vector3 &p_position, const Color &p_color, const Vector3 &p_rotation = Vector3());

// A new full sphere of radius p_radius (16 radial segments, 8 rings) with its own toon material, added
// under p_parent at p_position.
MeshInstance3D *add_toon_sphere(Node *p_parent, const Ref<Shader> &p_shader, const Vector3 &p_position, const Color &p_color, float p_radius);

// Bodies built from a mesh of their own rather than through add_toon_box or add_toon_sphere.

Ref<BoxMesh> make_box_mesh(const Vector3 &p_size);
Ref<SphereMesh> make_sphere_mesh(float p_radius, float p_height, int p_radial_segments, int p_rings);
// A cone is a cylinder with a top radius of 0.
Ref<CylinderMesh> make_cylinder_mesh(float p_top_radius, float p_bottom_radius, float p_height, int p_radial_segments, int p_rings);
Ref<TorusMesh> make_torus_mesh(float p_inner_radius, float p_outer_radius, int p_rings, int p_ring_segments);

// The basis that stands a unit-high piece along the segment from p_from to p_to: Y along the segment,
// X = normalise(R × Y) with R the x axis when Y is nearly along z and the z axis otherwise, Z = X × Y
// normalised. The caller stretches it to the segment's length.
Basis segment_basis(const Vector3 &p_from, const Vector3 &p_to);

// p_mesh with a new toon material (p_color, p_rim) in a new MeshInstance3D under p_parent at p_position,
// its basis the Euler angles p_rotation (order YXZ) times the diagonal p_scale.
MeshInstance3D *add_toon_mesh(Node *p_parent, const Ref<PrimitiveMesh> &p_mesh, const Ref<Shader> &p_shader, const Color &p_color, const Vector3 &p_position, const Vector3 &p_rotation = Vector3(), const Vector3 &p_scale = Vector3(1, 1, 1), float p_rim = 0.35f);

// A piece scaled by p_scale first, then turned by the Euler angles p_rotation (order YXZ), at p_origin.
Transform3D posed_transform(const Vector3 &p_rotation, const Vector3 &p_scale, const Vector3 &p_origin);

// A multimesh of 3D transforms showing p_mesh, p_count instances at the identity. The count is set last:
// resizing a multimesh clears its instances, so the caller fills it afterwards.
Ref<MultiMesh> make_transform_multimesh(const Ref<Mesh> &p_mesh, int32_t p_count);

// A new plain Node3D p_name under p_parent at p_position: the pivot a swaying or rocking group turns about.
Node3D *add_pivot(Node *p_parent, const String &p_name, const Vector3 &p_position);

// p_multimesh shown by a new MultiMeshInstance3D named p_name under p_parent, at the parent's origin.
MultiMeshInstance3D *add_multimesh_node(Node *p_parent, const char *p_name, const Ref<MultiMesh> &p_multimesh);

// A lit, alpha-blended material for glass, honey and water: p_albedo's alpha is how much shows through.
Ref<StandardMaterial3D> make_glass_material(const Color &p_albedo, float p_roughness);

// An unshaded, alpha-blended material that fog leaves alone, for rings, drops, wings and marks that
// fade by their albedo's alpha.
Ref<StandardMaterial3D> make_fade_material(const Color &p_albedo);

// p_mesh carrying p_material in a new MeshInstance3D under p_parent at p_position, turned by the Euler
// angles p_rotation (order YXZ).
MeshInstance3D *add_material_mesh(Node *p_parent, const Ref<PrimitiveMesh> &p_mesh, const Ref<Material> &p_material, const Vector3 &p_position, const Vector3 &p_rotation = Vector3());

// A new particle emitter p_name under p_parent at p_position: p_amount particles of p_mesh, each living
// p_lifetime seconds, emitting or not from the start. Direction, spread, speeds, gravity and shape keep
// the engine's defaults for the caller to set.
CPUParticles3D *add_particles(Node *p_parent, const char *p_name, const Ref<Mesh> &p_mesh, int p_amount, double p_lifetime, const Vector3 &p_position, bool p_emitting);

// One piece of a merged mesh: the first surface of p_mesh, moved by the transform.
struct MeshPart {
	Ref<Mesh> mesh;
	Transform3D transform;
};

// The parts appended in order into one triangle surface with a surface tool; a part without a mesh is
// skipped. The caller puts the material on surface 0.
Ref<ArrayMesh> merge_mesh_parts(const std::vector<MeshPart> &p_parts);

// An emitter that sends its particles up (0, 1, 0) from a sphere: what fires, smoke, steam and bursts of
// hearts share. A scale range of 1 to 1 is the engine's default.
struct SphereEmitter {
	const char *name;
	int amount;
	double lifetime;
	float spread;
	Vector3 gravity;
	float velocity_min;
	float velocity_max;
	float scale_min;
	float scale_max;
	float radius;
	Vector3 position;
	bool emitting;
};

// A new emitter with p_settings drawing p_mesh, added under p_parent.
CPUParticles3D *add_sphere_emitter(Node *p_parent, const SphereEmitter &p_settings, const Ref<Mesh> &p_mesh);

struct RampPoint {
	float offset;
	Color color;
};

// A colour ramp of exactly p_points: the two end points a new gradient starts with are replaced.
Ref<Gradient> make_color_ramp(std::initializer_list<RampPoint> p_points);

// A candle's flame: a thin cone of unshaded, unfogged flame colour (1, 0.76, 0.32) that casts no
// shadow, in a new MeshInstance3D under p_parent at p_position.
MeshInstance3D *add_candle_flame(Node *p_parent, float p_bottom_radius, float p_height, const Vector3 &p_position);

// A candle flame's scale at clock p_clock: c = 0.85 + 0.15·sin(p_slow·t) + 0.08·sin(p_fast·t), the flame
// stretching between 0.62 and 1.08 of its height and always 0.8 as wide: (0.8·c, c, 0.8·c).
Vector3 candle_flicker(float p_clock, float p_slow, float p_fast);

} // namespace godot
