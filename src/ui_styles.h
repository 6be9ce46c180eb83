#pragma once

#include <godot_cpp/classes/ref.hpp>
#include <godot_cpp/classes/style_box_texture.hpp>
#include <godot_cpp/variant/color.hpp>

namespace godot {

// A panel of fresh wood (make_wood_panel_texture) with p_texture_margin on all sides of the nine-patch,
// p_content_margin around the content and the colour p_modulate.
Ref<StyleBoxTexture> make_wood_panel_style(float p_texture_margin, float p_content_margin, const Color &p_modulate);

// A button face (make_button_texture with p_accent and p_state): texture margin 18, content margins 20
// left and right and 9 top and bottom.
Ref<StyleBoxTexture> make_button_style(bool p_accent, int p_state);

} // namespace godot
