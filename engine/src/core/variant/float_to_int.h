#pragma once

#include <cstdint>

namespace godot {

// Float to int32 with saturation, NaN giving 0: the engine leaves out-of-range conversions
// undefined, the stand-in must not.
inline int32_t float_to_int32(double p_value) {
	if (!(p_value == p_value)) {
		return 0;
	}
	if (p_value >= 2147483647.0) {
		return INT32_MAX;
	}
	if (p_value <= -2147483648.0) {
		return INT32_MIN;
	}
	return (int32_t)p_value;
}

} // namespace godot
