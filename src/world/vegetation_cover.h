#pragma once

#include "kit/background_job.h"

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
	// The pitch carpet's draws, and its blades being made from them on the workers while the later
	// sections run (declared after the draws, so that the blades are taken before the draws go).
	std::vector<float> carpet_units;
	BackgroundSpans carpet_blades;
};

} // namespace godot
