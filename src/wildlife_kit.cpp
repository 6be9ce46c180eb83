/*
 * Turns float sums into seeds, eases values toward targets, passes hints to the director and sets
 * nodes on the ground; the functions share no state.
 */
#include "wildlife_kit.h"

#include "world/terrain_builder.h"

#include <cmath>

namespace godot {

int64_t seed_truncate(double p_value) {
	// ±2^63 are exact doubles; everything strictly between them truncates into the 64-bit range.
	constexpr double LIMIT = 9223372036854775808.0;
	// Converting a value outside the range would be undefined; -2^63 itself would fit but gives 0
	// too.
	if (!std::isfinite(p_value) || p_value >= LIMIT || p_value <= -LIMIT) {
		return 0;
	}
	return static_cast<int64_t>(p_value);
}

float ease_toward(float p_value, float p_target, float p_rate, float p_dt) {
	const float step = p_rate * p_dt;
	const float gap = p_target - p_value;
	// At rate 2 and dt 0.1 the step is 0.2: 0 moves to 0.2, while 0.9 lands on a target of 1
	// without overshooting.
	if (std::fabs(gap) <= step) {
		return p_target;
	}
	return gap > 0.0f ? p_value + step : p_value - step;
}

float ease_exp(float p_value, float p_target, float p_k, float p_dt) {
	// Two calls with half the dt give the same result as one.
	return p_value + (p_target - p_value) * (1.0f - std::exp(-p_k * p_dt));
}

bool flash_director_hint(const Node *p_node, const String &p_text, float p_seconds) {
	return call_if_present(find_sibling<Node>(p_node, "GameDirector"), "flash_hint", p_text, p_seconds);
}

void snap_to_terrain(Node3D *p_node, const TerrainBuilder *p_terrain, float p_lift) {
	if (!p_node || !p_terrain) {
		return;
	}
	Vector3 position = p_node->get_global_position();
	position.y = p_terrain->height_at(position.x, position.z) + p_lift;
	p_node->set_global_position(position);
}

} // namespace godot
