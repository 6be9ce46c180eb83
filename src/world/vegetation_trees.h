#pragma once

namespace godot {

// Tree variants, crown and bush meshes, tree and berry-bush spots.
struct TreeScatterState {
};

} // namespace godot
