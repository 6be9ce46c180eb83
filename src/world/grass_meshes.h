#pragma once

#include <godot_cpp/classes/array_mesh.hpp>
#include <godot_cpp/classes/image.hpp>
#include <godot_cpp/classes/image_texture.hpp>
#include <godot_cpp/classes/ref.hpp>

namespace godot {

// The small code-built meshes of the ground cover. Grass is a few crossed cards each, because the
// layers draw them hundreds of thousands of times; the blade detail lives in the textures.

// One card standing on a base of width 2·half_width, narrowing to k times that at the top, its top
// pushed sideways by lean·height.
struct BladeCard {
	float angle = 0.0f;
	float lean = 0.0f;
	float height = 0.0f;
	float half_width = 0.0f;
};

Ref<ArrayMesh> build_grass_tuft_mesh();
Ref<ArrayMesh> build_carpet_blade_mesh();
Ref<ArrayMesh> build_tall_grass_mesh();

// One painted blade of a blade texture, in texture units (u across, v up from the bottom).
struct BladeStroke {
	float base_u = 0.0f;
	float bend = 0.0f;
	float height = 0.0f;
	float width = 0.0f;
	float brightness = 0.0f;
};

constexpr int BLADE_IMAGE_WIDTH = 64;
constexpr int BLADE_IMAGE_HEIGHT = 128;
constexpr int WIDE_BLADE_COUNT = 6;
constexpr float WIDE_BLADE_WIDTH = 0.05f;
constexpr int FINE_BLADE_COUNT = 12;
constexpr float FINE_BLADE_WIDTH = 0.025f;

BladeStroke blade_stroke(int p_index, int p_count, float p_width_factor);
// Grey opaque blades on a transparent background, without mipmaps.
Ref<Image> paint_blade_image(int p_count, float p_width_factor);
// The painted image with mipmaps, as a texture.
Ref<ImageTexture> make_blade_texture(int p_count, float p_width_factor);

// A shallow two-sided dish with a notch, flat shaded, no colours.
Ref<ArrayMesh> build_lily_pad_mesh();
// Two-sided outer and inner petals around a yellow centre that faces up, coloured per vertex.
Ref<ArrayMesh> build_lotus_mesh();

} // namespace godot
