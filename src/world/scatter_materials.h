#pragma once

#include <godot_cpp/classes/material.hpp>
#include <godot_cpp/classes/mesh.hpp>
#include <godot_cpp/classes/ref.hpp>
#include <godot_cpp/classes/shader_material.hpp>
#include <godot_cpp/classes/standard_material3d.hpp>
#include <godot_cpp/classes/texture2d.hpp>
#include <godot_cpp/variant/color.hpp>
#include <godot_cpp/variant/vector3.hpp>

#include <cstdint>

namespace godot {

class CPUParticles3D;
class GPUParticles3D;

// Settings of one bursting spray emitter.
struct SprayParams {
	int32_t amount = 0;
	float speed = 1.0f; // launch speed 2.2·speed to 4.8·speed m/s; also sizes the visibility box
	float size = 1.0f; // particle scale 0.05·size to 0.15·size
	float fade_end = 1.0f; // fraction of the lifetime at which a particle has faded out
	float spread = 0.0f; // cone half-angle around straight up, degrees
	float damping = 1.0f; // damping 0.75·damping to 1.6·damping
};

// White albedo times the vertex colour (times the instance colour in a multimesh); emission only when a
// colour channel of p_emission is positive.
Ref<StandardMaterial3D> make_vertex_color_material(const Color &p_emission);
Ref<Material> make_plain_vertex_color_material();
// The rock shader's material, or the plain vertex-colour material when the shader is missing.
Ref<Material> make_rock_material();
// The vegetation wind material, or null when its shader is missing.
Ref<ShaderMaterial> make_wind_material(float p_sway_base_y, float p_sway_span, float p_sway_strength);
// Puts the wind material (or the plain vertex-colour one) on the mesh; returns the wind material or null.
Ref<ShaderMaterial> apply_wind_material(const Ref<Mesh> &p_mesh, float p_sway_base_y, float p_sway_span, float p_sway_strength);
// A soft round puff, 32 × 32.
Ref<Texture2D> make_soft_dot_texture();
// A unit quad that faces the camera and takes the particle colour.
Ref<Mesh> make_billboard_quad(const Ref<Texture2D> &p_texture);
// A new emitter, not yet in the tree, bursting once per wave period.
GPUParticles3D *make_spray_particles(const Vector3 &p_position, const Ref<Mesh> &p_mesh, const SprayParams &p_params, float p_extent);
// A new emitter of eight night motes, not yet in the tree and not emitting.
CPUParticles3D *make_glow_motes(const Vector3 &p_position);

} // namespace godot
