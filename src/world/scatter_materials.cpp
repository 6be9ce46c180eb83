#include "world/scatter_materials.h"

namespace godot {

Ref<StandardMaterial3D> make_vertex_color_material(const Color &) {
	return Ref<StandardMaterial3D>();
}

Ref<Material> make_plain_vertex_color_material() {
	return Ref<Material>();
}

Ref<Material> make_rock_material() {
	return Ref<Material>();
}

Ref<ShaderMaterial> make_wind_material(float, float, float) {
	return Ref<ShaderMaterial>();
}

Ref<ShaderMaterial> apply_wind_material(const Ref<Mesh> &, float, float, float) {
	return Ref<ShaderMaterial>();
}

Ref<Texture2D> make_soft_dot_texture() {
	return Ref<Texture2D>();
}

Ref<Mesh> make_billboard_quad(const Ref<Texture2D> &) {
	return Ref<Mesh>();
}

GPUParticles3D *make_spray_particles(const Vector3 &, const Ref<Mesh> &, const SprayParams &, float) {
	return nullptr;
}

CPUParticles3D *make_glow_motes(const Vector3 &) {
	return nullptr;
}

} // namespace godot
