#pragma once

#include <godot_cpp/classes/array_mesh.hpp>
#include <godot_cpp/classes/ref.hpp>
#include <godot_cpp/variant/color.hpp>

namespace godot {

// Noise-displaced blobs on a shared sphere lattice: one surface each, no material (callers attach it).

// An irregular stone of about p_radius metres, flattened by p_height_scale; flat shaded, one grey colour.
Ref<ArrayMesh> build_rock_mesh(int p_seed, float p_radius, float p_height_scale, float p_roughness, float p_frequency);
// A stone of about 0.5 m radius, meant to be scaled per instance.
Ref<ArrayMesh> build_small_rock_mesh(int p_seed, float p_frequency);
// The bush blob with its flattened underside; the same on every call.
Ref<ArrayMesh> build_bush_mesh();
// A round crown blob of about 1 m radius with per-vertex tint and explicit normals.
Ref<ArrayMesh> build_crown_mesh(int p_seed);

// The per-vertex rules of the bush and crown, shared with their tests.
// Radius factor of the bush's flattened underside for a lattice direction with this y.
float bush_underside_factor(float p_dir_y);
// Vertex colours from the raw tint noise; the tint is clamped, so any noise value gives a colour in range.
Color bush_tint_color(float p_tint_noise, float p_dir_y);
Color crown_tint_color(float p_tint_noise);

} // namespace godot
