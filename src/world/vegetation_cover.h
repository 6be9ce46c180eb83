#pragma once

#include <godot_cpp/classes/image_texture.hpp>
#include <godot_cpp/classes/ref.hpp>
#include <godot_cpp/variant/vector2.hpp>

#include <vector>

namespace godot {

// Grass, water plants, flowers, forest floor: resources and working lists.
struct CoverScatterState {
	// Shared by the tuft and tall-grass materials, and by the carpet material.
	Ref<ImageTexture> wide_blade_texture;
	Ref<ImageTexture> fine_blade_texture;
	// Centres of the logs laid so far, for their spacing.
	std::vector<Vector2> log_centres;
};

} // namespace godot
