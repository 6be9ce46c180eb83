#pragma once

#include <godot_cpp/classes/mesh_instance3d.hpp>
#include <godot_cpp/classes/node.hpp>
#include <godot_cpp/classes/ref.hpp>
#include <godot_cpp/classes/shader.hpp>
#include <godot_cpp/classes/shader_material.hpp>
#include <godot_cpp/variant/color.hpp>
#include <godot_cpp/variant/vector3.hpp>

namespace godot {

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

} // namespace godot
