#pragma once

#include <godot_cpp/classes/image_texture.hpp>
#include <godot_cpp/classes/ref.hpp>

namespace godot {

// Smooth value noise in 0...1 over a unit lattice; shared by the three textures below.
float ui_value_noise(float p_u, float p_v);

// 128 x 128: a dark green board in a wooden frame.
Ref<ImageTexture> make_panel_texture();

// 96 x 96: a rounded, bevelled button. p_accent picks the green scheme with a gold rim over the brown one;
// p_state is 0 normal, 1 hover, 2 pressed (any other value draws as 0).
Ref<ImageTexture> make_button_texture(bool p_accent, int p_state);

// 128 x 128: wooden planks with waving seams in a frame.
Ref<ImageTexture> make_wood_panel_texture();

} // namespace godot
