#pragma once

namespace godot {

// Grass, water plants, flowers, forest floor: resources and working lists.
struct CoverScatterState {
};

} // namespace godot
