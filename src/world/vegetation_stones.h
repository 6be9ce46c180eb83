#pragma once

namespace godot {

// Rocks, boulders and reefs: resources and working lists.
struct StoneScatterState {
};

} // namespace godot
