// expect: incomplete
// The material headers only name Texture2D, as the generated headers do.
#include <godot_cpp/classes/standard_material3d.hpp>

int32_t albedo_width(const godot::Ref<godot::StandardMaterial3D> &p_material) {
	return p_material->get_texture(godot::BaseMaterial3D::TEXTURE_ALBEDO)->get_width();
}
