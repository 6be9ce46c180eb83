#include "kit/random.h"

#include <cmath>

namespace godot {

int64_t seed_truncate(double p_value) {
	// ±2^63 are exact doubles; everything strictly between them truncates into the 64-bit range.
	constexpr double LIMIT = 9223372036854775808.0;
	if (!std::isfinite(p_value) || p_value >= LIMIT || p_value <= -LIMIT) {
		return 0;
	}
	return static_cast<int64_t>(p_value);
}

} // namespace godot
