#pragma once

// The press a walker's last landing leaves in the grass. The walker's class stands above the world, so
// the walker lends the terrain the two fields it keeps for it instead of the terrain knowing its class.

#include <godot_cpp/variant/vector3.hpp>

namespace godot {

class Node;

struct LandingPress {
	// Seconds the press has left; the grass keeps it while this is above 0.
	const double *time_left = nullptr;
	// Where the feet came down.
	const Vector3 *position = nullptr;
};

// Lent for the walker's whole life: from when it is made until it is freed.
void lend_landing_press(const Node *p_walker, const LandingPress &p_press);
void take_back_landing_press(const Node *p_walker);

// The press p_walker lent, or null for any other node.
const LandingPress *find_landing_press(const Node *p_walker);

} // namespace godot
